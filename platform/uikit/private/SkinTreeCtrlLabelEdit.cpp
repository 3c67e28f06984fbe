/*
 * Runs in-place editing of a tree item's label. EditLabel first ends any open edit. It then asks
 * the owner through TVN_BEGINLABELEDITW and places a child edit box over the item's text.
 * EndEditLabelNow reads the typed text and retires the editor. It then offers the text through
 * TVN_ENDLABELEDITW and stores it only if the owner accepts. Impl keeps the live editor in edit
 * and its item in editNode; DropLabelEdit clears both and parks the editor in retired until a
 * posted message removes it.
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

// ---- label editing ----

CEdit *CSkinTreeCtrl::EditLabel(HTREEITEM hItem)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	if (!n || !m_hWnd || s.flat) // a flat row keeps no text
		return nullptr;
	EndEditLabelNow(FALSE);
	// Ending the earlier edit sends a notification whose handler may have deleted this item, so it
	// is looked up again by handle.
	n = s.find(hItem);
	if (!n)
		return nullptr;
	EnsureVisible(hItem);
	NMTVDISPINFOW info;
	fillItem(*n, info.item);
	info.item.mask |= TVIF_TEXT;
	CString text = n->text;
	info.item.pszText = text.GetBuffer(text.GetLength() + 1);
	info.item.cchTextMax = text.GetLength() + 1;
	const LRESULT refused = Notify(UINT(TVN_BEGINLABELEDITW), &info.hdr);
	text.ReleaseBuffer();
	// The begin-edit handler may also delete the item or destroy the window; a nonzero result from
	// the owner refuses the edit.
	n = s.find(hItem);
	if (refused || !n || !m_hWnd)
		return nullptr;
	CRect label;
	GetItemRect(hItem, &label, TRUE);
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	// The box is at least 80 pixels wide and ends at the view's right edge at most. For example,
	// label 100..130 in a view ending at 150 becomes 100..150.
	label.right = std::clamp(std::max<int>(label.right, label.left + 80), int(label.left) + 1, int(view.right));
	// A tall row gets a box at most 22 high, centered: a 30-high row moves the top down by 4.
	const int h = std::min<int>(label.Height(), 22);
	label.top += (label.Height() - h) / 2;
	label.bottom = label.top + h;
	auto edit = std::make_unique<LabelEdit>(this);
	if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label, this, 1))
		return nullptr;
	edit->SetWindowText(n->text);
	edit->SetSel(0, -1);
	s.edit = std::move(edit);
	s.editNode = n;
	s.edit->SetFocus();
	return s.edit.get();
}

BOOL CSkinTreeCtrl::EndEditLabelNow(BOOL bCancel)
{
	Impl &s = *m_impl;
	if (!s.edit)
		return FALSE;
	Node *n = s.editNode;
	CString text;
	s.edit->GetWindowText(text);
	// The editor is dropped before notifying, so a nested EndEditLabelNow from the owner's handler
	// finds no edit and returns FALSE.
	uikit::TreeAccess::DropLabelEdit(*this);
	if (!n || !s.find(n->handle))
		return TRUE;
	const HTREEITEM h = n->handle;
	NMTVDISPINFOW info;
	fillItem(*n, info.item);
	info.item.mask |= TVIF_TEXT;
	info.item.pszText = bCancel ? nullptr : text.GetBuffer(text.GetLength() + 1);
	info.item.cchTextMax = bCancel ? 0 : text.GetLength() + 1;
	const LRESULT accept = Notify(UINT(TVN_ENDLABELEDITW), &info.hdr);
	if (!bCancel)
		text.ReleaseBuffer();
	// The text is stored only when the owner returned nonzero, the edit was not cancelled and the
	// item survived the notification.
	if (accept && !bCancel && s.find(h))
		SetItemText(h, text);
	Invalidate();
	return TRUE;
}

CEdit *CSkinTreeCtrl::GetEditControl() const { return m_impl->edit.get(); }

void uikit::TreeAccess::DropLabelEdit(CSkinTreeCtrl &tree)
{
	CSkinTreeCtrl::Impl &s = *tree.m_impl;
	if (!s.edit)
		return;
	std::unique_ptr<LabelEdit> edit = std::move(s.edit);
	s.editNode = nullptr;
	// The editor may be inside its own handler: it goes later, from the message queue.
	edit->ShowWindow(SW_HIDE);
	s.retired.push_back(std::move(edit));
	tree.PostMessage(WM_TREE_RETIRE_EDITS);
}
