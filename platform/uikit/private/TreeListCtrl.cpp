/*
 * A column header over a skinned tree. The outer window owns a Qt face that paints the column
 * titles and an inner CSkinTreeCtrl child placed below the header band. Tree messages sent to the
 * list are passed on to the inner tree. The inner tree sends each mouse message and each row draw
 * to the list first, so the list's handlers can take them over. Column titles, formats and widths
 * are held here; a negative width fills whatever the other columns leave of the client width.
 */
#include "uikit/TreeListCtrl.h"

#include "uikit/ScrollBarEx.h"
#include "uikit/private/SkinRegistry.h"
#include "win/layers_only/QtBridge.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Control id of the inner tree inside the list.
constexpr UINT InnerTreeId = 1;

// One header column; width -1 means the column takes the rest of the client width (see
// GetColumnWidth).
struct Column {
	CString title;
	int format = LVCFMT_LEFT;
	int width = -1;
};

} // namespace

// The tree is null before Create, after a failed Create and after WM_DESTROY, which is why every
// forwarding method checks it first.
struct CTreeListCtrl::Impl {
	std::unique_ptr<uikit::TreeListInner> tree;
	std::vector<Column> columns;
	int headerHeight = 24;
	int scrollWidth = 16;
};

namespace uikit {

// The inner tree: rows drawn through the list's message, mouse messages shown to the list first.
class TreeListInner : public CSkinTreeCtrl {
public:
	explicit TreeListInner(CTreeListCtrl *list) : m_list(list) {}

	// The list gets the row's item, rectangle and state in a TREELISTDRAWITEM. A non-zero answer
	// means the list drew the row itself, so the tree's own drawing is skipped and 0 is returned.
	int DrawItem(CDC *pDC, HTREEITEM hItem) override
	{
		TREELISTDRAWITEM info;
		info.pDC = pDC;
		info.hItem = hItem;
		GetItemRect(hItem, &info.rcItem, FALSE);
		info.uItemState = GetItemState(hItem, 0xFFFF);
		if (m_list->SendMessage(WM_TREELIST_DRAWITEM, WPARAM(reinterpret_cast<std::uintptr_t>(hItem)), LPARAM(&info)))
			return 0;
		return CSkinTreeCtrl::DrawItem(pDC, hItem);
	}

protected:
	LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
	{
		// Every mouse message except the wheel goes to the list first, but only while the list
		// still has a window.
		if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL && m_list->m_hWnd) {
			CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
			// The point is moved from tree client coordinates to list client coordinates through
			// screen coordinates, because the tree sits below the header.
			ClientToScreen(&pt);
			m_list->ScreenToClient(&pt);
			// The handle is kept because the list's handler may destroy the tree. If the window is
			// gone afterwards, nothing more is done with this object.
			const HWND self = m_hWnd;
			const LRESULT taken = m_list->SendMessage(WM_TREELIST_MOUSE, MAKEWPARAM(WORD(message), WORD(wParam)),
			                                          MAKELPARAM(WORD(pt.x), WORD(pt.y)));
			if (taken || !::IsWindow(self))
				return 0;
		}
		return CSkinTreeCtrl::WindowProc(message, wParam, lParam);
	}

private:
	CTreeListCtrl *m_list;
};

// The list's own face: the column header.
class TreeListFace : public QWidget {
public:
	TreeListFace(QWidget *parent, CTreeListCtrl *owner) : QWidget(parent), m_owner(owner) {}

protected:
	// Draws the header band only; a header height of 0 draws nothing. Cells run left to right from
	// x = 0, each with the width GetColumnWidth gives. A separator is drawn on the cell's right
	// edge, inset 3 pixels at top and bottom. The title is drawn 4 pixels in from each side,
	// aligned by the column's format.
	void paintEvent(QPaintEvent *) override
	{
		const CTreeListCtrl::Impl &s = *m_owner->m_impl;
		if (s.headerHeight <= 0)
			return;
		QPainter painter(this);
		const QRect header(0, 0, width(), s.headerHeight);
		painter.fillRect(header, QColor(0xF0, 0xF2, 0xF5));
		painter.setFont(SkinRegistry::defaultFont());
		int x = 0;
		for (int i = 0; i < int(s.columns.size()); ++i) {
			const int w = m_owner->GetColumnWidth(i);
			const QRect cell(x, 0, w, s.headerHeight);
			painter.setPen(QColor(0xB8, 0xC0, 0xCC));
			painter.drawLine(cell.right(), cell.top() + 3, cell.right(), cell.bottom() - 3);
			painter.setPen(Qt::black);
			const int align = s.columns[size_t(i)].format == LVCFMT_RIGHT    ? Qt::AlignRight
			                  : s.columns[size_t(i)].format == LVCFMT_CENTER ? Qt::AlignHCenter
			                                                                 : Qt::AlignLeft;
			painter.drawText(cell.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter | Qt::TextSingleLine,
			                 QString::fromWCharArray(s.columns[size_t(i)].title.GetString()));
			x += w;
		}
		painter.setPen(QColor(0xB8, 0xC0, 0xCC));
		painter.drawLine(header.bottomLeft(), header.bottomRight());
	}

private:
	CTreeListCtrl *m_owner;
};

} // namespace uikit

