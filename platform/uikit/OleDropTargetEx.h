// COleDropTargetEx: a drop target that hands every drag event to its window as a message, so the window's
// message map decides. wParam points at a COleDropInfo (valid during the call), lParam is 0:
//   WM_USER+3001 enter, +3002 over (answers: DROPEFFECT), +3003 drop (answer: non-zero when taken),
//   +3004 drop with the effect list (answer: DROPEFFECT, or -1 to have the plain drop follow),
//   +3005 leave, +3006 scroll (answer: DROPEFFECT, with DROPEFFECT_SCROLL when the window scrolled).
// A window without a handler answers 0. On a move the scroll message comes before the over message; on a drop
// the drop with the effect list comes before the plain drop.
#pragma once

#include "win/OleDragDrop.h"

constexpr UINT WM_OLEDRAGENTER = WM_USER + 3001;
constexpr UINT WM_OLEDRAGOVER = WM_USER + 3002;
constexpr UINT WM_OLEDROP = WM_USER + 3003;
constexpr UINT WM_OLEDROPEX = WM_USER + 3004;
constexpr UINT WM_OLEDRAGLEAVE = WM_USER + 3005;
constexpr UINT WM_OLEDRAGSCROLL = WM_USER + 3006;

struct COleDropInfo {
	COleDataObject *m_pDataObject = nullptr; // null for leave and scroll
	DWORD m_dwKeyState = 0;                  // MK_ flags
	DROPEFFECT m_dropEffect = DROPEFFECT_NONE;
	DROPEFFECT m_dropEffectList = DROPEFFECT_NONE; // the effects the source allows (drop with the list)
	CPoint m_point;                                // in the window's client coordinates
};

class COleDropTargetEx : public COleDropTarget {
public:
	DROPEFFECT OnDragEnter(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point) override;
	DROPEFFECT OnDragOver(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point) override;
	BOOL OnDrop(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point) override;
	DROPEFFECT OnDropEx(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
	                    CPoint point) override;
	void OnDragLeave(CWnd *pWnd) override;
	DROPEFFECT OnDragScroll(CWnd *pWnd, DWORD dwKeyState, CPoint point) override;
};
