#include "uikit/SkinTreeCtrl.h"

#include "uikit/ScrollBarEx.h"
#include "uikit/private/PainterDC.h"
#include "uikit/private/ScrollBarAccess.h"
#include "uikit/private/SkinModel.h"
#include "uikit/private/SkinRegistry.h"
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

namespace {

constexpr UINT WM_TREE_RETIRE_EDITS = WM_USER + 0x7E01; // posted to itself: drop finished label editors
constexpr UINT_PTR EditTimerId = 0x7E02;
constexpr int DragThreshold = 4;
constexpr int DefaultScrollBarWidth = 16;

struct Node {
	HTREEITEM handle = nullptr;
	Node *parent = nullptr;
	std::vector<std::unique_ptr<Node>> children;
	CString text;
	int image = 0;
	int selectedImage = 0;
	UINT state = 0;
	LPARAM data = 0;
	int height = 0; // own row height; 0: the tree's
	int childrenHint = 0;
};

struct Row {
	Node *node;
	int top;
	int height;
	int level;
};

// The label editor: Return ends with the text, Escape cancels, a lost focus ends with the text.
class LabelEdit : public CEdit {
public:
	explicit LabelEdit(CSkinTreeCtrl *tree) : m_tree(tree) {}
	BOOL PreTranslateMessage(MSG *pMsg) override
	{
		if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
			m_tree->EndEditLabelNow(pMsg->wParam == VK_ESCAPE);
			return TRUE;
		}
		return CEdit::PreTranslateMessage(pMsg);
	}

protected:
	LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
	{
		const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
		if (message == WM_KILLFOCUS && m_tree->GetEditControl() == this)
			m_tree->EndEditLabelNow(FALSE);
		return result;
	}

private:
	CSkinTreeCtrl *m_tree;
};

} // namespace

struct CSkinTreeCtrl::Impl {
	Node root;
	std::map<std::uintptr_t, Node *> nodes;
	std::uintptr_t nextHandle = 1;
	Node *caret = nullptr;
	Node *dropHilite = nullptr;
	Node *hot = nullptr;
	std::unique_ptr<uikit::SkinControl> skin;
	int itemHeight = -1; // -1: the skin's
	int indent = 16;
	std::optional<COLORREF> bkColor;
	std::optional<COLORREF> textColor;
	bool redraw = true;
	int scrollY = 0;
	int scrollX = 0;
	std::unique_ptr<CScrollBarEx> hBar;
	std::unique_ptr<CScrollBarEx> vBar;
	int vBarWidth = DefaultScrollBarWidth;
	// Rows of the expanded items, rebuilt when the structure or a height changed.
	mutable std::vector<Row> rows;
	mutable bool rowsDirty = true;
	// Mouse press on an item, for click, drag and a second click that edits.
	Node *pressed = nullptr;
	CPoint pressPoint;
	bool pressWasSelected = false;
	bool pressOnLabel = false;
	// Label editing.
	std::unique_ptr<LabelEdit> edit;
	Node *editNode = nullptr;
	std::vector<std::unique_ptr<LabelEdit>> retired;
	// The painter of the paint going on (the kit's drawing of an item uses it).
	QPainter *painter = nullptr;

	Node *find(HTREEITEM h) const
	{
		if (!h || h == TVI_ROOT)
			return nullptr;
		auto it = nodes.find(reinterpret_cast<std::uintptr_t>(h));
		return it == nodes.end() ? nullptr : it->second;
	}
	int standardHeight() const
	{
		if (itemHeight > 0)
			return itemHeight;
		return skin && skin->itemHeight > 0 ? skin->itemHeight : 20;
	}
	int heightOf(const Node *n) const { return n->height > 0 ? n->height : standardHeight(); }
	static bool hasChildren(const Node *n) { return !n->children.empty() || n->childrenHint > 0; }
	static bool expanded(const Node *n) { return (n->state & TVIS_EXPANDED) != 0; }
	static int levelOf(const Node *n)
	{
		int level = 0;
		for (const Node *p = n->parent; p && p->parent; p = p->parent)
			++level;
		return level;
	}
	void layout() const
	{
		if (!rowsDirty)
			return;
		rows.clear();
		int y = 0;
		std::function<void(const Node &, int)> walk = [&](const Node &parent, int level) {
			for (const auto &child : parent.children) {
				rows.push_back(Row{child.get(), y, heightOf(child.get()), level});
				y += heightOf(child.get());
				if (expanded(child.get()))
					walk(*child, level + 1);
			}
		};
		walk(root, 0);
		rowsDirty = false;
	}
	int contentHeight() const
	{
		layout();
		return rows.empty() ? 0 : rows.back().top + rows.back().height;
	}
	const Row *rowOf(const Node *n) const
	{
		layout();
		for (const Row &row : rows)
			if (row.node == n)
				return &row;
		return nullptr;
	}
	bool isVisibleRow(const Node *n) const
	{
		for (const Node *p = n->parent; p && p->parent; p = p->parent)
			if (!expanded(p))
				return false;
		return true;
	}
	// The items below n, n included, depth first.
	static void collect(Node *n, std::vector<Node *> &out)
	{
		out.push_back(n);
		for (auto &child : n->children)
			collect(child.get(), out);
	}
	bool contains(const Node *ancestor, const Node *n) const
	{
		for (const Node *p = n; p; p = p->parent)
			if (p == ancestor)
				return true;
		return false;
	}
};

