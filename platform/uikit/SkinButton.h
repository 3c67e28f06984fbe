// CSkinButton: a push button, check box or radio button of a skin window, drawn from its state images (and
// checked-state images), with the layout's fonts, colours and text placement. A click tells the parent
// BN_CLICKED; a check box toggles and a radio button checks itself and clears the others of its group first.
#pragma once

#include "win/Button.h"

#include <memory>

namespace uikit {
struct ControlLook;
struct SkinControl;
} // namespace uikit

class CSkinButton : public CButton {
public:
	enum class Kind { Normal, MinimizeBox, CloseBox };

	CSkinButton();
	~CSkinButton() override;

	// Creates the button of a layout entry as a child of parent (the kit does this for every skin window).
	BOOL CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd, int radioGroup = 0);
	Kind GetButtonKind() const;

	// Text colours of the four states (normal, mouse over, pressed, disabled), unchecked and checked.
	void SetTextColors(COLORREF normal, COLORREF highlight, COLORREF pressed, COLORREF disabled, BOOL bRedraw = TRUE);
	void SetCheckedTextColors(COLORREF normal, COLORREF highlight, COLORREF pressed, COLORREF disabled,
	                          BOOL bRedraw = TRUE);
	void SetToolTipText(LPCTSTR text);
	// Background images of the four states in place of the layout's, stretched to the button (checked states
	// too). The button keeps copies: the handles stay the caller's. A null handle leaves that state to the normal
	// image; when no handle names a bitmap the layout's images come back. bFlag is accepted as the
	// program passes it and changes nothing.
	void SetBkBitmaps(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled, BOOL bRedraw = TRUE,
	                  BOOL bFlag = TRUE);

	const uikit::ControlLook &Look() const { return *m_look; }
	int RadioGroup() const { return m_radioGroup; }

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	afx_msg LRESULT OnGetCheck(WPARAM, LPARAM);
	afx_msg LRESULT OnSetCheck(WPARAM, LPARAM);
	afx_msg LRESULT OnClickMessage(WPARAM, LPARAM);
	DECLARE_MESSAGE_MAP()

private:
	std::unique_ptr<uikit::ControlLook> m_look;
	int m_radioGroup = 0;
};
