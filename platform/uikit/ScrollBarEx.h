// CScrollBarEx: the kit's scroll bar, drawn from images: a background per state (normal, mouse over, pressed,
// disabled) whose two ends are the arrow buttons (their lengths set here; the middle is stretched), and a thumb
// per state (stretched around its middle). Without images it draws a plain bar. The bar is disabled while the
// page holds the whole range.
//
// Clicks tell the parent WM_VSCROLL (vertical bar) or WM_HSCROLL with the bar's handle in lParam: the buttons
// SB_LINEUP/SB_LINEDOWN, the track beside the thumb SB_PAGEUP/SB_PAGEDOWN, dragging the thumb SB_THUMBTRACK
// and SB_THUMBPOSITION (position in the high word), then SB_ENDSCROLL. The parent sets the new position.
#pragma once

#include "win/Wnd.h"

#include <memory>

constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

namespace uikit {
struct ScrollBarAccess;
class ScrollBarFace;
} // namespace uikit

class CScrollBarEx : public CWnd {
public:
	CScrollBarEx();
	~CScrollBarEx() override;

	// dwStyle holds SBS_VERT for a vertical bar.
	BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
	BOOL IsVertical() const;

	// The arrow buttons' lengths along the bar (top or left, bottom or right).
	void SetTopButtonLength(int nLength);
	int GetTopButtonLength() const;
	void SetBottomButtonLength(int nLength);
	int GetBottomButtonLength() const;

	// The images of the four states (normal, mouse over, pressed, disabled) of the background and of the thumb.
	// The bar keeps copies: the handles stay the caller's. A null handle leaves that state to the normal image;
	// four null handles bring the plain bar back.
	void SetBkImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled);
	void SetThumbImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled);

	// Range, page and position (the position stays within min .. max - page + 1).
	void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
	void GetScrollRange(int *lpMinPos, int *lpMaxPos) const;
	void SetPageSize(int nPage);
	int GetPageSize() const;
	int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
	int GetScrollPos() const;
	// The thumb's rectangle in the bar's client coordinates (empty while disabled).
	CRect GetThumbRect() const;

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
	friend struct uikit::ScrollBarAccess;
	friend class uikit::ScrollBarFace;
	struct Impl;
	std::unique_ptr<Impl> m_impl;
};