namespace uikit {

QFont TreeAccess::Font(const CSkinTreeCtrl &tree, bool selected)
{
	const auto &skin = tree.m_impl->skin;
	if (!skin)
		return SkinRegistry::defaultFont();
	return ControlFont(*skin, selected ? StatePressed : StateNormal, false);
}

CRect TreeAccess::ViewRect(const CSkinTreeCtrl &tree)
{
	CRect client;
	tree.GetClientRect(&client);
	const auto &impl = *tree.m_impl;
	if (impl.vBar && impl.vBar->IsWindowVisible())
		client.right -= impl.vBarWidth;
	if (impl.hBar && impl.hBar->IsWindowVisible())
		client.bottom -= DefaultScrollBarWidth;
	return client;
}

void TreeAccess::Paint(CSkinTreeCtrl &tree, QPainter &painter)
{
	auto &impl = *tree.m_impl;
	const CRect view = ViewRect(tree);
	painter.fillRect(QRect(view.left, view.top, view.Width(), view.Height()), ToQColor(tree.GetBkColor()));
	impl.layout();
	painter.setClipRect(QRect(view.left, view.top, view.Width(), view.Height()));
	impl.painter = &painter;
	// Rows may be deleted by a derived DrawItem: work from handles.
	std::vector<HTREEITEM> shown;
	for (const Row &row : impl.rows)
		if (row.top + row.height > impl.scrollY && row.top < impl.scrollY + view.Height())
			shown.push_back(row.node->handle);
	for (HTREEITEM h : shown) {
		if (!impl.find(h))
			continue;
		WithPainterDC(painter, tree.m_hWnd, [&](CDC *dc) { tree.DrawItem(dc, h); });
	}
	impl.painter = nullptr;
}

void TreeAccess::SetScrollBarImages(CSkinTreeCtrl &tree, bool vertical, const QImage background[StateCount],
	const QImage thumb[StateCount])
{
	CScrollBarEx *bar = vertical ? tree.GetVerScrollBar() : tree.GetHorScrollBar();
	if (bar)
		ScrollBarAccess::SetImages(*bar, background, thumb);
}

class TreeFace : public QWidget {
public:
	TreeFace(QWidget *parent, CSkinTreeCtrl *owner) : QWidget(parent), m_owner(owner) {}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		TreeAccess::Paint(*m_owner, painter);
	}

private:
	CSkinTreeCtrl *m_owner;
};

} // namespace uikit

namespace {

LRESULT ptrResult(HTREEITEM h) { return LRESULT(reinterpret_cast<std::uintptr_t>(h)); }
HTREEITEM itemOf(WPARAM or_lparam) { return reinterpret_cast<HTREEITEM>(std::uintptr_t(or_lparam)); }

void fillItem(const Node &n, TVITEMW &item)
{
	item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
	item.hItem = n.handle;
	item.state = n.state;
	item.stateMask = 0xFFFF;
	item.lParam = n.data;
}

} // namespace

CSkinTreeCtrl::CSkinTreeCtrl() : m_impl(std::make_unique<Impl>()) {}

CSkinTreeCtrl::~CSkinTreeCtrl()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSkinTreeCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
	if (!CWnd::Create(L"SysTreeView32", L"", dwStyle, rect, pParentWnd, nID))
		return FALSE;
	m_impl->vBar = std::make_unique<CScrollBarEx>();
	m_impl->hBar = std::make_unique<CScrollBarEx>();
	m_impl->vBar->Create(SBS_VERT, CRect(0, 0, m_impl->vBarWidth, 10), this, 0);
	m_impl->hBar->Create(SBS_HORZ, CRect(0, 0, 10, DefaultScrollBarWidth), this, 0);
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

BOOL CSkinTreeCtrl::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd)
{
	m_impl->skin = std::make_unique<uikit::SkinControl>(control);
	m_impl->rowsDirty = true;
	const QImage button = uikit::SkinRegistry::image(control.collapseImage);
	if (!button.isNull())
		m_impl->indent = std::max(16, button.width() + 8);
	const DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0) |
		TVS_HASBUTTONS | TVS_LINESATROOT | TVS_FULLROWSELECT | (control.showSelectionAlways ? TVS_SHOWSELALWAYS : 0);
	const QRect r = control.rect;
	return Create(style, CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), pParentWnd,
		UINT(control.id));
}

QWidget *CSkinTreeCtrl::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	return new orvane::win::WindowBridge<uikit::TreeFace>(this, parent, this);
}

LRESULT CSkinTreeCtrl::Notify(UINT code, NMHDR *header)
{
	if (!m_hWnd)
		return 0;
	return orvane::win::NotifyParent(*this, code, header);
}