CTreeListCtrl::CTreeListCtrl() : m_impl(std::make_unique<Impl>()) {}

// The window is destroyed while m_impl, which the face and the inner tree use, still exists.
CTreeListCtrl::~CTreeListCtrl()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CTreeListCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID, int nHeaderHeight, BOOL,
                           int nVScrollWidth)
{
	// A negative header height becomes 0 (no header). The scroll bar width is kept between 1 and
	// 200, so 0 becomes 1 and 500 becomes 200.
	m_impl->headerHeight = std::max(0, nHeaderHeight);
	m_impl->scrollWidth = std::clamp(nVScrollWidth, 1, 200);
	// The low 16 style bits belong to the tree and go to the inner tree; the outer window gets
	// only the rest.
	const DWORD treeBits = 0xFFFF; // the control-specific style bits
	if (!CWnd::Create(L"TreeList", L"", dwStyle & ~treeBits, rect, pParentWnd, nID))
		return FALSE;
	m_impl->tree = std::make_unique<uikit::TreeListInner>(this);
	CRect client;
	GetClientRect(&client);
	// The tree starts at the header height but never below the client bottom. For example, a
	// client 20 pixels high with a 24-pixel header gives a tree 0 pixels high.
	client.top = std::min<LONG>(client.bottom, m_impl->headerHeight);
	// If the inner tree cannot be made, the outer window is destroyed as well, so a failed Create
	// leaves neither window.
	if (!m_impl->tree->Create(WS_CHILD | WS_VISIBLE | (dwStyle & treeBits), client, this, InnerTreeId)) {
		m_impl->tree.reset();
		DestroyWindow();
		return FALSE;
	}
	m_impl->tree->SetVerScrollBarWidth(m_impl->scrollWidth);
	return TRUE;
}

QWidget *CTreeListCtrl::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	// The list's face is the header painter, bridged to this window.
	return new orvane::win::WindowBridge<uikit::TreeListFace>(this, parent, this);
}

CSkinTreeCtrl *CTreeListCtrl::GetTreeCtrl() const { return m_impl->tree.get(); }

CScrollBarEx *CTreeListCtrl::GetVerScrollBar() const
{
	return m_impl->tree ? m_impl->tree->GetVerScrollBar() : nullptr;
}

void CTreeListCtrl::SetVerScrollBarBkImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled)
{
	if (CScrollBarEx *bar = GetVerScrollBar())
		bar->SetBkImages(hNormal, hHighlight, hPressed, hDisabled);
}

void CTreeListCtrl::SetVerScrollBarThumbImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled)
{
	if (CScrollBarEx *bar = GetVerScrollBar())
		bar->SetThumbImages(hNormal, hHighlight, hPressed, hDisabled);
}

int CTreeListCtrl::GetHeaderHeight() const { return m_impl->headerHeight; }

// A negative position is refused with -1. A position past the end appends: with 3 columns, nCol 7
// inserts at 3, and 3 is returned.
int CTreeListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int)
{
	if (nCol < 0)
		return -1;
	Column column;
	column.title = lpszColumnHeading ? lpszColumnHeading : L"";
	column.format = nFormat;
	column.width = nWidth;
	const int at = std::min(nCol, int(m_impl->columns.size()));
	m_impl->columns.insert(m_impl->columns.begin() + at, column);
	Invalidate();
	return at;
}

