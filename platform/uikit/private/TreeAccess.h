// The kit's own steps of a CSkinTreeCtrl: painting, layout of rows and scroll bars, and the user's mouse and key
// actions, with the notifications they send.
#pragma once

#include "uikit/SkinTreeCtrl.h"
#include "uikit/private/SkinModel.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace uikit {

struct TreeAccess {
	static void Paint(CSkinTreeCtrl &tree, QPainter &painter);
	static QFont Font(const CSkinTreeCtrl &tree, bool selected);
	// The client area less the shown scroll bars.
	static CRect ViewRect(const CSkinTreeCtrl &tree);
	static int LabelLeft(const CSkinTreeCtrl &tree, int level);
	// Where the expand/collapse button of an item is; empty when it has none.
	static CRect ButtonRect(const CSkinTreeCtrl &tree, HTREEITEM hItem);
	static void Relayout(CSkinTreeCtrl &tree);
	static void ScrollTo(CSkinTreeCtrl &tree, int y);
	static void OnScroll(CSkinTreeCtrl &tree, bool vertical, WORD code, int pos);
	static void SetScrollBarImages(CSkinTreeCtrl &tree, bool vertical, const QImage background[StateCount],
	                               const QImage thumb[StateCount]);
	// Selection with TVN_SELCHANGING (a non-zero answer refuses it) and TVN_SELCHANGED.
	static BOOL SelectBy(CSkinTreeCtrl &tree, HTREEITEM hItem, UINT action);
	// Expansion as the user asks for it: TVN_ITEMEXPANDING (non-zero refuses), then TVN_ITEMEXPANDED.
	static bool ToggleByUser(CSkinTreeCtrl &tree, HTREEITEM hItem, UINT code);
	static void OnLeftDown(CSkinTreeCtrl &tree, CPoint pt);
	static void OnMouseMove(CSkinTreeCtrl &tree, CPoint pt, bool leftDown);
	static void OnLeftUp(CSkinTreeCtrl &tree, CPoint pt);
	static void OnDoubleClick(CSkinTreeCtrl &tree, CPoint pt);
	static void OnKeyDown(CSkinTreeCtrl &tree, UINT key);
	// Ends the label edit without telling anyone (its item goes); the editor leaves from the message queue.
	static void DropLabelEdit(CSkinTreeCtrl &tree);
};

// The steps of a flat list (CSkinTreeCtrl::MakeFlatList) that differ from a tree's.
struct FlatAccess {
	static HTREEITEM Next(const CSkinTreeCtrl &tree, HTREEITEM hItem, UINT nCode);
	static BOOL Delete(CSkinTreeCtrl &tree, HTREEITEM hItem);
	static BOOL DeleteAll(CSkinTreeCtrl &tree);
	// The row at y in content coordinates (the view's top scrolled in); null below the last.
	static HTREEITEM RowAt(const CSkinTreeCtrl &tree, int y);
	static void SetData(CSkinTreeCtrl &tree, HTREEITEM hItem, LPARAM data);
	// What a notification tells of the row at a place.
	static void Fill(const CSkinTreeCtrl &tree, size_t at, TVITEMW &item);
};

} // namespace uikit