// ---- items ----

HTREEITEM CSkinTreeCtrl::InsertItem(const TVINSERTSTRUCTW *in)
{
	if (!in)
		return nullptr;
	Impl &s = *m_impl;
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
	if (item.mask & TVIF_STATE)
		node->state = (item.state & item.stateMask & ~TVIS_SELECTED);
	if (item.mask & TVIF_CHILDREN)
		node->childrenHint = item.cChildren;
	node->parent = parent;
	node->handle = reinterpret_cast<HTREEITEM>(s.nextHandle++);
	Node *raw = node.get();
	auto &siblings = parent->children;
	auto at = siblings.end();
	if (in->hInsertAfter == TVI_FIRST) {
		at = siblings.begin();
	} else if (in->hInsertAfter == TVI_SORT) {
		at = std::find_if(siblings.begin(), siblings.end(), [&](const std::unique_ptr<Node> &n) {
			return QString::fromWCharArray(n->text.GetString()).compare(
					   QString::fromWCharArray(raw->text.GetString()), Qt::CaseInsensitive) > 0;
		});
	} else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST) {
		auto after = std::find_if(siblings.begin(), siblings.end(),
			[&](const std::unique_ptr<Node> &n) { return n->handle == in->hInsertAfter; });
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
	if (hItem == TVI_ROOT || hItem == nullptr)
		return DeleteAllItems();
	Node *node = s.find(hItem);
	if (!node)
		return FALSE;
	if (s.editNode && s.contains(node, s.editNode))
		EndEditLabelNow(TRUE);
	node = s.find(hItem);
	if (!node)
		return FALSE;
	// The selection leaves the subtree first, as the user would see it move.
	if (s.caret && s.contains(node, s.caret)) {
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
	node = s.find(hItem);
	if (!node)
		return TRUE;
	gone.clear();
	Impl::collect(node, gone);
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
	auto &siblings = node->parent->children;
	siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const auto &n) { return n.get() == node; }),
		siblings.end());
	s.rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

