// CTreeListCtrl: a list of rows with columns, made of a column header (hidden at height 0) over an inner tree
// (CSkinTreeCtrl, control id 1, whose notifications come to this window) with the kit's vertical scroll bar.
//
// Two messages let a derived list take over (both sent to this window, so its message map answers them):
// - WM_TREELIST_DRAWITEM, once per visible row: wParam is the item, lParam a TREELISTDRAWITEM. Non-zero means the
//   row is drawn; 0 lets the kit draw it (its label in the first column).
// - WM_TREELIST_MOUSE, before the inner tree handles a mouse message: the message number in the low word of
//   wParam, the mouse key flags in the high word, lParam the point in this window's client coordinates.
//   Non-zero keeps the message from the tree; 0 lets the tree go on as usual.
// The tree-view messages (TVM_*) sent to this window go to the inner tree.
#pragma once

#include "uikit/SkinTreeCtrl.h"

#include <memory>

namespace uikit {
class TreeListFace;
class TreeListInner;
} // namespace uikit

constexpr UINT WM_TREELIST_MOUSE = WM_USER + 109;
constexpr UINT WM_TREELIST_DRAWITEM = WM_USER + 140;

struct TREELISTDRAWITEM {
	CDC *pDC = nullptr; // draws into the inner tree, in the inner tree's client coordinates
	HTREEITEM hItem = nullptr;
	RECT rcItem;         // the row
	UINT uItemState = 0; // TVIS_ states of the item
};

class CTreeListCtrl : public CWnd {
public:
	CTreeListCtrl();
	~CTreeListCtrl() override;

	// dwStyle's TVS_ bits go to the inner tree. bOwnerDrawVScroll is accepted as the program passes it: the kit
	// always draws its own bar, nVScrollWidth pixels wide.
	BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID, int nHeaderHeight = 24,
	            BOOL bOwnerDrawVScroll = TRUE, int nVScrollWidth = 16);

	CSkinTreeCtrl *GetTreeCtrl() const;
	CScrollBarEx *GetVerScrollBar() const;
	// The vertical bar's background and thumb images per state, as CScrollBarEx::SetBkImages and SetThumbImages.
	void SetVerScrollBarBkImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled);
	void SetVerScrollBarThumbImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled);
	int GetHeaderHeight() const;

	// Columns: the index of the new column (-1 on failure); nWidth -1 takes the rest of the width.
	int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
	                 int nSubItem = -1);
	BOOL DeleteColumn(int nCol);
	int GetColumnCount() const;
	int GetColumnWidth(int nCol) const;
	CString GetColumnText(int nCol) const;

	// Rows: the inner tree's items.
	HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
	HTREEITEM InsertItem(const TVINSERTSTRUCTW *lpInsertStruct);
	BOOL DeleteItem(HTREEITEM hItem);
	BOOL DeleteAllItems();
	DWORD_PTR GetItemData(HTREEITEM hItem) const;
	BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
	CString GetItemText(HTREEITEM hItem) const;
	UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
	HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
	HTREEITEM GetRootItem() const;
	HTREEITEM GetSelectedItem() const;
	BOOL SelectItem(HTREEITEM hItem);
	UINT GetCount() const;
	// pt in this window's client coordinates.
	HTREEITEM HitTest(CPoint pt, UINT *pFlags = nullptr) const;

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
	LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
	struct Impl;
	friend class uikit::TreeListFace;
	friend class uikit::TreeListInner;
	std::unique_ptr<Impl> m_impl;
};
