// CSkinProgressCtrl: a progress bar of a skin window: its background, and the filled part (stretched to the
// share of the range the position reaches). Answers PBM_SETRANGE, PBM_SETPOS and PBM_GETPOS.
#pragma once

#include "win/Wnd.h"

#include <memory>

namespace uikit {
struct ControlLook;
struct SkinControl;
} // namespace uikit

class CSkinProgressCtrl : public CWnd {
public:
	CSkinProgressCtrl();
	~CSkinProgressCtrl() override;
	BOOL CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd);
	void SetRange(int nLower, int nUpper);
	void GetRange(int &nLower, int &nUpper) const;
	int SetPos(int nPos); // returns the previous position
	int GetPos() const;
	const uikit::ControlLook &Look() const { return *m_look; }

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	afx_msg LRESULT OnSetRange(WPARAM, LPARAM);
	afx_msg LRESULT OnSetPos(WPARAM, LPARAM);
	afx_msg LRESULT OnGetPos(WPARAM, LPARAM);
	DECLARE_MESSAGE_MAP()

private:
	std::unique_ptr<uikit::ControlLook> m_look;
	int m_lower = 0;
	int m_upper = 100;
	int m_pos = 0;
};