BOOL CSkinTreeCtrl::DeleteAllItems()
{
	Impl &s = *m_impl;
	EndEditLabelNow(TRUE);
	std::vector<Node *> all;
	for (auto &child : s.root.children)
		Impl::collect(child.get(), all);
	for (auto it = all.rbegin(); it != all.rend(); ++it) {
		NMTREEVIEWW info;
		fillItem(**it, info.itemOld);
		Notify(UINT(TVN_DELETEITEMW), &info.hdr);
	}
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
	if (pItem->mask & TVIF_PARAM)
		n->data = pItem->lParam;
	if (pItem->mask & TVIF_CHILDREN)
		n->childrenHint = pItem->cChildren;
	if (pItem->mask & TVIF_STATE) {
		// Selection and expansion go through their own paths, which keep the tree consistent.
		const UINT mask = pItem->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
		n->state = (n->state & ~mask) | (pItem->state & mask);
		if (pItem->stateMask & TVIS_EXPANDED)
			Expand(n->handle, (pItem->state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
		if ((pItem->stateMask & TVIS_SELECTED) && (pItem->state & TVIS_SELECTED))
			Select(n->handle, TVGN_CARET);
	}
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
	const Node *n = m_impl->find(hItem);
	return n ? DWORD_PTR(n->data) : 0;
}

BOOL CSkinTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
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

UINT CSkinTreeCtrl::GetCount() const { return UINT(m_impl->nodes.size()); }

HTREEITEM CSkinTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
	const Impl &s = *m_impl;
	auto handleOf = [](const Node *n) { return n ? n->handle : nullptr; };
	switch (nCode) {
	case TVGN_ROOT:
		return s.root.children.empty() ? nullptr : s.root.children.front()->handle;
	case TVGN_CARET:
		return handleOf(s.caret);
	case TVGN_DROPHILITE:
		return handleOf(s.dropHilite);
	case TVGN_FIRSTVISIBLE: {
		s.layout();
		for (const Row &row : s.rows)
			if (row.top + row.height > s.scrollY)
				return row.node->handle;
		return nullptr;
	}
	case TVGN_LASTVISIBLE:
		s.layout();
		return s.rows.empty() ? nullptr : s.rows.back().node->handle;
	default:
		break;
	}
	const Node *n = s.find(hItem);
	if (!n && hItem == TVI_ROOT && nCode == TVGN_CHILD)
		n = &s.root;
	if (!n)
		return nullptr;
	switch (nCode) {
	case TVGN_CHILD:
		return n->children.empty() ? nullptr : n->children.front()->handle;
	case TVGN_PARENT:
		return n->parent == &s.root ? nullptr : handleOf(n->parent);
	case TVGN_NEXT:
	case TVGN_PREVIOUS: {
		const auto &siblings = n->parent->children;
		for (size_t i = 0; i < siblings.size(); ++i) {
			if (siblings[i].get() != n)
				continue;
			if (nCode == TVGN_NEXT)
				return i + 1 < siblings.size() ? siblings[i + 1]->handle : nullptr;
			return i > 0 ? siblings[i - 1]->handle : nullptr;
		}
		return nullptr;
	}
	case TVGN_NEXTVISIBLE:
	case TVGN_PREVIOUSVISIBLE: {
		s.layout();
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

// ---- selection, expansion, geometry ----

BOOL CSkinTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	if (hItem && !n)
		return FALSE;
	if (nCode == TVGN_DROPHILITE) {
		if (s.dropHilite)
			s.dropHilite->state &= ~TVIS_DROPHILITED;
		s.dropHilite = n;
		if (n)
			n->state |= TVIS_DROPHILITED;
		Invalidate();
		return TRUE;
	}
	if (nCode == TVGN_FIRSTVISIBLE) {
		if (!n)
			return FALSE;
		EnsureVisible(hItem);
		if (const Row *row = s.rowOf(n))
			uikit::TreeAccess::ScrollTo(*this, row->top);
		return TRUE;
	}
	if (nCode != TVGN_CARET)
		return FALSE;
	return uikit::TreeAccess::SelectBy(*this, hItem, TVC_UNKNOWN);
}

BOOL CSkinTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	if (!n || !Impl::hasChildren(n))
		return FALSE;
	const bool open = Impl::expanded(n);
	bool wantOpen = open;
	switch (nCode & 0x3) {
	case TVE_EXPAND:
		wantOpen = true;
		break;
	case TVE_COLLAPSE:
		wantOpen = false;
		break;
	case TVE_TOGGLE:
		wantOpen = !open;
		break;
	default:
		return FALSE;
	}
	if (wantOpen == open)
		return FALSE;
	if (wantOpen) {
		n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
	} else {
		n->state &= ~TVIS_EXPANDED;
		if (s.editNode && s.editNode != n && s.contains(n, s.editNode))
			EndEditLabelNow(TRUE);
		// A selection hidden by the collapse moves to the collapsed item.
		if (s.caret && s.caret != n && s.contains(n, s.caret))
			uikit::TreeAccess::SelectBy(*this, n->handle, TVC_UNKNOWN);
	}
	s.rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

HTREEITEM CSkinTreeCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
	TVHITTESTINFO info;
	info.pt = pt;
	HTREEITEM h = HitTest(&info);
	if (pFlags)
		*pFlags = info.flags;
	return h;
}

HTREEITEM CSkinTreeCtrl::HitTest(TVHITTESTINFO *info) const
{
	if (!info)
		return nullptr;
	const Impl &s = *m_impl;
	info->hItem = nullptr;
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	if (info->pt.y < view.top) {
		info->flags = TVHT_ABOVE;
		return nullptr;
	}
	if (info->pt.y >= view.bottom) {
		info->flags = TVHT_BELOW;
		return nullptr;
	}
	if (info->pt.x < view.left) {
		info->flags = TVHT_TOLEFT;
		return nullptr;
	}
	if (info->pt.x >= view.right) {
		info->flags = TVHT_TORIGHT;
		return nullptr;
	}
	s.layout();
	const int y = info->pt.y + s.scrollY;
	for (const Row &row : s.rows) {
		if (y < row.top || y >= row.top + row.height)
			continue;
		info->hItem = row.node->handle;
		CRect label;
		GetItemRect(row.node->handle, &label, TRUE);
		const CRect button = uikit::TreeAccess::ButtonRect(*this, row.node->handle);
		if (!button.IsRectEmpty() && info->pt.x >= button.left && info->pt.x < button.right)
			info->flags = TVHT_ONITEMBUTTON;
		else if (info->pt.x < label.left)
			info->flags = TVHT_ONITEMINDENT;
		else if (info->pt.x < label.right)
			info->flags = TVHT_ONITEMLABEL;
		else
			info->flags = TVHT_ONITEMRIGHT;
		return info->hItem;
	}
	info->flags = TVHT_NOWHERE;
	return nullptr;
}

BOOL CSkinTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	if (!n)
		return FALSE;
	for (Node *p = n->parent; p && p != &s.root; p = p->parent) {
		if (!Impl::expanded(p)) {
			p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
			s.rowsDirty = true;
		}
	}
	uikit::TreeAccess::Relayout(*this);
	const Row *row = s.rowOf(n);
	if (!row)
		return FALSE;
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	if (row->top < s.scrollY)
		uikit::TreeAccess::ScrollTo(*this, row->top);
	else if (row->top + row->height > s.scrollY + view.Height())
		uikit::TreeAccess::ScrollTo(*this, row->top + row->height - view.Height());
	return TRUE;
}

BOOL CSkinTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
	const Impl &s = *m_impl;
	const Node *n = s.find(hItem);
	if (!n || !lpRect || !s.isVisibleRow(n))
		return FALSE;
	const Row *row = s.rowOf(n);
	if (!row)
		return FALSE;
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	const int top = row->top - s.scrollY + view.top;
	if (!bTextOnly) {
		*lpRect = CRect(view.left, top, view.right, top + row->height);
		return TRUE;
	}
	const int left = view.left - s.scrollX + uikit::TreeAccess::LabelLeft(*this, row->level);
	const QFontMetrics metrics(uikit::TreeAccess::Font(*this, n == s.caret));
	const int width = metrics.horizontalAdvance(QString::fromWCharArray(n->text.GetString())) + 6;
	*lpRect = CRect(left, top, left + width, top + row->height);
	return TRUE;
}

