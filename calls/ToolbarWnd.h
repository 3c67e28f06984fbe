// ToolbarWnd: the clipboard dial pop-up. The main window shows it at the mouse cursor when a phone number is
// copied while the MonitorClip option is on, with the number, and dials it at once; its buttons dial the
// number again, hang up and hide the pop-up.
//
// The main window creates it once, on the first detected number, as a top-level window, and owns it until it
// is destroyed itself. Dialling and hanging up go through the main window, so the pop-up obeys the same rules
// as every other dial source (nothing while signed out, or while the active line rings or is in a call).
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

class CMainFrame;

class ToolbarWnd : public CUIWnd {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;

	explicit ToolbarWnd(CMainFrame *mainFrame);
	~ToolbarWnd() override;

	void InitWindowID() override { m_nID = IDW_DIAL_TOOLBAR; }

	// Enables or disables the hang-up button, when the window exists.
	void EnableHangUp(bool enable);
	bool IsHangUpEnabled() const;
	// The number field's text (set when the window exists; empty without one).
	void SetNumber(const CString &number);
	CString GetNumber() const;
	// Dials the number field's text on the active line; an empty field dials nothing. The hang-up button is
	// enabled when the call was placed and disabled otherwise.
	void Dial();

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnDial();
	afx_msg void OnHangUp();
	afx_msg void OnBtnClose();
	DECLARE_MESSAGE_MAP()

private:
	CMainFrame *m_pMainFrame;
};