BOOL CTreeListCtrl::DeleteColumn(int nCol)
{
	if (nCol < 0 || nCol >= int(m_impl->columns.size()))
		return FALSE;
	m_impl->columns.erase(m_impl->columns.begin() + nCol);
	Invalidate();
	return TRUE;
}

int CTreeListCtrl::GetColumnCount() const { return int(m_impl->columns.size()); }

// A width of 0 or more is returned as it is. A negative width gets the client width less the
// positive widths of the other columns, never below 0. For example, a client 300 wide with other
// columns of 100 and 80 gives 120. Two fill columns would each get that same rest.
int CTreeListCtrl::GetColumnWidth(int nCol) const
{
	if (nCol < 0 || nCol >= int(m_impl->columns.size()))
		return 0;
	const int width = m_impl->columns[size_t(nCol)].width;
	if (width >= 0)
		return width;
	CRect client;
	GetClientRect(&client);
	int used = 0;
	for (int i = 0; i < int(m_impl->columns.size()); ++i)
		if (i != nCol && m_impl->columns[size_t(i)].width > 0)
			used += m_impl->columns[size_t(i)].width;
	return std::max(0, int(client.Width()) - used);
}

CString CTreeListCtrl::GetColumnText(int nCol) const
{
	if (nCol < 0 || nCol >= int(m_impl->columns.size()))
		return CString();
	return m_impl->columns[size_t(nCol)].title;
}

HTREEITEM CTreeListCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
	return m_impl->tree ? m_impl->tree->InsertItem(lpszItem, hParent, hInsertAfter) : nullptr;
}

HTREEITEM CTreeListCtrl::InsertItem(const TVINSERTSTRUCTW *lpInsertStruct)
{
	return m_impl->tree ? m_impl->tree->InsertItem(lpInsertStruct) : nullptr;
}

BOOL CTreeListCtrl::DeleteItem(HTREEITEM hItem) { return m_impl->tree && m_impl->tree->DeleteItem(hItem); }

BOOL CTreeListCtrl::DeleteAllItems() { return m_impl->tree && m_impl->tree->DeleteAllItems(); }

DWORD_PTR CTreeListCtrl::GetItemData(HTREEITEM hItem) const
{
	return m_impl->tree ? m_impl->tree->GetItemData(hItem) : 0;
}

BOOL CTreeListCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
	return m_impl->tree && m_impl->tree->SetItemData(hItem, dwData);
}

CString CTreeListCtrl::GetItemText(HTREEITEM hItem) const
{
	return m_impl->tree ? m_impl->tree->GetItemText(hItem) : CString();
}

UINT CTreeListCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
	return m_impl->tree ? m_impl->tree->GetItemState(hItem, nStateMask) : 0;
}

HTREEITEM CTreeListCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
	return m_impl->tree ? m_impl->tree->GetNextItem(hItem, nCode) : nullptr;
}

HTREEITEM CTreeListCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }

HTREEITEM CTreeListCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }

BOOL CTreeListCtrl::SelectItem(HTREEITEM hItem) { return m_impl->tree && m_impl->tree->SelectItem(hItem); }

UINT CTreeListCtrl::GetCount() const { return m_impl->tree ? m_impl->tree->GetCount() : 0; }

// pt is in list client coordinates. It is moved into the tree's coordinates before the tree's own
// hit test.
HTREEITEM CTreeListCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
	if (!m_impl->tree) {
		if (pFlags)
			*pFlags = TVHT_NOWHERE;
		return nullptr;
	}
	ClientToScreen(&pt);
	m_impl->tree->ScreenToClient(&pt);
	return m_impl->tree->HitTest(pt, pFlags);
}

// Messages in the 0x100 range from TV_FIRST go to the inner tree, and answer 0 when there is none.
// WM_SIZE keeps the tree filling the client area below the header. WM_DESTROY drops the tree
// before the default handling runs.
LRESULT CTreeListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	if (message >= TV_FIRST && message < TV_FIRST + 0x100)
		return m_impl->tree ? m_impl->tree->SendMessage(message, wParam, lParam) : 0;
	if (message == WM_SIZE && m_impl->tree) {
		CRect client;
		GetClientRect(&client);
		client.top = std::min<LONG>(client.bottom, m_impl->headerHeight);
		m_impl->tree->MoveWindow(&client);
	}
	if (message == WM_DESTROY)
		m_impl->tree.reset();
	return CWnd::DefWindowProc(message, wParam, lParam);
}
