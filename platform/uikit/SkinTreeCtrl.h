// CSkinTreeCtrl: the kit's tree control, answering the Win32 tree-view messages (uikit/TreeViewMessages.h) and
// telling its parent what the user does as a Win32 tree does: NM_CLICK (on the release of a left click), NM_DBLCLK,
// NM_RCLICK (on the release of a right click), NM_RETURN, TVN_SELCHANGING/TVN_SELCHANGED, TVN_ITEMEXPANDING/
// TVN_ITEMEXPANDED (user toggles only; TVM_EXPAND sends none), TVN_BEGINDRAG, TVN_BEGINLABELEDIT/TVN_ENDLABELEDIT,
// TVN_DELETEITEM and TVN_KEYDOWN.
//
// Item handles are small numbers that are never reused: a handle of a deleted item names nothing, every call
// with it fails, and a handle fits in 32 bits.
//
// Every visible item is drawn by the virtual DrawItem, which a derived tree overrides to draw its rows itself
// (the row rectangle is GetItemRect(item, FALSE), the label's GetItemRect(item, TRUE)). The kit's own drawing
// fills the selected row (and the row under the mouse, when the skin enables that) with the skin's colour or
// image, shows the skin's collapse/expand images as buttons, and writes the label. Rows have the tree's item
// height unless an item has its own (SetItemHeightEx). Scroll bars are the kit's CScrollBarEx, shown when the
// items do not fit.
#pragma once

#include "uikit/TreeViewMessages.h"
#include "win/Wnd.h"

#include <memory>

class CDC;
class CEdit;
class CScrollBarEx;

namespace uikit {
struct SkinControl;
struct TreeAccess;
struct FlatAccess;
} // namespace uikit

// The repaint switch of a window (wParam FALSE: stop repainting, TRUE: repaint again).
constexpr UINT WM_SETREDRAW = 0x000B;

class CSkinTreeCtrl : public CWnd {
public:
	CSkinTreeCtrl();
	~CSkinTreeCtrl() override;

	BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
	// The tree of a layout entry (the kit does this for every TREECTRL of a skin window).
	BOOL CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd);

	// Items.
	HTREEITEM InsertItem(const TVINSERTSTRUCTW *lpInsertStruct);
	HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
	HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
	                     HTREEITEM hInsertAfter = TVI_LAST);
	HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
	                     LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
	// Deletes the item with its children (TVN_DELETEITEM for each); the selection moves to the next sibling, else
	// the previous one, else the parent.
	BOOL DeleteItem(HTREEITEM hItem);
	BOOL DeleteAllItems();
	BOOL GetItem(TVITEMW *pItem) const;
	BOOL SetItem(const TVITEMW *pItem);
	CString GetItemText(HTREEITEM hItem) const;
	BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
	DWORD_PTR GetItemData(HTREEITEM hItem) const;
	BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
	BOOL GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const;
	BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
	UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
	BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
	BOOL ItemHasChildren(HTREEITEM hItem) const;
	UINT GetCount() const;

	// A flat list: rows at the root only, of which the tree keeps just the handle and the item data (16 bytes a
	// row), so a hundred thousand rows cost under 2 MB and a row is made only when it is drawn or asked for. The
	// owner draws the rows (DrawItem) from their item data: a row keeps no text, image, children or own height, and
	// of its states only the selection and the drop highlight. FALSE once the tree has items.
	BOOL MakeFlatList();
	BOOL IsFlatList() const;
	// Many rows of a flat list at once, in order, after hInsertAfter (TVI_FIRST, TVI_LAST or a row), each with its
	// item data; the handle of the last, null when none went in.
	HTREEITEM InsertFlatItems(HTREEITEM hInsertAfter, const LPARAM *data, UINT count);

	// Navigation (TVGN_ codes).
	HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
	HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
	HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
	HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
	HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
	HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
	HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
	HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
	HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
	HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }

	// Selection (TVGN_CARET: the selected item, with TVN_SELCHANGING/TVN_SELCHANGED; null clears it;
	// TVGN_DROPHILITE: the drop-target highlight; TVGN_FIRSTVISIBLE: scrolls the item to the top).
	BOOL Select(HTREEITEM hItem, UINT nCode);
	BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
	BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
	// TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE; FALSE for an item without children or a state it is already in.
	BOOL Expand(HTREEITEM hItem, UINT nCode);
	HTREEITEM HitTest(CPoint pt, UINT *pFlags = nullptr) const;
	HTREEITEM HitTest(TVHITTESTINFO *pHitTestInfo) const;
	// Expands the item's parents and scrolls it into view.
	BOOL EnsureVisible(HTREEITEM hItem);
	// The row (bTextOnly FALSE, the whole width) or the label's box, in client coordinates; FALSE when the item
	// is not visible (a collapsed parent).
	BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
	UINT GetVisibleCount() const;

	// Label editing: TVN_BEGINLABELEDIT (non-zero answer: no edit), an edit box over the label; Return or a lost
	// focus ends it with the text, Escape cancels; TVN_ENDLABELEDIT carries the text (null when cancelled) and a
	// non-zero answer makes it the label. The handler may start a new edit.
	CEdit *EditLabel(HTREEITEM hItem);
	BOOL EndEditLabelNow(BOOL bCancel);
	CEdit *GetEditControl() const;

	// Look.
	BOOL SetItemHeight(SHORT cyHeight); // the standard row height; -1: the skin's (or 20)
	SHORT GetItemHeight() const;
	// An item's own row height; 0 returns it to the standard height.
	BOOL SetItemHeightEx(HTREEITEM hItem, UINT nHeight);
	UINT GetItemHeightEx(HTREEITEM hItem) const;
	COLORREF SetBkColor(COLORREF clr);
	COLORREF GetBkColor() const;
	COLORREF SetTextColor(COLORREF clr);
	COLORREF GetTextColor() const;
	UINT GetIndent() const;
	BOOL SetIndent(UINT nIndent);
	void SetRedraw(BOOL bRedraw = TRUE);

	// The kit's scroll bars of this tree (always there; shown when needed).
	CScrollBarEx *GetHorScrollBar() const;
	CScrollBarEx *GetVerScrollBar() const;
	void SetVerScrollBarWidth(int nWidth);

	// Draws one visible item. pDC paints into the tree; the kit's own drawing of the item is this base version.
	virtual int DrawItem(CDC *pDC, HTREEITEM hItem);

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
	// What the tree tells its parent; returns the parent's answer.
	LRESULT Notify(UINT code, NMHDR *header);

private:
	friend struct uikit::TreeAccess;
	friend struct uikit::FlatAccess;
	struct Impl;
	std::unique_ptr<Impl> m_impl;
};
