// The state behind a CSkinTreeCtrl, shared by the files that implement it (creation and the window procedure,
// items, view, label editing, the user's input).
#pragma once

#include "uikit/ScrollBarEx.h"
#include "uikit/SkinTreeCtrl.h"
#include "uikit/private/SkinModel.h"
#include "win/Edit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace uikit::tree {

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

// A row of a flat list: all the tree keeps of it.
struct FlatRow {
	std::uint32_t handle;
	LPARAM data;
};
constexpr std::uint32_t NoFlatRow = 0xFFFFFFFF;
constexpr size_t FlatNodesKept = 64; // materialised rows beyond which a paint drops those nothing holds

inline LRESULT ptrResult(HTREEITEM h) { return LRESULT(reinterpret_cast<std::uintptr_t>(h)); }
inline HTREEITEM itemOf(WPARAM or_lparam) { return reinterpret_cast<HTREEITEM>(std::uintptr_t(or_lparam)); }

inline void fillItem(const Node &n, TVITEMW &item)
{
	item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
	item.hItem = n.handle;
	item.state = n.state;
	item.stateMask = 0xFFFF;
	item.lParam = n.data;
}

} // namespace uikit::tree

struct CSkinTreeCtrl::Impl {
	using Node = uikit::tree::Node;
	using Row = uikit::tree::Row;
	using LabelEdit = uikit::tree::LabelEdit;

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
	int vBarWidth = uikit::tree::DefaultScrollBarWidth;
	// Rows of the expanded items, rebuilt when the structure or a height changed.
	mutable std::vector<Row> rows;
	mutable bool rowsDirty = true;
	// Where among its siblings the last TVGN_NEXT/TVGN_PREVIOUS found its item: a walk along the siblings then
	// costs one step per item instead of a search.
	mutable size_t siblingHint = 0;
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
	// A flat list keeps its rows in display order as FlatRow, root.children and rows stay empty; a row's Node is
	// made when something asks for it (drawing, selection, the mouse) and dropped by a paint once nothing holds it.
	bool flat = false;
	std::vector<uikit::tree::FlatRow> flatRows;
	std::vector<std::uint32_t> flatAt; // each handle's place in flatRows; NoFlatRow once deleted
	mutable std::map<std::uintptr_t, std::unique_ptr<Node>> flatNodes;
	mutable Row flatRow{}; // what rowOf answers for a flat row

	size_t flatIndex(HTREEITEM h) const
	{
		const auto key = reinterpret_cast<std::uintptr_t>(h);
		if (!h || key >= flatAt.size() || flatAt[key] == uikit::tree::NoFlatRow)
			return size_t(-1);
		return flatAt[key];
	}
	Node *flatNode(HTREEITEM h) const
	{
		const size_t at = flatIndex(h);
		if (at == size_t(-1))
			return nullptr;
		std::unique_ptr<Node> &slot = flatNodes[reinterpret_cast<std::uintptr_t>(h)];
		if (!slot) {
			slot = std::make_unique<Node>();
			slot->handle = h;
			slot->parent = const_cast<Node *>(&root);
			slot->data = flatRows[at].data;
		}
		return slot.get();
	}
	// Drops the materialised rows nothing refers to.
	void trimFlatNodes()
	{
		if (flatNodes.size() <= uikit::tree::FlatNodesKept)
			return;
		for (auto it = flatNodes.begin(); it != flatNodes.end();) {
			const Node *n = it->second.get();
			if (n == caret || n == dropHilite || n == hot || n == pressed || n == editNode)
				++it;
			else
				it = flatNodes.erase(it);
		}
	}
	// Positions from `from` on moved: their handles learn their new places.
	void renumberFlat(size_t from)
	{
		for (size_t i = from; i < flatRows.size(); ++i)
			flatAt[flatRows[i].handle] = std::uint32_t(i);
	}

	Node *find(HTREEITEM h) const
	{
		if (!h || h == TVI_ROOT)
			return nullptr;
		if (flat)
			return flatNode(h);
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
		if (flat)
			return int(flatRows.size()) * standardHeight();
		layout();
		return rows.empty() ? 0 : rows.back().top + rows.back().height;
	}
	const Row *rowOf(const Node *n) const
	{
		if (flat) {
			const size_t at = flatIndex(n->handle);
			if (at == size_t(-1))
				return nullptr;
			flatRow = Row{const_cast<Node *>(n), int(at) * standardHeight(), standardHeight(), 0};
			return &flatRow;
		}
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
