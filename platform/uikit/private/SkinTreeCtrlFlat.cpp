// The flat list of a CSkinTreeCtrl: rows kept as FlatRow in display order, with the steps on them that differ
// from the tree's (insertion, deletion, navigation).
#include "uikit/SkinTreeCtrl.h"

#include "uikit/private/SkinTreeCtrlImpl.h"
#include "uikit/private/TreeAccess.h"

#include <algorithm>

using namespace uikit::tree;

namespace {

// Flat handles are the integers handed out from nextHandle, cast straight to HTREEITEM; the
// pointer value is an index into flatAt, not an address.
HTREEITEM handleOf(const FlatRow &row) { return reinterpret_cast<HTREEITEM>(std::uintptr_t(row.handle)); }

} // namespace

namespace uikit {

// Reports a row without creating its Node. The state comes from the materialised Node when
// flatNodes holds one, and is otherwise 0, since a FlatRow keeps only its handle and data. at must
// be a valid position in flatRows.
void FlatAccess::Fill(const CSkinTreeCtrl &tree, size_t at, TVITEMW &item)
{
	const auto &s = *tree.m_impl;
	const Node *materialised = nullptr;
	const auto found = s.flatNodes.find(s.flatRows[at].handle);
	if (found != s.flatNodes.end())
		materialised = found->second.get();
	item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
	item.hItem = reinterpret_cast<HTREEITEM>(std::uintptr_t(s.flatRows[at].handle));
	item.state = materialised ? materialised->state : 0;
	item.stateMask = 0xFFFF;
	item.lParam = s.flatRows[at].data;
}

} // namespace uikit

// Allowed only while neither tree items nor flat rows exist, so Nodes in root.children never share
// the control with flat rows.
BOOL CSkinTreeCtrl::MakeFlatList()
{
	Impl &s = *m_impl;
	if (!s.root.children.empty() || !s.flatRows.empty())
		return FALSE;
	s.flat = true;
	s.rowsDirty = true;
	return TRUE;
}

BOOL CSkinTreeCtrl::IsFlatList() const { return m_impl->flat; }

HTREEITEM CSkinTreeCtrl::InsertFlatItems(HTREEITEM hInsertAfter, const LPARAM *data, UINT count)
{
	Impl &s = *m_impl;
	// Handles must stay below NoFlatRow, which marks deleted entries in flatAt. A batch that would
	// reach it fails whole, before any handle is taken.
	if (!s.flat || !data || count == 0 || s.nextHandle + count > NoFlatRow)
		return nullptr;
	size_t at = s.flatRows.size();
	if (hInsertAfter == TVI_FIRST) {
		at = 0;
	} else if (hInsertAfter && hInsertAfter != TVI_LAST && hInsertAfter != TVI_SORT && hInsertAfter != TVI_ROOT) {
		const size_t after = s.flatIndex(hInsertAfter);
		if (after == size_t(-1))
			return nullptr;
		at = after + 1;
	}
	const auto first = std::uint32_t(s.nextHandle);
	s.nextHandle += count;
	// flatAt is indexed by handle, so it grows to cover the new handles. Example: nextHandle 1 and
	// count 3 give handles 1 to 3 and a flatAt of size 4.
	s.flatAt.resize(s.nextHandle, NoFlatRow);
	s.flatRows.insert(s.flatRows.begin() + std::ptrdiff_t(at), count, FlatRow{});
	for (UINT i = 0; i < count; ++i)
		s.flatRows[at + i] = FlatRow{first + i, data[i]};
	// Every row from at onward has moved, so its position is rewritten; the cost grows with the
	// number of rows after the insertion point.
	s.renumberFlat(at);
	s.rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	// Returns the last new handle, so passing it back as hInsertAfter keeps later batches in
	// order. Example: first 5 and count 3 return 7.
	return reinterpret_cast<HTREEITEM>(std::uintptr_t(first + count - 1));
}

