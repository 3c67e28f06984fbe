// CSkinEdit: an edit box of a skin window (single or multi-line, read-only, password, scrolling as the layout
// says) over its background image. Every change of its text tells the parent EN_CHANGE. Answers EM_GETLINECOUNT
// and EM_LINESCROLL.
#pragma once

#include "win/Edit.h"

#include <memory>

namespace uikit {
struct ControlLook;
struct SkinControl;
} // namespace uikit

class CSkinEdit : public CEdit {
public:
	CSkinEdit();
	~CSkinEdit() override;
	BOOL CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd);
	int GetLineCount() const;
	void LineScroll(int nLines, int nChars = 0);
	const uikit::ControlLook &Look() const { return *m_look; }

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	afx_msg LRESULT OnGetLineCount(WPARAM, LPARAM);
	afx_msg LRESULT OnLineScroll(WPARAM, LPARAM);
	DECLARE_MESSAGE_MAP()

private:
	std::unique_ptr<uikit::ControlLook> m_look;
};