UINT CSkinTreeCtrl::GetVisibleCount() const
{
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	return UINT(std::max(0, view.Height() / std::max(1, m_impl->standardHeight())));
}

// ---- label editing ----

CEdit *CSkinTreeCtrl::EditLabel(HTREEITEM hItem)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	if (!n || !m_hWnd)
		return nullptr;
	EndEditLabelNow(FALSE);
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
	n = s.find(hItem);
	if (refused || !n || !m_hWnd)
		return nullptr;
	CRect label;
	GetItemRect(hItem, &label, TRUE);
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	label.right = std::clamp(std::max<int>(label.right, label.left + 80), int(label.left) + 1, int(view.right));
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
	std::unique_ptr<LabelEdit> edit = std::move(s.edit);
	Node *n = s.editNode;
	s.editNode = nullptr;
	CString text;
	edit->GetWindowText(text);
	// The editor may be inside its own handler: it goes later, from the message queue.
	edit->ShowWindow(SW_HIDE);
	s.retired.push_back(std::move(edit));
	PostMessage(WM_TREE_RETIRE_EDITS);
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
	if (accept && !bCancel && s.find(h))
		SetItemText(h, text);
	Invalidate();
	return TRUE;
}

CEdit *CSkinTreeCtrl::GetEditControl() const { return m_impl->edit.get(); }

// ---- look ----