namespace uikit {

HTREEITEM FlatAccess::Next(const CSkinTreeCtrl &tree, HTREEITEM hItem, UINT nCode)
{
	const auto &s = *tree.m_impl;
	switch (nCode) {
	case TVGN_ROOT:
		return s.flatRows.empty() ? nullptr : handleOf(s.flatRows.front());
	case TVGN_FIRSTVISIBLE: {
		// All flat rows have the standard height, so the top row is scrollY divided by it: scrollY
		// 45 at height 20 gives row 2.
		const size_t at = size_t(s.scrollY / std::max(1, s.standardHeight()));
		return at < s.flatRows.size() ? handleOf(s.flatRows[at]) : nullptr;
	}
	case TVGN_LASTVISIBLE:
		return s.flatRows.empty() ? nullptr : handleOf(s.flatRows.back());
	default:
		break;
	}
	const size_t at = s.flatIndex(hItem);
	if (at == size_t(-1))
		return nullptr;
	switch (nCode) {
	case TVGN_NEXT:
	case TVGN_NEXTVISIBLE:
		return at + 1 < s.flatRows.size() ? handleOf(s.flatRows[at + 1]) : nullptr;
	case TVGN_PREVIOUS:
	case TVGN_PREVIOUSVISIBLE:
		return at > 0 ? handleOf(s.flatRows[at - 1]) : nullptr;
	default:
		return nullptr;
	}
}

BOOL FlatAccess::Delete(CSkinTreeCtrl &tree, HTREEITEM hItem)
{
	auto &s = *tree.m_impl;
	size_t at = s.flatIndex(hItem);
	if (at == size_t(-1))
		return FALSE;
	// The selection moves to the next row, else the previous one, as the user would see it move.
	if (s.caret && s.caret->handle == hItem) {
		const HTREEITEM next = at + 1 < s.flatRows.size() ? handleOf(s.flatRows[at + 1])
		                       : at > 0                   ? handleOf(s.flatRows[at - 1])
		                                                  : nullptr;
		// If the selection could not leave the row, it is cleared by hand so caret does not point
		// at a Node about to be freed. A selection handler may have deleted the row meanwhile,
		// hence the new lookup.
		if (!tree.Select(next, TVGN_CARET) || (s.caret && s.caret->handle == hItem)) {
			s.caret->state &= ~TVIS_SELECTED;
			s.caret = nullptr;
		}
		at = s.flatIndex(hItem);
		if (at == size_t(-1))
			return TRUE;
	}
	NMTREEVIEWW info;
	Fill(tree, at, info.itemOld);
	tree.Notify(UINT(TVN_DELETEITEMW), &info.hdr);
	// The TVN_DELETEITEM handler may delete or insert rows, so the position is looked up again.
	at = s.flatIndex(hItem);
	if (at == size_t(-1))
		return TRUE;
	// Only materialised rows have a Node, and every Impl pointer to it is cleared before erase
	// frees it.
	const auto gone = s.flatNodes.find(reinterpret_cast<std::uintptr_t>(hItem));
	if (gone != s.flatNodes.end()) {
		const Node *n = gone->second.get();
		if (s.hot == n)
			s.hot = nullptr;
		if (s.dropHilite == n)
			s.dropHilite = nullptr;
		if (s.pressed == n)
			s.pressed = nullptr;
		if (s.caret == n)
			s.caret = nullptr;
		s.flatNodes.erase(gone);
	}
	s.flatAt[reinterpret_cast<std::uintptr_t>(hItem)] = NoFlatRow;
	s.flatRows.erase(s.flatRows.begin() + std::ptrdiff_t(at));
	s.renumberFlat(at);
	s.rowsDirty = true;
	TreeAccess::Relayout(tree);
	return TRUE;
}

BOOL FlatAccess::DeleteAll(CSkinTreeCtrl &tree)
{
	auto &s = *tree.m_impl;
	// The rows are told from the last up; a handler may delete rows meanwhile.
	for (size_t i = s.flatRows.size(); i-- > 0;) {
		// An index past the shrunken end is skipped. Example: of five rows, if row 4's handler
		// deletes two rows, i 3 is skipped.
		if (i >= s.flatRows.size())
			continue;
		NMTREEVIEWW info;
		Fill(tree, i, info.itemOld);
		tree.Notify(UINT(TVN_DELETEITEMW), &info.hdr);
	}
	s.flatRows.clear();
	s.flatRows.shrink_to_fit();
	s.flatAt.clear();
	s.flatAt.shrink_to_fit();
	s.flatNodes.clear();
	s.caret = s.dropHilite = s.hot = s.pressed = nullptr;
	s.scrollY = s.scrollX = 0;
	s.rowsDirty = true;
	TreeAccess::Relayout(tree);
	return TRUE;
}

HTREEITEM FlatAccess::RowAt(const CSkinTreeCtrl &tree, int y)
{
	const auto &s = *tree.m_impl;
	if (y < 0)
		return nullptr;
	// Rows share one height, so y 59 at height 20 gives row 2. Negative y is refused first because
	// integer division would map -5 to row 0.
	const size_t at = size_t(y / std::max(1, s.standardHeight()));
	return at < s.flatRows.size() ? handleOf(s.flatRows[at]) : nullptr;
}

void FlatAccess::SetData(CSkinTreeCtrl &tree, HTREEITEM hItem, LPARAM data)
{
	auto &s = *tree.m_impl;
	const size_t at = s.flatIndex(hItem);
	if (at != size_t(-1))
		s.flatRows[at].data = data;
}

} // namespace uikit
