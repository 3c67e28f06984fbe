// AboutWnd: the modal about window of the main window's About command: the program's name, version and
// copyright in the chosen language, an OK button and a link button with the maker's web page, which opens that
// page in the desktop's browser (the window stays open).
//
// Built on the caller's stack and run with DoModal(nullptr); OK and the title bar's close box end the run.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

class AboutWnd : public CUIWnd {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;

	AboutWnd();
	~AboutWnd() override;

	void InitWindowID() override { m_nID = IDW_ABOUT; }

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnBtnUrl();
	DECLARE_MESSAGE_MAP()

private:
	void SetCaptions();
};
