/*
 * Turns mouse and key input into selection, expansion, drag starts and label edits, sending the
 * notifications of a Win32 tree view. SelectBy and ToggleByUser are the shared paths: each sends a
 * vetoable notification, looks the item up again since a handler may change the tree, applies the
 * change, then reports it. OnLeftDown records the press in Impl, which OnMouseMove turns into a
 * drag or OnLeftUp into a delayed edit, and OnDoubleClick kills that delay. Keys move through
 * GetNextItem, so flat lists and trees share one path.
 */
#include "uikit/SkinTreeCtrl.h"

#include "uikit/ScrollBarEx.h"
#include "uikit/private/PainterDC.h"
#include "uikit/private/ScrollBarAccess.h"
#include "uikit/private/SkinModel.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/SkinTreeCtrlImpl.h"
#include "uikit/private/StatePainter.h"
#include "uikit/private/TreeAccess.h"
#include "win/Edit.h"
#include "win/layers_only/QtBridge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace uikit::tree;

// ---- the user's mouse and keys ----

namespace uikit {

// A null hItem clears the selection; any other handle must resolve. Selecting the current caret
// only scrolls it into view and sends nothing.
BOOL TreeAccess::SelectBy(CSkinTreeCtrl &tree, HTREEITEM hItem, UINT action)
{
	auto &s = *tree.m_impl;
	Node *n = s.find(hItem);
	if (hItem && !n)
		return FALSE;
	if (n == s.caret) {
		if (n)
			tree.EnsureVisible(hItem);
		return TRUE;
	}
	NMTREEVIEWW info;
	info.action = action;
	if (s.caret)
		fillItem(*s.caret, info.itemOld);
	if (n)
		fillItem(*n, info.itemNew);
	if (tree.Notify(UINT(TVN_SELCHANGINGW), &info.hdr))
		return FALSE;
	// The handler may have changed the tree.
	n = s.find(hItem);
	if (hItem && !n)
		return FALSE;
	if (s.caret)
		s.caret->state &= ~TVIS_SELECTED;
	s.caret = n;
	if (n) {
		n->state |= TVIS_SELECTED;
		tree.EnsureVisible(hItem);
	}
	tree.Invalidate();
	NMTREEVIEWW changed;
	changed.action = action;
	changed.itemOld = info.itemOld;
	// itemOld was captured while the item was still selected; the bit is dropped so TVN_SELCHANGED
	// reports its state after the change.
	changed.itemOld.state &= ~TVIS_SELECTED;
	if (s.caret)
		fillItem(*s.caret, changed.itemNew);
	tree.Notify(UINT(TVN_SELCHANGEDW), &changed.hdr);
	return TRUE;
}

bool TreeAccess::ToggleByUser(CSkinTreeCtrl &tree, HTREEITEM hItem, UINT code)
{
	auto &s = *tree.m_impl;
	Node *n = s.find(hItem);
	if (!n || !CSkinTreeCtrl::Impl::hasChildren(n))
		return false;
	const bool open = CSkinTreeCtrl::Impl::expanded(n);
	// TVE_TOGGLE resolves against the current state, so an open item collapses. A request that
	// matches the state returns false, which OnKeyDown uses to move to the parent or child
	// instead.
	const UINT action = code == TVE_TOGGLE ? (open ? TVE_COLLAPSE : TVE_EXPAND) : code;
	if ((action == TVE_EXPAND) == open)
		return false;
	NMTREEVIEWW info;
	info.action = action;
	fillItem(*n, info.itemNew);
	if (tree.Notify(UINT(TVN_ITEMEXPANDINGW), &info.hdr))
		return false;
	if (!tree.Expand(hItem, action))
		return false;
	// The expansion has happened, so the result is true even if a handler removed the item; only
	// TVN_ITEMEXPANDED is then skipped.
	n = s.find(hItem);
	if (!n)
		return true;
	NMTREEVIEWW done;
	done.action = action;
	fillItem(*n, done.itemNew);
	tree.Notify(UINT(TVN_ITEMEXPANDEDW), &done.hdr);
	return true;
}

void TreeAccess::OnLeftDown(CSkinTreeCtrl &tree, CPoint pt)
{
	auto &s = *tree.m_impl;
	if (s.edit)
		tree.EndEditLabelNow(FALSE);
	tree.KillTimer(EditTimerId);
	tree.SetFocus();
	UINT flags = 0;
	const HTREEITEM h = tree.HitTest(pt, &flags);
	s.pressed = nullptr;
	if (!h)
		return;
	// The button toggles without selecting. Without TVS_FULLROWSELECT, a press beside the label
	// does nothing.
	if (flags & TVHT_ONITEMBUTTON) {
		ToggleByUser(tree, h, TVE_TOGGLE);
		return;
	}
	const bool fullRow = (tree.GetStyle() & TVS_FULLROWSELECT) != 0;
	if (!fullRow && !(flags & TVHT_ONITEMLABEL))
		return;
	Node *n = s.find(h);
	// Captured before SelectBy moves the caret, so OnLeftUp edits only if the item was selected
	// before this press.
	s.pressWasSelected = n == s.caret;
	s.pressOnLabel = (flags & TVHT_ONITEMLABEL) != 0;
	SelectBy(tree, h, TVC_BYMOUSE);
	s.pressed = s.find(h);
	s.pressPoint = pt;
}

void TreeAccess::OnMouseMove(CSkinTreeCtrl &tree, CPoint pt, bool leftDown)
{
	auto &s = *tree.m_impl;
	Node *hot = s.find(tree.HitTest(pt));
	if (hot != s.hot) {
		// Leave tracking is requested only when the pointer enters an item from none, so one leave
		// message follows per stay over the items.
		if (!s.hot) {
			TRACKMOUSEEVENT track;
			track.dwFlags = TME_LEAVE;
			track.hwndTrack = tree.m_hWnd;
			TrackMouseEvent(&track);
		}
		s.hot = hot;
		tree.Invalidate();
	}
	if (!leftDown || !s.pressed)
		return;
	// A drag needs more than DragThreshold pixels on either axis: a press at (10,10) moved to
	// (15,10) starts one, but one moved to (14,14) does not.
	if (std::abs(pt.x - s.pressPoint.x) <= DragThreshold && std::abs(pt.y - s.pressPoint.y) <= DragThreshold)
		return;
	Node *dragged = s.pressed;
	// Cleared before the style check, so one press yields at most one TVN_BEGINDRAG, whose ptDrag
	// is the press point.
	s.pressed = nullptr;
	if (tree.GetStyle() & TVS_DISABLEDRAGDROP)
		return;
	NMTREEVIEWW info;
	info.action = TVC_BYMOUSE;
	fillItem(*dragged, info.itemNew);
	info.ptDrag = s.pressPoint;
	tree.Notify(UINT(TVN_BEGINDRAGW), &info.hdr);
}

void TreeAccess::OnLeftUp(CSkinTreeCtrl &tree, CPoint)
{
	auto &s = *tree.m_impl;
	const bool clickedItem = s.pressed != nullptr;
	// Edits only when the press hit the label of an item that was selected before and still is; a
	// nonzero NM_CLICK result cancels the edit.
	const bool editAgain = clickedItem && s.pressWasSelected && s.pressOnLabel && s.pressed == s.caret;
	s.pressed = nullptr;
	NMHDR header;
	const LRESULT handled = tree.Notify(UINT(NM_CLICK), &header);
	// A second click on the selected label edits it, unless a double click follows.
	if (!handled && editAgain && (tree.GetStyle() & TVS_EDITLABELS) && tree.m_hWnd)
		tree.SetTimer(EditTimerId, 500);
}

void TreeAccess::OnDoubleClick(CSkinTreeCtrl &tree, CPoint pt)
{
	auto &s = *tree.m_impl;
	tree.KillTimer(EditTimerId);
	s.pressed = nullptr;
	UINT flags = 0;
	const HTREEITEM h = tree.HitTest(pt, &flags);
	NMHDR header;
	if (tree.Notify(UINT(NM_DBLCLK), &header))
		return;
	if (h && !(flags & TVHT_ONITEMBUTTON))
		ToggleByUser(tree, h, TVE_TOGGLE);
}

void TreeAccess::OnKeyDown(CSkinTreeCtrl &tree, UINT key)
{
	auto &s = *tree.m_impl;
	NMTVKEYDOWN info;
	info.wVKey = WORD(key);
	tree.Notify(UINT(TVN_KEYDOWN), &info.hdr);
	s.layout();
	const HTREEITEM caret = tree.GetSelectedItem();
	switch (key) {
	case VK_UP:
	case VK_DOWN: {
		HTREEITEM next = caret ? tree.GetNextItem(caret, key == VK_UP ? TVGN_PREVIOUSVISIBLE : TVGN_NEXTVISIBLE)
		                       : tree.GetRootItem();
		if (next)
			SelectBy(tree, next, TVC_BYKEYBOARD);
		break;
	}
	case VK_HOME:
		if (HTREEITEM first = tree.GetRootItem())
			SelectBy(tree, first, TVC_BYKEYBOARD);
		break;
	case VK_END:
		if (HTREEITEM last = tree.GetNextItem(nullptr, TVGN_LASTVISIBLE))
			SelectBy(tree, last, TVC_BYKEYBOARD);
		break;
	case VK_LEFT:
		// Left collapses an open item and otherwise moves to the parent. Right expands a closed
		// item and otherwise goes to the first child of an open one.
		if (caret && !ToggleByUser(tree, caret, TVE_COLLAPSE))
			if (HTREEITEM parent = tree.GetParentItem(caret))
				SelectBy(tree, parent, TVC_BYKEYBOARD);
		break;
	case VK_RIGHT:
		if (caret && !ToggleByUser(tree, caret, TVE_EXPAND))
			if (HTREEITEM child = CSkinTreeCtrl::Impl::expanded(s.find(caret)) ? tree.GetChildItem(caret) : nullptr)
				SelectBy(tree, child, TVC_BYKEYBOARD);
		break;
	case VK_F2:
		if (caret && (tree.GetStyle() & TVS_EDITLABELS))
			tree.EditLabel(caret);
		break;
	case VK_RETURN: {
		NMHDR header;
		tree.Notify(UINT(NM_RETURN), &header);
		break;
	}
	default:
		break;
	}
}

} // namespace uikit
