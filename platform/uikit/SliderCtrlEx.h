// CSliderCtrlEx: a horizontal slider of a skin window, drawn from its background, the filled part ("mark") up
// to the thumb, and the thumb's state images. A move by the user tells the parent WM_HSCROLL (TB_THUMBTRACK
// while dragging, TB_ENDTRACK at the end, TB_LINEUP/TB_LINEDOWN/TB_PAGEUP/TB_PAGEDOWN for keys and clicks) with
// the slider's handle in lParam; SetPos does not. Answers the TBM_* messages.
#pragma once

#include "win/Wnd.h"

#include <memory>

namespace uikit {
struct ControlLook;
struct SkinControl;
} // namespace uikit

class CSliderCtrlEx : public CWnd {
public:
	CSliderCtrlEx();
	~CSliderCtrlEx() override;
	BOOL CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd);
	void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
	void GetRange(int &nMin, int &nMax) const;
	int GetRangeMin() const;
	int GetRangeMax() const;
	void SetPos(int nPos);
	int GetPos() const;
	const uikit::ControlLook &Look() const { return *m_look; }

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	afx_msg LRESULT OnGetPos(WPARAM, LPARAM);
	afx_msg LRESULT OnSetPos(WPARAM, LPARAM);
	afx_msg LRESULT OnSetRange(WPARAM, LPARAM);
	afx_msg LRESULT OnGetRangeMin(WPARAM, LPARAM);
	afx_msg LRESULT OnGetRangeMax(WPARAM, LPARAM);
	DECLARE_MESSAGE_MAP()

private:
	std::unique_ptr<uikit::ControlLook> m_look;
};
