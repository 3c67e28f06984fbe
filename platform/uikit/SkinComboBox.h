// CSkinComboBox: a combo box of a skin window, a drop-down with an edit field or a drop-down list as the
// layout says, drawn from its state images, its list rows of the layout's item height. Answers the CB_*
// messages; tells the parent CBN_DROPDOWN, CBN_SELCHANGE and CBN_EDITCHANGE as CComboBox does.
#pragma once

#include "win/ComboBox.h"

#include <memory>

namespace uikit {
struct ControlLook;
struct SkinControl;
} // namespace uikit

class CSkinComboBox : public CComboBox {
public:
	CSkinComboBox();
	~CSkinComboBox() override;
	BOOL CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd);
	// The edit field's selection (characters), as CB_SETEDITSEL.
	BOOL SetEditSel(int nStartChar, int nEndChar);
	const uikit::ControlLook &Look() const { return *m_look; }

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	afx_msg LRESULT OnAddString(WPARAM, LPARAM);
	afx_msg LRESULT OnInsertString(WPARAM, LPARAM);
	afx_msg LRESULT OnDeleteString(WPARAM, LPARAM);
	afx_msg LRESULT OnGetCount(WPARAM, LPARAM);
	afx_msg LRESULT OnGetCurSel(WPARAM, LPARAM);
	afx_msg LRESULT OnSetCurSel(WPARAM, LPARAM);
	afx_msg LRESULT OnFindString(WPARAM, LPARAM);
	afx_msg LRESULT OnResetContent(WPARAM, LPARAM);
	afx_msg LRESULT OnGetLBText(WPARAM, LPARAM);
	afx_msg LRESULT OnGetLBTextLen(WPARAM, LPARAM);
	afx_msg LRESULT OnSetEditSel(WPARAM, LPARAM);
	DECLARE_MESSAGE_MAP()

private:
	std::unique_ptr<uikit::ControlLook> m_look;
};
