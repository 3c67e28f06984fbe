// CUIWnd: a window built from a skin window of the loaded layout.
//
// A derived window names its skin window in InitWindowID (it sets m_nID). Creation (Create as a child,
// CreateTopLevel, DoModal) sizes the window to its normal background image, and CUIWnd::OnCreate makes every
// control of the layout a child window with the control's number (CSkinStatic, CSkinButton, CSkinEdit,
// CSkinComboBox, CSkinTreeCtrl, CSliderCtrlEx, CSkinProgressCtrl; RECT entries become CRectCtrl placeholders). A
// derived OnCreate calls CUIWnd::OnCreate first ("the kit's default creation") and fails with -1 when it does.
//
// The window paints its background (stretched on the 9-grid when the layout resizes it), leaves the mask
// colour out of its region, is dragged by its title band (-1: anywhere, 0: not at all) and, when the layout
// says so and EnableBorderResize allows it, resized by its border. On resize (CUIWnd::OnSize) controls and
// placeholders follow their layout mode; the window first asks itself with WM_USER+108 (lParam: the child) and
// leaves a child in place when the answer is 0.
//
// Buttons of the kind "MinimizeBox" minimise the top-level window. A "CloseBox" closes a modeless window
// (WM_CLOSE, no command reaches the program); in a modal run it ends the run with the button's id and then
// passes the command on to the window's own handler, whose EndDialog code replaces the id.
#pragma once

#include "uikit/RectCtrl.h"
#include "win/Wnd.h"

#include <memory>

namespace uikit {
struct SkinWindow;
}

class CUIWnd : public CWnd {
public:
	explicit CUIWnd(CWnd *pParentWnd = nullptr);
	~CUIWnd() override;

	// The hook a derived window overrides to set m_nID, its skin window id.
	virtual void InitWindowID() {}
	UINT GetWindowID() const { return m_nID; }
	void SetWindowID(UINT nID) { m_nID = nID; }

	// A top-level (pop-up) window: title and icon from the string and icon resources nIDTitleAndIcon when there
	// are such, centred on the screen. The two flags are accepted as the program passes them and change nothing here.
	BOOL CreateTopLevel(UINT nIDTitleAndIcon, DWORD dwStyle, CWnd *pParentWnd = nullptr, BOOL bFlag1 = TRUE,
	                    BOOL bFlag2 = TRUE);
	// Creates the window as a pop-up when it does not exist, runs it modally (the owner disabled meanwhile),
	// destroys it again when it created it, and returns the end code.
	INT_PTR DoModal() override;
	INT_PTR DoModal(CWnd *pParentWnd);

	// The layout's ClientArea (where a window places its pages), in client coordinates.
	CRect GetClientAreaRect() const;
	void GetClientAreaRect(LPRECT rect) const;
	// The placeholder with this number; null when the layout has none.
	CRectCtrl *GetRectChild(UINT nID);
	void EnableBorderResize(BOOL bEnable);
	BOOL IsBorderResizeEnabled() const;
	// The layout of this window; null before creation or for an id the skin does not hold.
	const uikit::SkinWindow *GetSkinWindow() const;

protected:
	BOOL PreCreateWindow(CREATESTRUCT &cs) override;
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnSize(UINT nType, int cx, int cy);
	afx_msg LRESULT OnRelayoutChild(WPARAM wParam, LPARAM lParam);
	DECLARE_MESSAGE_MAP()

	UINT m_nID = 0;

private:
	struct State;
	std::unique_ptr<State> m_state;
	CWnd *m_pOwner = nullptr;
};
