// CUpdateWnd: the modal update notice: this build's version beside the newest version text it is given, and a
// button that opens the maker's help page (the main window's Help command, owned by this window).
//
// Built on the caller's stack; the caller sets m_strNewVersion, then runs it with DoModal(nullptr). OK and the
// title bar's close box end the run. An empty newest version text leaves its field empty.
#pragma once

#include "calls/MainFrame.h"
#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

#include <string_view>

class CUpdateWnd : public CUIWnd {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;

	// This build's version: what the user agent sent at sign-in carries after the program's name.
	static constexpr std::string_view kBuildVersion =
	    std::string_view(CMainFrame::kUserAgent).substr(std::string_view(CMainFrame::kUserAgent).find(' ') + 1);

	CUpdateWnd();
	~CUpdateWnd() override;

	void InitWindowID() override { m_nID = IDW_UPDATE; }

	// The newest version text; the caller assigns it before the run.
	CString m_strNewVersion;

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnBtnWebsite();
	DECLARE_MESSAGE_MAP()

private:
	void SetCaptions();
};