BOOL CSkinTreeCtrl::SetItemHeight(SHORT cyHeight)
{
	m_impl->itemHeight = cyHeight > 0 ? cyHeight : -1;
	m_impl->rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

SHORT CSkinTreeCtrl::GetItemHeight() const { return SHORT(m_impl->standardHeight()); }

BOOL CSkinTreeCtrl::SetItemHeightEx(HTREEITEM hItem, UINT nHeight)
{
	Node *n = m_impl->find(hItem);
	if (!n)
		return FALSE;
	n->height = int(std::min<UINT>(nHeight, 0x7FFF));
	m_impl->rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

UINT CSkinTreeCtrl::GetItemHeightEx(HTREEITEM hItem) const
{
	const Node *n = m_impl->find(hItem);
	return n ? UINT(m_impl->heightOf(n)) : 0;
}

COLORREF CSkinTreeCtrl::SetBkColor(COLORREF clr)
{
	const COLORREF old = GetBkColor();
	m_impl->bkColor = clr;
	Invalidate();
	return old;
}

COLORREF CSkinTreeCtrl::GetBkColor() const { return m_impl->bkColor.value_or(RGB(255, 255, 255)); }

COLORREF CSkinTreeCtrl::SetTextColor(COLORREF clr)
{
	const COLORREF old = GetTextColor();
	m_impl->textColor = clr;
	Invalidate();
	return old;
}

COLORREF CSkinTreeCtrl::GetTextColor() const
{
	if (m_impl->textColor)
		return *m_impl->textColor;
	if (m_impl->skin)
		return uikit::ToColorRef(uikit::ControlTextColor(*m_impl->skin, uikit::StateNormal, false));
	return RGB(0, 0, 0);
}

UINT CSkinTreeCtrl::GetIndent() const { return UINT(m_impl->indent); }

BOOL CSkinTreeCtrl::SetIndent(UINT nIndent)
{
	m_impl->indent = int(std::min<UINT>(nIndent, 1000));
	Invalidate();
	return TRUE;
}

void CSkinTreeCtrl::SetRedraw(BOOL bRedraw)
{
	if (m_hWnd)
		SendMessage(WM_SETREDRAW, WPARAM(bRedraw));
}

CScrollBarEx *CSkinTreeCtrl::GetHorScrollBar() const { return m_impl->hBar.get(); }

CScrollBarEx *CSkinTreeCtrl::GetVerScrollBar() const { return m_impl->vBar.get(); }

void CSkinTreeCtrl::SetVerScrollBarWidth(int nWidth)
{
	m_impl->vBarWidth = std::clamp(nWidth, 1, 200);
	uikit::TreeAccess::Relayout(*this);
}

// ---- drawing ----

int CSkinTreeCtrl::DrawItem(CDC *, HTREEITEM hItem)
{
	Impl &s = *m_impl;
	QPainter *painter = s.painter;
	const Node *n = s.find(hItem);
	if (!painter || !n)
		return 0;
	CRect r, t;
	if (!GetItemRect(hItem, &r, FALSE) || !GetItemRect(hItem, &t, TRUE))
		return 0;
	const QRect row(r.left, r.top, r.Width(), r.Height());
	const bool fullRow = (GetStyle() & TVS_FULLROWSELECT) != 0;
	const QRect band = fullRow ? row : QRect(t.left, t.top, t.Width(), t.Height());
	const bool focused = GetFocus() == this || (s.edit && GetFocus() == s.edit.get());
	const bool selected = n == s.caret && (focused || (GetStyle() & TVS_SHOWSELALWAYS)) ;
	const bool dropTarget = n == s.dropHilite;
	const uikit::SkinControl *skin = s.skin.get();
	auto fillBand = [&](bool isImage, const QString &image, const QString &colorId, const QColor &fallback) {
		if (isImage) {
			uikit::DrawSkinImage(*painter, uikit::SkinRegistry::image(image), band, true, QPoint(band.width() / 2, 0));
			return;
		}
		painter->fillRect(band, uikit::SkinRegistry::color(colorId, fallback));
	};
	const QColor defaultSelection(0x33, 0x66, 0xCC);
	if (selected || dropTarget) {
		if (skin)
			fillBand(skin->selectedBackgroundIsImage, skin->selectedBackgroundImage, skin->selectedBackgroundColorId,
				defaultSelection);
		else
			painter->fillRect(band, defaultSelection);
	} else if (n == s.hot && skin && skin->highlightBackgroundEnabled) {
		fillBand(skin->highlightBackgroundIsImage, skin->highlightBackgroundImage, skin->highlightBackgroundColorId,
			QColor(0xE8, 0xF0, 0xFF));
	}
	if (skin && skin->itemLineEnabled) {
		painter->setPen(uikit::SkinRegistry::color(skin->itemLineColorId, QColor(0xC0, 0xC0, 0xC0)));
		painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
	}
	const CRect button = uikit::TreeAccess::ButtonRect(*this, hItem);
	if (!button.IsRectEmpty()) {
		const bool open = Impl::expanded(n);
		const QImage glyph =
			skin ? uikit::SkinRegistry::image(open ? skin->expandedImage : skin->collapseImage) : QImage();
		const QRect box(button.left, button.top, button.Width(), button.Height());
		if (!glyph.isNull()) {
			painter->drawImage(box.center() - QPoint(glyph.width() / 2, glyph.height() / 2), glyph);
		} else {
			const QRect square(box.center().x() - 4, box.center().y() - 4, 9, 9);
			painter->setPen(QColor(0x80, 0x80, 0x80));
			painter->setBrush(Qt::white);
			painter->drawRect(square.adjusted(0, 0, -1, -1));
			painter->setPen(Qt::black);
			painter->drawLine(square.left() + 2, square.center().y(), square.right() - 2, square.center().y());
			if (!open)
				painter->drawLine(square.center().x(), square.top() + 2, square.center().x(), square.bottom() - 2);
		}
	}
	QColor text = uikit::ToQColor(GetTextColor());
	if (selected || dropTarget) {
		if (skin)
			text = uikit::ControlTextColor(*skin, uikit::StatePressed, false);
		else
			text = Qt::white;
	} else if (n == s.hot && skin) {
		text = uikit::ControlTextColor(*skin, uikit::StateHighlight, false);
	}
	if (!IsWindowEnabled() && skin)
		text = uikit::ControlTextColor(*skin, uikit::StateDisabled, false);
	if (n == s.editNode)
		return 0;
	painter->setFont(uikit::TreeAccess::Font(*this, selected));
	painter->setPen(text);
	painter->drawText(QRect(t.left + 3, t.top, std::max(0, int(r.right - t.left - 3)), t.Height()),
		Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromWCharArray(n->text.GetString()));
	return 0;
}

// ---- the window procedure ----

LRESULT CSkinTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	Impl &s = *m_impl;
	const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
	switch (message) {
	case TVM_INSERTITEMW:
		return ptrResult(InsertItem(reinterpret_cast<const TVINSERTSTRUCTW *>(lParam)));
	case TVM_DELETEITEM:
		return DeleteItem(itemOf(lParam));
	case TVM_EXPAND:
		return Expand(itemOf(lParam), UINT(wParam));
	case TVM_GETITEMRECT: {
		auto *rect = reinterpret_cast<RECT *>(lParam);
		if (!rect)
			return FALSE;
		// The item comes in the rectangle's first bytes.
		HTREEITEM h = nullptr;
		std::memcpy(&h, rect, sizeof h);
		return GetItemRect(h, rect, BOOL(wParam));
	}
	case TVM_GETCOUNT:
		return GetCount();
	case TVM_GETINDENT:
		return GetIndent();
	case TVM_SETINDENT:
		return SetIndent(UINT(wParam));
	case TVM_GETNEXTITEM:
		return ptrResult(GetNextItem(itemOf(lParam), UINT(wParam)));
	case TVM_SELECTITEM:
		return Select(itemOf(lParam), UINT(wParam));
	case TVM_GETVISIBLECOUNT:
		return GetVisibleCount();
	case TVM_HITTEST:
		return ptrResult(HitTest(reinterpret_cast<TVHITTESTINFO *>(lParam)));
	case TVM_ENSUREVISIBLE:
		return EnsureVisible(itemOf(lParam));
	case TVM_ENDEDITLABELNOW:
		return EndEditLabelNow(BOOL(wParam));
	case TVM_SETITEMHEIGHT: {
		const SHORT old = GetItemHeight();
		SetItemHeight(SHORT(wParam));
		return old;
	}
	case TVM_GETITEMHEIGHT:
		return GetItemHeight();
	case TVM_SETBKCOLOR:
		return LRESULT(SetBkColor(COLORREF(lParam)));
	case TVM_GETBKCOLOR:
		return LRESULT(GetBkColor());
	case TVM_SETTEXTCOLOR:
		return LRESULT(SetTextColor(COLORREF(lParam)));
	case TVM_GETTEXTCOLOR:
		return LRESULT(GetTextColor());
	case TVM_GETITEMSTATE:
		return GetItemState(itemOf(wParam), UINT(lParam));
	case TVM_GETITEMW:
		return GetItem(reinterpret_cast<TVITEMW *>(lParam));
	case TVM_SETITEMW:
		return SetItem(reinterpret_cast<const TVITEMW *>(lParam));
	case TVM_EDITLABELW: {
		CEdit *edit = EditLabel(itemOf(lParam));
		return edit ? LRESULT(reinterpret_cast<std::uintptr_t>(edit->m_hWnd)) : 0;
	}
	case WM_SETREDRAW:
		s.redraw = wParam != 0;
		if (QWidget *face = orvane::win::WidgetOf(this))
			face->setUpdatesEnabled(s.redraw);
		if (s.redraw)
			Invalidate();
		return 0;
	case WM_TREE_RETIRE_EDITS:
		s.retired.clear();
		return 0;
	case WM_SIZE:
		uikit::TreeAccess::Relayout(*this);
		return CWnd::DefWindowProc(message, wParam, lParam);
	case WM_VSCROLL:
	case WM_HSCROLL:
		uikit::TreeAccess::OnScroll(*this, message == WM_VSCROLL, LOWORD(wParam), short(HIWORD(wParam)));
		return 0;
	case WM_MOUSEWHEEL:
		uikit::TreeAccess::ScrollTo(*this, s.scrollY - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * s.standardHeight() / WHEEL_DELTA);
		return 0;
	case WM_LBUTTONDOWN:
		uikit::TreeAccess::OnLeftDown(*this, pt);
		return 0;
	case WM_MOUSEMOVE:
		uikit::TreeAccess::OnMouseMove(*this, pt, (wParam & MK_LBUTTON) != 0);
		return 0;
	case WM_LBUTTONUP:
		uikit::TreeAccess::OnLeftUp(*this, pt);
		return 0;
	case WM_LBUTTONDBLCLK:
		uikit::TreeAccess::OnDoubleClick(*this, pt);
		return 0;
	case WM_RBUTTONDOWN:
		SetFocus();
		return 0;
	case WM_RBUTTONUP: {
		NMHDR header;
		Notify(UINT(NM_RCLICK), &header);
		return 0;
	}
	case WM_MOUSELEAVE:
		if (s.hot) {
			s.hot = nullptr;
			Invalidate();
		}
		return 0;
	case WM_TIMER:
		if (wParam == EditTimerId) {
			KillTimer(EditTimerId);
			if (s.caret && !s.edit && (GetStyle() & TVS_EDITLABELS))
				EditLabel(s.caret->handle);
			return 0;
		}
		return CWnd::DefWindowProc(message, wParam, lParam);
	case WM_KEYDOWN:
		uikit::TreeAccess::OnKeyDown(*this, UINT(wParam));
		return 0;
	case WM_SETFOCUS:
	case WM_KILLFOCUS:
		Invalidate();
		return CWnd::DefWindowProc(message, wParam, lParam);
	case WM_DESTROY:
		s.edit.reset();
		s.editNode = nullptr;
		s.retired.clear();
		return CWnd::DefWindowProc(message, wParam, lParam);
	default:
		return CWnd::DefWindowProc(message, wParam, lParam);
	}
}

// ---- the kit's own steps ----

namespace uikit {

int TreeAccess::LabelLeft(const CSkinTreeCtrl &tree, int level)
{
	const bool atRoot = (tree.GetStyle() & TVS_LINESATROOT) != 0;
	return tree.m_impl->indent * (level + (atRoot ? 1 : 0)) + 2;
}

CRect TreeAccess::ButtonRect(const CSkinTreeCtrl &tree, HTREEITEM hItem)
{
	const auto &s = *tree.m_impl;
	const Node *n = s.find(hItem);
	if (!n || !(tree.GetStyle() & TVS_HASBUTTONS) || !CSkinTreeCtrl::Impl::hasChildren(n))
		return CRect();
	const Row *row = s.rowOf(n);
	if (!row)
		return CRect();
	const bool atRoot = (tree.GetStyle() & TVS_LINESATROOT) != 0;
	if (row->level == 0 && !atRoot)
		return CRect();
	const CRect view = ViewRect(tree);
	const int labelLeft = view.left - s.scrollX + LabelLeft(tree, row->level);
	const int top = row->top - s.scrollY + view.top;
	return CRect(labelLeft - 2 - s.indent, top, labelLeft - 2, top + row->height);
}

void TreeAccess::Relayout(CSkinTreeCtrl &tree)
{
	auto &s = *tree.m_impl;
	if (!tree.m_hWnd || !s.vBar || !s.hBar)
		return;
	CRect client;
	tree.GetClientRect(&client);
	const int content = s.contentHeight();
	bool needV = content > client.Height();
	// The widest label decides the horizontal bar.
	int widest = 0;
	for (const Row &row : s.rows) {
		const QFontMetrics metrics(Font(tree, row.node == s.caret));
		widest = std::max(widest,
			LabelLeft(tree, row.level) + metrics.horizontalAdvance(QString::fromWCharArray(row.node->text.GetString())) + 8);
	}
	const bool fullRow = (tree.GetStyle() & TVS_FULLROWSELECT) != 0;
	bool needH = !fullRow && widest > client.Width() - (needV ? s.vBarWidth : 0);
	if (needH && !needV)
		needV = content > client.Height() - DefaultScrollBarWidth;
	const int viewW = std::max<int>(0, client.Width() - (needV ? s.vBarWidth : 0));
	const int viewH = std::max<int>(0, client.Height() - (needH ? DefaultScrollBarWidth : 0));
	s.vBar->MoveWindow(client.right - s.vBarWidth, 0, s.vBarWidth, viewH);
	s.vBar->ShowWindow(needV ? SW_SHOW : SW_HIDE);
	s.hBar->MoveWindow(0, client.bottom - DefaultScrollBarWidth, viewW, DefaultScrollBarWidth);
	s.hBar->ShowWindow(needH ? SW_SHOW : SW_HIDE);
	s.scrollY = std::clamp(s.scrollY, 0, std::max(0, content - viewH));
	s.scrollX = needH ? std::clamp(s.scrollX, 0, std::max(0, widest - viewW)) : 0;
	s.vBar->SetScrollRange(0, std::max(0, content - 1), FALSE);
	s.vBar->SetPageSize(viewH);
	s.vBar->SetScrollPos(s.scrollY);
	s.hBar->SetScrollRange(0, std::max(0, widest - 1), FALSE);
	s.hBar->SetPageSize(viewW);
	s.hBar->SetScrollPos(s.scrollX);
	tree.Invalidate();
}

void TreeAccess::ScrollTo(CSkinTreeCtrl &tree, int y)
{
	auto &s = *tree.m_impl;
	const CRect view = ViewRect(tree);
	s.scrollY = std::clamp(y, 0, std::max<int>(0, s.contentHeight() - view.Height()));
	if (s.vBar)
		s.vBar->SetScrollPos(s.scrollY);
	if (s.edit)
		tree.EndEditLabelNow(FALSE);
	tree.Invalidate();
}

void TreeAccess::OnScroll(CSkinTreeCtrl &tree, bool vertical, WORD code, int pos)
{
	auto &s = *tree.m_impl;
	const CRect view = ViewRect(tree);
	const int line = vertical ? s.standardHeight() : 16;
	const int page = vertical ? view.Height() : view.Width();
	int current = vertical ? s.scrollY : s.scrollX;
	switch (code) {
	case SB_LINEUP:
		current -= line;
		break;
	case SB_LINEDOWN:
		current += line;
		break;
	case SB_PAGEUP:
		current -= page;
		break;
	case SB_PAGEDOWN:
		current += page;
		break;
	case SB_THUMBTRACK:
	case SB_THUMBPOSITION:
		current = pos < 0 ? pos + 0x10000 : pos;
		break;
	case SB_TOP:
		current = 0;
		break;
	case SB_BOTTOM:
		current = 0x7FFFFFFF / 2;
		break;
	default:
		return;
	}
	if (vertical) {
		ScrollTo(tree, current);
	} else {
		CScrollBarEx *bar = s.hBar.get();
		int lo = 0, hi = 0;
		bar->GetScrollRange(&lo, &hi);
		s.scrollX = std::clamp(current, 0, std::max(0, hi + 1 - page));
		bar->SetScrollPos(s.scrollX);
		tree.Invalidate();
	}
}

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
	if (flags & TVHT_ONITEMBUTTON) {
		ToggleByUser(tree, h, TVE_TOGGLE);
		return;
	}
	const bool fullRow = (tree.GetStyle() & TVS_FULLROWSELECT) != 0;
	if (!fullRow && !(flags & TVHT_ONITEMLABEL))
		return;
	Node *n = s.find(h);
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
	if (std::abs(pt.x - s.pressPoint.x) <= DragThreshold && std::abs(pt.y - s.pressPoint.y) <= DragThreshold)
		return;
	Node *dragged = s.pressed;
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
