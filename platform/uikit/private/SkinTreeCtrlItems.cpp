/*
 * Stores the items and answers the item-level API. In a tree, each item is a Node owned by its
 * parent's children vector and listed in nodes under its handle, a counter value cast to
 * HTREEITEM. In a flat list, insertion, deletion, navigation and item data go to FlatAccess or
 * flatRows. Changes mark rowsDirty and call Relayout so rows are rebuilt on demand. Deletion runs
 * in a fixed order: move the edit and the selection away, notify, look the item up again since
 * handlers may change the tree, then clear every Impl pointer into the subtree before freeing it.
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

// ---- items ----

HTREEITEM CSkinTreeCtrl::InsertItem(const TVINSERTSTRUCTW *in)
{
	if (!in)
		return nullptr;
	Impl &s = *m_impl;
	// Flat rows accept only the root as parent and keep only lParam; text, images and state are
	// dropped.
	if (s.flat) {
		// A flat list's rows stand at the root and keep only their item data.
		if (in->hParent && in->hParent != TVI_ROOT)
			return nullptr;
		const LPARAM data = (in->item.mask & TVIF_PARAM) ? in->item.lParam : 0;
		return InsertFlatItems(in->hInsertAfter, &data, 1);
	}
	Node *parent = &s.root;
	if (in->hParent && in->hParent != TVI_ROOT) {
		parent = s.find(in->hParent);
		if (!parent)
			return nullptr;
	}
	auto node = std::make_unique<Node>();
	const TVITEMW &item = in->item;
	if (item.mask & TVIF_TEXT)
		node->text = item.pszText ? item.pszText : L"";
	if (item.mask & TVIF_IMAGE)
		node->image = item.iImage;
	if (item.mask & TVIF_SELECTEDIMAGE)
		node->selectedImage = item.iSelectedImage;
	if (item.mask & TVIF_PARAM)
		node->data = item.lParam;
	// TVIS_SELECTED is stripped because selection only moves through Select, which keeps caret and
	// state in step.
	if (item.mask & TVIF_STATE)
		node->state = (item.state & item.stateMask & ~TVIS_SELECTED);
	if (item.mask & TVIF_CHILDREN)
		node->childrenHint = item.cChildren;
	node->parent = parent;
	// The handle is the counter's value, and nodes is keyed by the same integer.
	node->handle = reinterpret_cast<HTREEITEM>(s.nextHandle++);
	Node *raw = node.get();
	auto &siblings = parent->children;
	auto at = siblings.end();
	if (in->hInsertAfter == TVI_FIRST) {
		at = siblings.begin();
	} else if (in->hInsertAfter == TVI_SORT) {
		at = std::find_if(siblings.begin(), siblings.end(), [&](const std::unique_ptr<Node> &n) {
			return QString::fromWCharArray(n->text.GetString())
			           .compare(QString::fromWCharArray(raw->text.GetString()), Qt::CaseInsensitive) > 0;
		});
	} else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST) {
		auto after = std::find_if(siblings.begin(), siblings.end(),
		                          [&](const std::unique_ptr<Node> &n) { return n->handle == in->hInsertAfter; });
		// An unknown hInsertAfter appends.
		if (after != siblings.end())
			at = after + 1;
	}
	siblings.insert(at, std::move(node));
	s.nodes[reinterpret_cast<std::uintptr_t>(raw->handle)] = raw;
	s.rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return raw->handle;
}

HTREEITEM CSkinTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
	return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CSkinTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                    HTREEITEM hInsertAfter)
{
	return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
	                  hInsertAfter);
}

HTREEITEM CSkinTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                    UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
	TVINSERTSTRUCTW in;
	in.hParent = hParent;
	in.hInsertAfter = hInsertAfter;
	in.item.mask = nMask;
	in.item.pszText = const_cast<LPWSTR>(lpszItem);
	in.item.iImage = nImage;
	in.item.iSelectedImage = nSelectedImage;
	in.item.state = nState;
	in.item.stateMask = nStateMask;
	in.item.lParam = lParam;
	return InsertItem(&in);
}

BOOL CSkinTreeCtrl::DeleteItem(HTREEITEM hItem)
{
	Impl &s = *m_impl;
	// Null and TVI_ROOT delete everything.
	if (hItem == TVI_ROOT || hItem == nullptr)
		return DeleteAllItems();
	if (s.flat)
		return uikit::FlatAccess::Delete(*this, hItem);
	Node *node = s.find(hItem);
	if (!node)
		return FALSE;
	// An edit inside the subtree is cancelled. Its end handler may delete the item, so the item is
	// looked up again.
	if (s.editNode && s.contains(node, s.editNode))
		EndEditLabelNow(TRUE);
	node = s.find(hItem);
	if (!node)
		return FALSE;
	// The selection leaves the subtree first, as the user would see it move.
	if (s.caret && s.contains(node, s.caret)) {
		// The selection goes to the next sibling, else the previous one, else the parent unless
		// that is the root; a lone top-level item leaves no selection.
		Node *parent = node->parent;
		auto &siblings = parent->children;
		auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto &n) { return n.get() == node; });
		Node *next = nullptr;
		if (it + 1 != siblings.end())
			next = (it + 1)->get();
		else if (it != siblings.begin())
			next = (it - 1)->get();
		else if (parent != &s.root)
			next = parent;
		// If the selection stayed in the subtree, it is cleared by hand so caret does not point at
		// a freed Node.
		if (!Select(next ? next->handle : nullptr, TVGN_CARET) || (s.caret && s.contains(node, s.caret))) {
			s.caret->state &= ~TVIS_SELECTED;
			s.caret = nullptr;
		}
		node = s.find(hItem);
		if (!node)
			return TRUE;
	}
	std::vector<Node *> gone;
	Impl::collect(node, gone);
	// Children are told before their parent, as Win32 does.
	for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
		NMTREEVIEWW info;
		fillItem(**it, info.itemOld);
		Notify(UINT(TVN_DELETEITEMW), &info.hdr);
	}
	// Handlers may delete the item or change its children, so the subtree is looked up and
	// collected afresh.
	node = s.find(hItem);
	if (!node)
		return TRUE;
	gone.clear();
	Impl::collect(node, gone);
	// A handler of the edit's end (or of a deletion) may have started an edit on an item that goes now.
	if (s.editNode && std::find(gone.begin(), gone.end(), s.editNode) != gone.end())
		uikit::TreeAccess::DropLabelEdit(*this);
	// Every Impl pointer into the subtree is cleared before the erase below frees the Nodes.
	for (Node *n : gone) {
		s.nodes.erase(reinterpret_cast<std::uintptr_t>(n->handle));
		if (s.hot == n)
			s.hot = nullptr;
		if (s.dropHilite == n)
			s.dropHilite = nullptr;
		if (s.pressed == n)
			s.pressed = nullptr;
		if (s.caret == n)
			s.caret = nullptr;
	}
	// An item appears once among its siblings; the search runs from the end, where a list emptied from its last
	// row finds it at once.
	auto &siblings = node->parent->children;
	const auto at = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto &n) { return n.get() == node; });
	if (at != siblings.rend())
		siblings.erase(std::next(at).base());
	s.rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

BOOL CSkinTreeCtrl::DeleteAllItems()
{
	Impl &s = *m_impl;
	if (s.flat)
		return uikit::FlatAccess::DeleteAll(*this);
	// The edit is cancelled first, then every item is told in reverse pre-order, children before
	// parents.
	EndEditLabelNow(TRUE);
	std::vector<Node *> all;
	for (auto &child : s.root.children)
		Impl::collect(child.get(), all);
	for (auto it = all.rbegin(); it != all.rend(); ++it) {
		NMTREEVIEWW info;
		fillItem(**it, info.itemOld);
		Notify(UINT(TVN_DELETEITEMW), &info.hdr);
	}
	// An edit started meanwhile by a handler would outlive its item.
	uikit::TreeAccess::DropLabelEdit(*this);
	// Clearing root.children frees every Node. nextHandle is not reset, so old handles stay
	// unknown.
	s.root.children.clear();
	s.nodes.clear();
	s.caret = s.dropHilite = s.hot = s.pressed = nullptr;
	s.scrollY = s.scrollX = 0;
	s.rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

BOOL CSkinTreeCtrl::GetItem(TVITEMW *pItem) const
{
	if (!pItem)
		return FALSE;
	const Node *n = m_impl->find(pItem->hItem);
	if (!n)
		return FALSE;
	if (pItem->mask & TVIF_TEXT) {
		if (pItem->pszText && pItem->cchTextMax > 0) {
			// Text is cut to cchTextMax - 1 characters and terminated: Hello with cchTextMax 4
			// gives Hel.
			const int length = std::min(n->text.GetLength(), pItem->cchTextMax - 1);
			std::copy(n->text.GetString(), n->text.GetString() + length, pItem->pszText);
			pItem->pszText[length] = L'\0';
		}
	}
	if (pItem->mask & TVIF_IMAGE)
		pItem->iImage = n->image;
	if (pItem->mask & TVIF_SELECTEDIMAGE)
		pItem->iSelectedImage = n->selectedImage;
	if (pItem->mask & TVIF_PARAM)
		pItem->lParam = n->data;
	if (pItem->mask & TVIF_STATE)
		pItem->state = n->state & (pItem->stateMask ? pItem->stateMask : 0xFFFF);
	if (pItem->mask & TVIF_CHILDREN)
		pItem->cChildren = Impl::hasChildren(n) ? 1 : 0;
	return TRUE;
}

BOOL CSkinTreeCtrl::SetItem(const TVITEMW *pItem)
{
	if (!pItem)
		return FALSE;
	Node *n = m_impl->find(pItem->hItem);
	if (!n)
		return FALSE;
	if (pItem->mask & TVIF_TEXT)
		n->text = pItem->pszText ? pItem->pszText : L"";
	if (pItem->mask & TVIF_IMAGE)
		n->image = pItem->iImage;
	if (pItem->mask & TVIF_SELECTEDIMAGE)
		n->selectedImage = pItem->iSelectedImage;
	if (pItem->mask & TVIF_PARAM) {
		n->data = pItem->lParam;
		// In a flat list the FlatRow is the lasting copy, since trimFlatNodes may drop a
		// materialised Node, so the data goes to both.
		if (m_impl->flat)
			uikit::FlatAccess::SetData(*this, n->handle, n->data);
	}
	if ((pItem->mask & TVIF_CHILDREN) && !m_impl->flat)
		n->childrenHint = pItem->cChildren;
	if (pItem->mask & TVIF_STATE) {
		// Selection and expansion go through their own paths, which keep the tree consistent.
		const UINT mask = pItem->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
		n->state = (n->state & ~mask) | (pItem->state & mask);
		// Example: stateMask TVIS_BOLD | TVIS_EXPANDED with state TVIS_EXPANDED clears bold and
		// calls Expand. Setting TVIS_SELECTED selects; clearing it does nothing here.
		if (pItem->stateMask & TVIS_EXPANDED)
			Expand(n->handle, (pItem->state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
		if ((pItem->stateMask & TVIS_SELECTED) && (pItem->state & TVIS_SELECTED))
			Select(n->handle, TVGN_CARET);
	}
	// Rows are marked dirty for any change, text included.
	m_impl->rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

CString CSkinTreeCtrl::GetItemText(HTREEITEM hItem) const
{
	const Node *n = m_impl->find(hItem);
	return n ? n->text : CString();
}

BOOL CSkinTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
	TVITEMW item;
	item.mask = TVIF_TEXT;
	item.hItem = hItem;
	item.pszText = const_cast<LPWSTR>(lpszItem);
	return SetItem(&item);
}

DWORD_PTR CSkinTreeCtrl::GetItemData(HTREEITEM hItem) const
{
	if (m_impl->flat) {
		const size_t at = m_impl->flatIndex(hItem);
		// Read from the FlatRow, so no Node is materialised.
		return at == size_t(-1) ? 0 : DWORD_PTR(m_impl->flatRows[at].data);
	}
	const Node *n = m_impl->find(hItem);
	return n ? DWORD_PTR(n->data) : 0;
}

BOOL CSkinTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
	if (m_impl->flat) {
		if (m_impl->flatIndex(hItem) == size_t(-1))
			return FALSE;
		uikit::FlatAccess::SetData(*this, hItem, LPARAM(dwData));
		// Both the FlatRow and any materialised Node get the new data.
		const auto materialised = m_impl->flatNodes.find(reinterpret_cast<std::uintptr_t>(hItem));
		if (materialised != m_impl->flatNodes.end())
			materialised->second->data = LPARAM(dwData);
		return TRUE;
	}
	Node *n = m_impl->find(hItem);
	if (!n)
		return FALSE;
	n->data = LPARAM(dwData);
	return TRUE;
}

BOOL CSkinTreeCtrl::GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const
{
	const Node *n = m_impl->find(hItem);
	if (!n)
		return FALSE;
	nImage = n->image;
	nSelectedImage = n->selectedImage;
	return TRUE;
}

BOOL CSkinTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
	Node *n = m_impl->find(hItem);
	if (!n)
		return FALSE;
	n->image = nImage;
	n->selectedImage = nSelectedImage;
	// Row heights come only from Node::height, so an image change needs just a repaint.
	Invalidate();
	return TRUE;
}

UINT CSkinTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
	const Node *n = m_impl->find(hItem);
	return n ? (n->state & nStateMask) : 0;
}

BOOL CSkinTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
	TVITEMW item;
	item.mask = TVIF_STATE;
	item.hItem = hItem;
	item.state = nState;
	item.stateMask = nStateMask;
	return SetItem(&item);
}

BOOL CSkinTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
	const Node *n = m_impl->find(hItem);
	return n && Impl::hasChildren(n);
}

// In a tree this counts every item, collapsed descendants included.
UINT CSkinTreeCtrl::GetCount() const { return UINT(m_impl->flat ? m_impl->flatRows.size() : m_impl->nodes.size()); }

HTREEITEM CSkinTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
	const Impl &s = *m_impl;
	auto handleOf = [](const Node *n) { return n ? n->handle : nullptr; };
	// Caret and drop highlight live in Impl as Nodes, so even a flat list answers them here.
	if (s.flat && nCode != TVGN_CARET && nCode != TVGN_DROPHILITE)
		return uikit::FlatAccess::Next(*this, hItem, nCode);
	switch (nCode) {
	case TVGN_ROOT:
		return s.root.children.empty() ? nullptr : s.root.children.front()->handle;
	case TVGN_CARET:
		return handleOf(s.caret);
	case TVGN_DROPHILITE:
		return handleOf(s.dropHilite);
	case TVGN_FIRSTVISIBLE: {
		s.layout();
		// The first row whose bottom passes scrollY counts, even when partly hidden: rows 20 high
		// with scrollY 30 give row 1 (top 20, bottom 40).
		for (const Row &row : s.rows)
			if (row.top + row.height > s.scrollY)
				return row.node->handle;
		return nullptr;
	}
	case TVGN_LASTVISIBLE:
		// This is the last row of the expanded tree, not the last one on screen.
		s.layout();
		return s.rows.empty() ? nullptr : s.rows.back().node->handle;
	default:
		break;
	}
	const Node *n = s.find(hItem);
	// TVI_ROOT with TVGN_CHILD gives the first top-level item.
	if (!n && hItem == TVI_ROOT && nCode == TVGN_CHILD)
		n = &s.root;
	if (!n)
		return nullptr;
	switch (nCode) {
	case TVGN_CHILD:
		return n->children.empty() ? nullptr : n->children.front()->handle;
	case TVGN_PARENT:
		// Top-level items report no parent.
		return n->parent == &s.root ? nullptr : handleOf(n->parent);
	case TVGN_NEXT:
	case TVGN_PREVIOUS: {
		const auto &siblings = n->parent->children;
		// The hint and its neighbours are checked first, so a walk along siblings either way finds
		// each item in one step. At hint 0, hint - 1 wraps to a huge value and fails the bound
		// check. Without a hit, the search scans from index 0.
		const size_t hinted[] = {s.siblingHint, s.siblingHint + 1, s.siblingHint - 1};
		size_t found = siblings.size();
		for (size_t i : hinted)
			if (i < siblings.size() && siblings[i].get() == n && found == siblings.size())
				found = i;
		for (size_t i = found == siblings.size() ? 0 : found; i < siblings.size(); ++i) {
			if (siblings[i].get() != n)
				continue;
			s.siblingHint = i;
			if (nCode == TVGN_NEXT)
				return i + 1 < siblings.size() ? siblings[i + 1]->handle : nullptr;
			return i > 0 ? siblings[i - 1]->handle : nullptr;
		}
		return nullptr;
	}
	case TVGN_NEXTVISIBLE:
	case TVGN_PREVIOUSVISIBLE: {
		s.layout();
		// A linear search over the rows, with no hint.
		for (size_t i = 0; i < s.rows.size(); ++i) {
			if (s.rows[i].node != n)
				continue;
			if (nCode == TVGN_NEXTVISIBLE)
				return i + 1 < s.rows.size() ? s.rows[i + 1].node->handle : nullptr;
			return i > 0 ? s.rows[i - 1].node->handle : nullptr;
		}
		return nullptr;
	}
	default:
		return nullptr;
	}
}
