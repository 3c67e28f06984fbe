/*
 * Turns each OLE drag-and-drop callback of COleDropTargetEx into a message sent to the drop
 * window. The callback's arguments go into a COleDropInfo on the stack, and its address travels in
 * WPARAM. The handler's LRESULT becomes the callback's answer: a drop effect, a BOOL, or for
 * OnDropEx a choice between taking the drop and letting the plain drop follow.
 */
#include "uikit/OleDropTargetEx.h"

namespace {

// Sends nothing and returns 0 when the window is null or has no window handle, so the callback
// then answers 0: no drop effect, or no drop.
LRESULT tell(CWnd *window, UINT message, COleDropInfo &info)
{
	if (!window || !window->GetSafeHwnd())
		return 0;
	return window->SendMessage(message, WPARAM(&info), 0);
}

} // namespace

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point)
{
	COleDropInfo info;
	info.m_pDataObject = pDataObject;
	info.m_dwKeyState = dwKeyState;
	info.m_point = point;
	return DROPEFFECT(tell(pWnd, WM_OLEDRAGENTER, info));
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point)
{
	COleDropInfo info;
	info.m_pDataObject = pDataObject;
	info.m_dwKeyState = dwKeyState;
	info.m_point = point;
	return DROPEFFECT(tell(pWnd, WM_OLEDRAGOVER, info));
}

// Any nonzero answer counts as the drop being taken.
BOOL COleDropTargetEx::OnDrop(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point)
{
	COleDropInfo info;
	info.m_pDataObject = pDataObject;
	info.m_dropEffect = dropEffect;
	info.m_point = point;
	return tell(pWnd, WM_OLEDROP, info) != 0;
}

DROPEFFECT COleDropTargetEx::OnDropEx(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropDefault,
                                      DROPEFFECT dropList, CPoint point)
{
	COleDropInfo info;
	info.m_pDataObject = pDataObject;
	info.m_dropEffect = dropDefault;
	info.m_dropEffectList = dropList;
	info.m_point = point;
	// Without a handler (answer 0) nothing is taken here and the plain drop follows, as with -1.
	const LRESULT answer = tell(pWnd, WM_OLEDROPEX, info);
	// For example, an answer of DROPEFFECT_COPY (1) is returned as it is, while 0 and -1 both
	// become -1.
	return answer == 0 || answer == -1 ? DROPEFFECT(-1) : DROPEFFECT(answer);
}

void COleDropTargetEx::OnDragLeave(CWnd *pWnd)
{
	// No field is set, since a leave carries nothing but the notice itself.
	COleDropInfo info;
	tell(pWnd, WM_OLEDRAGLEAVE, info);
}

DROPEFFECT COleDropTargetEx::OnDragScroll(CWnd *pWnd, DWORD dwKeyState, CPoint point)
{
	COleDropInfo info;
	info.m_dwKeyState = dwKeyState;
	info.m_point = point;
	return DROPEFFECT(tell(pWnd, WM_OLEDRAGSCROLL, info));
}
