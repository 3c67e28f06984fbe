// The kit's tree: items and their handles, the tree-view messages, what it tells its parent for clicks, keys,
// expansion, dragging and label editing, item heights, scrolling, the owner-draw hook, and a skin tree drawn.
#include "support/EventWait.h"
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "support/WindowSnapshot.h"
#include "uikit/ScrollBarEx.h"
#include "uikit/SkinTreeCtrl.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "uikit/private/SkinRegistry.h"
#include "win/DC.h"
#include "win/Edit.h"
#include "win/Font.h"
#include "win/Pen.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A top-level window that records the tree's notifications and answers them as a test says.
class NotifySink : public CWnd {
public:
	// One entry per notification. The item fields are filled only for codes that carry an
	// NMTREEVIEWW, and the text only for label-edit codes; other codes record the code alone.
	struct Seen {
		int code = 0;
		HTREEITEM oldItem = nullptr;
		HTREEITEM newItem = nullptr;
		UINT action = 0;
		bool hasText = false;
		std::wstring text;
		POINT drag;
	};
	std::vector<Seen> seen;
	// Maps a notification code to the result the parent gives; codes not listed answer 0.
	std::map<int, LRESULT> answers;
	// Runs after the notification is recorded and before the answer is set, and may call back into
	// the tree, as the edit-restart tests do.
	std::function<void(const NMHDR &)> onNotify;

	BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT *pResult) override
	{
		const NMHDR &hdr = *reinterpret_cast<const NMHDR *>(lParam);
		Seen s;
		s.code = int(hdr.code);
		const int code = int(hdr.code);
		if (code == TVN_SELCHANGINGW || code == TVN_SELCHANGEDW || code == TVN_ITEMEXPANDINGW ||
		    code == TVN_ITEMEXPANDEDW || code == TVN_BEGINDRAGW || code == TVN_DELETEITEMW) {
			// These six codes carry an NMTREEVIEWW, so the cast reads the old and new items, the
			// action and the drag point.
			const auto &tv = reinterpret_cast<const NMTREEVIEWW &>(hdr);
			s.oldItem = tv.itemOld.hItem;
			s.newItem = tv.itemNew.hItem;
			s.action = tv.action;
			s.drag = tv.ptDrag;
		} else if (code == TVN_BEGINLABELEDITW || code == TVN_ENDLABELEDITW) {
			const auto &di = reinterpret_cast<const NMTVDISPINFOW &>(hdr);
			s.newItem = di.item.hItem;
			// A null pszText, seen on a cancelled edit, is kept apart from an empty name.
			s.hasText = di.item.pszText != nullptr;
			if (di.item.pszText)
				s.text = di.item.pszText;
		}
		seen.push_back(s);
		if (onNotify)
			onNotify(hdr);
		auto it = answers.find(code);
		*pResult = it == answers.end() ? 0 : it->second;
		// TRUE marks every notification as handled here.
		return TRUE;
	}
	std::vector<int> codes() const
	{
		std::vector<int> out;
		for (const Seen &s : seen)
			out.push_back(s.code);
		return out;
	}
};

// A tree that records the items the kit asks it to draw.
class DrawingTree : public CSkinTreeCtrl {
public:
	std::vector<HTREEITEM> drawn;
	int DrawItem(CDC *, HTREEITEM hItem) override
	{
		drawn.push_back(hItem);
		return 0;
	}
};

// A tree that draws its rows itself through the device context it is given, as the contacts tree does: lines
// along the row's top and bottom, the row filled white or in the selection colour, the label in black.
class PaintingTree : public CSkinTreeCtrl {
public:
	static constexpr COLORREF Line = RGB(0xBE, 0xBE, 0xBE);
	static constexpr COLORREF Selection = 0xFFFFE3;
	// Counts calls that came without a device context; the painting test expects none.
	int nullContexts = 0;
	int DrawItem(CDC *pDC, HTREEITEM hItem) override
	{
		if (!pDC) {
			++nullContexts;
			return 0;
		}
		CRect r;
		// The whole row in client coordinates: no indent, full width.
		GetItemRect(hItem, &r, FALSE);
		CPen pen(PS_SOLID, 1, Line);
		CPen *oldPen = pDC->SelectObject(&pen);
		pDC->MoveTo(r.left, r.top);
		pDC->LineTo(r.right, r.top);
		// Bottom is exclusive, so for a 32-pixel row starting at 0 the lower line is drawn at y
		// 31.
		pDC->MoveTo(r.left, r.bottom - 1);
		pDC->LineTo(r.right, r.bottom - 1);
		pDC->SelectObject(oldPen);
		const bool selected = GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED;
		// Fills between the two lines, from top + 1 with height - 2, so both lines stay visible.
		pDC->FillSolidRect(r.left, r.top + 1, r.Width(), r.Height() - 2, selected ? Selection : RGB(255, 255, 255));
		CFont font;
		font.CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
		CFont *oldFont = pDC->SelectObject(&font);
		// Transparent, so the row fill shows behind the label.
		pDC->SetBkMode(TRANSPARENT);
		pDC->SetTextColor(RGB(0, 0, 0));
		// The label starts 20 pixels in, the same column the ink count starts from.
		CRect text(r.left + 20, r.top, r.right, r.bottom);
		pDC->DrawText(GetItemText(hItem), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
		pDC->SelectObject(oldFont);
		return 0;
	}
};

// Packs a point into a mouse message's lParam; each coordinate is cut to 16 bits.
LPARAM at(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

// A 300x300 pop-up that records notifications, with a 200x200 child tree of 20-pixel rows that can
// edit labels and has buttons and lines.
class Tree : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(sink.CreateEx(0, nullptr, L"sink", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
		ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS |
		                            TVS_FULLROWSELECT | TVS_SHOWSELALWAYS,
		                        CRect(0, 0, 200, 200), &sink, 1111));
		tree.SetItemHeight(20);
	}
	void TearDown() override
	{
		tree.DestroyWindow();
		sink.DestroyWindow();
	}
	// label TRUE gives the centre of the text, FALSE the centre of the whole row.
	CPoint centreOf(HTREEITEM h, BOOL label = TRUE)
	{
		CRect r;
		EXPECT_TRUE(tree.GetItemRect(h, &r, label));
		return r.CenterPoint();
	}
	void leftClick(CPoint p)
	{
		tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(p.x, p.y));
		tree.SendMessage(WM_LBUTTONUP, 0, at(p.x, p.y));
	}
	// For TVI_ROOT the walk starts at the root item; otherwise at the parent's first child.
	std::vector<CString> childTexts(HTREEITEM parent)
	{
		std::vector<CString> out;
		for (HTREEITEM h = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent); h;
		     h = tree.GetNextSiblingItem(h))
			out.push_back(tree.GetItemText(h));
		return out;
	}

	NotifySink sink;
	CSkinTreeCtrl tree;
};

TEST_F(Tree, InsertPositionsGiveTheSiblingOrder)
{
	const HTREEITEM b = tree.InsertItem(L"b");
	tree.InsertItem(L"d");
	tree.InsertItem(L"a", TVI_ROOT, TVI_FIRST);
	tree.InsertItem(L"c", TVI_ROOT, b);
	tree.InsertItem(L"C2", TVI_ROOT, TVI_SORT); // sorted without regard to case: after "c", before "d"
	EXPECT_EQ(childTexts(TVI_ROOT), (std::vector<CString>{L"a", L"b", L"c", L"C2", L"d"}));

	const HTREEITEM kids = tree.InsertItem(L"kids");
	const HTREEITEM second = tree.InsertItem(L"second", kids);
	tree.InsertItem(L"first", kids, TVI_FIRST);
	EXPECT_EQ(childTexts(kids), (std::vector<CString>{L"first", L"second"}));
	EXPECT_EQ(tree.GetParentItem(second), kids);
	EXPECT_EQ(tree.GetParentItem(kids), nullptr);
	EXPECT_EQ(tree.GetPrevSiblingItem(second), tree.GetChildItem(kids));
	EXPECT_TRUE(tree.ItemHasChildren(kids));
	EXPECT_FALSE(tree.ItemHasChildren(second));
	// Five root items, then "kids" and its two children: 8.
	EXPECT_EQ(tree.GetCount(), 8u);
	// A parent that is not an item of this tree gives no item.
	EXPECT_EQ(tree.InsertItem(L"x", reinterpret_cast<HTREEITEM>(std::uintptr_t(987654))), nullptr);
}

TEST_F(Tree, AnswersTheTreeViewMessages)
{
	TVINSERTSTRUCTW in;
	in.hParent = TVI_ROOT;
	in.hInsertAfter = TVI_LAST;
	in.item.mask = TVIF_TEXT | TVIF_PARAM;
	wchar_t group[] = L"Group";
	in.item.pszText = group;
	in.item.lParam = 4242;
	// The handle comes back as an LRESULT and is turned into an HTREEITEM through uintptr_t.
	const auto parent = HTREEITEM(std::uintptr_t(tree.SendMessage(TVM_INSERTITEMW, 0, LPARAM(&in))));
	ASSERT_NE(parent, nullptr);
	in.hParent = parent;
	wchar_t child[] = L"Child";
	in.item.pszText = child;
	in.item.lParam = 7;
	const auto item = HTREEITEM(std::uintptr_t(tree.SendMessage(TVM_INSERTITEMW, 0, LPARAM(&in))));
	ASSERT_NE(item, nullptr);
	auto next = [&](UINT code, HTREEITEM h) {
		return HTREEITEM(std::uintptr_t(tree.SendMessage(TVM_GETNEXTITEM, code, LPARAM(h))));
	};
	EXPECT_EQ(next(TVGN_ROOT, nullptr), parent);
	EXPECT_EQ(next(TVGN_CHILD, parent), item);
	EXPECT_EQ(next(TVGN_PARENT, item), parent);
	EXPECT_EQ(next(TVGN_NEXT, parent), nullptr);
	EXPECT_EQ(tree.SendMessage(TVM_GETCOUNT), 2);

	TVITEMW get;
	wchar_t buffer[4];
	get.mask = TVIF_TEXT | TVIF_PARAM;
	get.hItem = item;
	get.pszText = buffer;
	get.cchTextMax = 4; // cut to fit, always terminated
	ASSERT_TRUE(tree.SendMessage(TVM_GETITEMW, 0, LPARAM(&get)));
	// Three characters plus the terminator fill the four-character buffer.
	EXPECT_EQ(std::wstring(buffer), L"Chi");
	EXPECT_EQ(get.lParam, 7);

	EXPECT_TRUE(tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(item)));
	EXPECT_EQ(next(TVGN_CARET, nullptr), item);
	EXPECT_EQ(tree.SendMessage(TVM_GETITEMSTATE, WPARAM(item), TVIS_SELECTED), LRESULT(TVIS_SELECTED));
	// The parent reads as expanded here without any Expand call.
	EXPECT_EQ(tree.SendMessage(TVM_GETITEMSTATE, WPARAM(parent), TVIS_EXPANDED), LRESULT(TVIS_EXPANDED));

	tree.SendMessage(TVM_SETITEMHEIGHT, 32);
	EXPECT_EQ(tree.SendMessage(TVM_GETITEMHEIGHT), 32);
	tree.SendMessage(TVM_SETBKCOLOR, 0, LPARAM(RGB(255, 255, 255)));
	EXPECT_EQ(COLORREF(tree.SendMessage(TVM_GETBKCOLOR)), RGB(255, 255, 255));

	RECT r;
	std::memcpy(static_cast<void *>(&r), &item, sizeof item); // the item goes in, as Win32 has it
	ASSERT_TRUE(tree.SendMessage(TVM_GETITEMRECT, FALSE, LPARAM(&r)));
	// The child is the second row of 32 pixels: 32 to 64.
	EXPECT_EQ(r.top, 32);
	EXPECT_EQ(r.bottom, 64);

	TVHITTESTINFO hit;
	hit.pt = {50, 40};
	// y 40 lies between 32 and 64, on the child's row.
	EXPECT_EQ(HTREEITEM(std::uintptr_t(tree.SendMessage(TVM_HITTEST, 0, LPARAM(&hit)))), item);

	EXPECT_TRUE(tree.SendMessage(TVM_DELETEITEM, 0, LPARAM(item)));
	EXPECT_EQ(tree.SendMessage(TVM_GETCOUNT), 1);
	// Deleting the child leaves the parent's lParam of 4242 in place.
	EXPECT_EQ(tree.GetItemData(parent), 4242u);
}

TEST_F(Tree, HandlesOfDeletedItemsNameNothingAndFitIn32Bits)
{
	const HTREEITEM group = tree.InsertItem(L"group");
	const HTREEITEM a = tree.InsertItem(L"a", group);
	const HTREEITEM b = tree.InsertItem(L"b", a);
	tree.SetItemData(b, 99);
	for (HTREEITEM h : {group, a, b})
		EXPECT_LE(reinterpret_cast<std::uintptr_t>(h), 0xFFFFFFFFu);
	sink.seen.clear();
	ASSERT_TRUE(tree.DeleteItem(a));
	// Children are told first.
	ASSERT_EQ(sink.codes(), (std::vector<int>{TVN_DELETEITEMW, TVN_DELETEITEMW}));
	EXPECT_EQ(sink.seen[0].oldItem, b);
	EXPECT_EQ(sink.seen[1].oldItem, a);
	// Every call on a deleted handle fails or gives an empty result.
	for (HTREEITEM stale : {a, b}) {
		EXPECT_FALSE(tree.DeleteItem(stale));
		EXPECT_FALSE(tree.SetItemData(stale, 1));
		EXPECT_EQ(tree.GetItemData(stale), 0u);
		EXPECT_EQ(tree.GetItemText(stale), CString());
		EXPECT_FALSE(tree.SelectItem(stale));
		EXPECT_FALSE(tree.Expand(stale, TVE_EXPAND));
		EXPECT_EQ(tree.GetParentItem(stale), nullptr);
		EXPECT_EQ(tree.InsertItem(L"x", stale), nullptr);
		EXPECT_EQ(tree.EditLabel(stale), nullptr);
		CRect r;
		EXPECT_FALSE(tree.GetItemRect(stale, &r, TRUE));
	}
	// A new item never takes an old handle.
	const HTREEITEM again = tree.InsertItem(L"again", group);
	EXPECT_NE(again, a);
	EXPECT_NE(again, b);
	EXPECT_TRUE(tree.DeleteAllItems());
	EXPECT_EQ(tree.GetCount(), 0u);
	EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(Tree, SelectionIsAnnouncedBeforeAndAfterAndCanBeRefused)
{
	const HTREEITEM one = tree.InsertItem(L"one");
	const HTREEITEM two = tree.InsertItem(L"two");
	const HTREEITEM three = tree.InsertItem(L"three");
	ASSERT_TRUE(tree.SelectItem(one));
	sink.seen.clear();
	ASSERT_TRUE(tree.SelectItem(two));
	ASSERT_EQ(sink.codes(), (std::vector<int>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
	EXPECT_EQ(sink.seen[1].oldItem, one);
	EXPECT_EQ(sink.seen[1].newItem, two);
	// A selection made by call, not by mouse or key, reports TVC_UNKNOWN.
	EXPECT_EQ(sink.seen[1].action, TVC_UNKNOWN);
	EXPECT_EQ(tree.GetItemState(one, TVIS_SELECTED), 0u);

	// Selecting the selected item again says nothing.
	sink.seen.clear();
	EXPECT_TRUE(tree.SelectItem(two));
	EXPECT_TRUE(sink.seen.empty());

	// Non-zero to TVN_SELCHANGINGW refuses the change.
	sink.answers[TVN_SELCHANGINGW] = 1;
	EXPECT_FALSE(tree.SelectItem(three));
	EXPECT_EQ(tree.GetSelectedItem(), two);
	sink.answers.clear();

	// Deleting the selection moves it to the next sibling, then to the previous one.
	ASSERT_TRUE(tree.DeleteItem(two));
	EXPECT_EQ(tree.GetSelectedItem(), three);
	ASSERT_TRUE(tree.DeleteItem(three));
	EXPECT_EQ(tree.GetSelectedItem(), one);
	// Selecting nullptr clears the selection.
	ASSERT_TRUE(tree.SelectItem(nullptr));
	EXPECT_EQ(tree.GetSelectedItem(), nullptr);
	EXPECT_EQ(tree.GetItemState(one, TVIS_SELECTED), 0u);
}

TEST_F(Tree, ExpandMessageIsSilentWhileTheUsersToggleIsAnnounced)
{
	const HTREEITEM group = tree.InsertItem(L"group");
	const HTREEITEM child = tree.InsertItem(L"child", group);
	const HTREEITEM empty = tree.InsertItem(L"empty");
	sink.seen.clear();
	// Expanding by call sends no notification, whether it succeeds or not.
	EXPECT_TRUE(tree.Expand(group, TVE_EXPAND));
	EXPECT_FALSE(tree.Expand(group, TVE_EXPAND)); // already open
	EXPECT_FALSE(tree.Expand(empty, TVE_EXPAND)); // nothing to open
	EXPECT_TRUE(sink.seen.empty());
	CRect r;
	EXPECT_TRUE(tree.GetItemRect(child, &r, FALSE));

	// Collapsing hides the child and moves a selection inside to the group.
	ASSERT_TRUE(tree.SelectItem(child));
	EXPECT_TRUE(tree.Expand(group, TVE_COLLAPSE));
	// A hidden child has no row rect.
	EXPECT_FALSE(tree.GetItemRect(child, &r, FALSE));
	EXPECT_EQ(tree.GetSelectedItem(), group);
	// The child is hidden, so the next visible row after group is "empty".
	EXPECT_EQ(tree.GetNextVisibleItem(group), empty);

	// The button: TVN_ITEMEXPANDING, then TVN_ITEMEXPANDED; refusing the first keeps the item closed.
	CRect label;
	ASSERT_TRUE(tree.GetItemRect(group, &label, TRUE));
	// 8 pixels left of the label is the button, as the hit test confirms.
	const CPoint button(label.left - 8, label.CenterPoint().y);
	UINT flags = 0;
	EXPECT_EQ(tree.HitTest(button, &flags), group);
	EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
	sink.answers[TVN_ITEMEXPANDINGW] = 1;
	sink.seen.clear();
	leftClick(button);
	EXPECT_EQ(tree.GetItemState(group, TVIS_EXPANDED), 0u);
	sink.answers.clear();
	sink.seen.clear();
	leftClick(button);
	EXPECT_EQ(tree.GetItemState(group, TVIS_EXPANDED), UINT(TVIS_EXPANDED));
	// The click notification comes after the toggle's two notifications.
	EXPECT_EQ(sink.codes(), (std::vector<int>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, NM_CLICK}));
	EXPECT_EQ(sink.seen[1].action, TVE_EXPAND);
	EXPECT_EQ(sink.seen[1].newItem, group);
}

TEST_F(Tree, MouseGivesTheNotificationsOfAWin32Tree)
{
	const HTREEITEM group = tree.InsertItem(L"group");
	const HTREEITEM child = tree.InsertItem(L"child", group);
	tree.Expand(group, TVE_EXPAND);

	struct Case {
		const char *what;
		std::vector<UINT> messages;
		std::vector<int> expected;
	};
	// The cases run in order on the same child, so the second one finds it already selected by the
	// first.
	const std::vector<Case> cases = {
	    {"left click on an unselected item",
	     {WM_LBUTTONDOWN, WM_LBUTTONUP},
	     {TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK}},
	    {"left click on the selected item", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {NM_CLICK}},
	    {"right click", {WM_RBUTTONDOWN, WM_RBUTTONUP}, {NM_RCLICK}},
	};
	for (const Case &c : cases) {
		sink.seen.clear();
		const CPoint p = centreOf(child);
		for (UINT m : c.messages)
			tree.SendMessage(m, m == WM_LBUTTONDOWN ? MK_LBUTTON : 0, at(p.x, p.y));
		EXPECT_EQ(sink.codes(), c.expected) << c.what;
	}
	EXPECT_EQ(tree.GetSelectedItem(), child);
	// Only the right click's NM_RCLICK is left from the last case.
	ASSERT_EQ(sink.seen.size(), 1u);

	// A double click tells NM_DBLCLK and toggles an item with children, unless the parent answers non-zero.
	sink.seen.clear();
	const CPoint g = centreOf(group);
	tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(g.x, g.y));
	// Collapsing takes the selection from the hidden child to the group on the way.
	EXPECT_EQ(sink.codes(),
	          (std::vector<int>{NM_DBLCLK, TVN_ITEMEXPANDINGW, TVN_SELCHANGINGW, TVN_SELCHANGEDW, TVN_ITEMEXPANDEDW}));
	EXPECT_EQ(tree.GetItemState(group, TVIS_EXPANDED), 0u);
	EXPECT_EQ(tree.GetSelectedItem(), group);
	// A non-zero answer to NM_DBLCLK stops the toggle: group was collapsed and stays so.
	sink.answers[NM_DBLCLK] = 1;
	tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(g.x, g.y));
	EXPECT_EQ(tree.GetItemState(group, TVIS_EXPANDED), 0u);
	sink.answers.clear();

	// A click below the last item hits nothing and changes no selection.
	sink.seen.clear();
	const HTREEITEM before = tree.GetSelectedItem();
	// Only group's row (0 to 20) shows while it is collapsed, so y 190 is below the last item but
	// still inside the 200-pixel tree.
	leftClick(CPoint(50, 190));
	EXPECT_EQ(sink.codes(), (std::vector<int>{NM_CLICK}));
	EXPECT_EQ(tree.GetSelectedItem(), before);
}

TEST_F(Tree, RealQtClicksReachTheTree)
{
	const HTREEITEM one = tree.InsertItem(L"one");
	const HTREEITEM two = tree.InsertItem(L"two");
	QWidget *face = orvane::win::WidgetOf(&tree);
	ASSERT_NE(face, nullptr);
	const CPoint p = centreOf(two);
	// A Qt mouse click on the widget, not a Win32 message.
	QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(p.x, p.y));
	EXPECT_EQ(tree.GetSelectedItem(), two);
	EXPECT_EQ(sink.codes(), (std::vector<int>{TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK}));
	// A click by mouse reports TVC_BYMOUSE, where SelectItem reports TVC_UNKNOWN.
	EXPECT_EQ(sink.seen[1].action, TVC_BYMOUSE);
	(void)one;
}

TEST_F(Tree, DraggingAnItemBeyondTheThresholdBeginsADrag)
{
	const HTREEITEM group = tree.InsertItem(L"group");
	const HTREEITEM child = tree.InsertItem(L"child", group);
	tree.Expand(group, TVE_EXPAND);
	const CPoint p = centreOf(child);
	tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(p.x, p.y));
	sink.seen.clear();
	tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(p.x + 2, p.y + 2)); // within the threshold: nothing
	EXPECT_TRUE(sink.seen.empty());
	// A move 20 pixels to the right passes the threshold.
	tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(p.x + 20, p.y + 2));
	ASSERT_EQ(sink.codes(), (std::vector<int>{TVN_BEGINDRAGW}));
	EXPECT_EQ(sink.seen[0].newItem, child);
	// ptDrag is the press point, not the point where the threshold was passed.
	EXPECT_EQ(sink.seen[0].drag.x, p.x);
	EXPECT_EQ(sink.seen[0].drag.y, p.y);
	// One drag per press.
	tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(p.x + 40, p.y + 2));
	EXPECT_EQ(sink.seen.size(), 1u);
	tree.SendMessage(WM_LBUTTONUP, 0, at(p.x + 40, p.y + 2));

	// TVS_DISABLEDRAGDROP: no drag.
	tree.ModifyStyle(0, TVS_DISABLEDRAGDROP);
	tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(p.x, p.y));
	sink.seen.clear();
	tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(p.x + 30, p.y));
	EXPECT_TRUE(sink.seen.empty());
}

TEST_F(Tree, HitTestTellsWhereOnTheRowThePointIs)
{
	const HTREEITEM group = tree.InsertItem(L"group");
	const HTREEITEM child = tree.InsertItem(L"child", group);
	tree.Expand(group, TVE_EXPAND);
	CRect label;
	ASSERT_TRUE(tree.GetItemRect(child, &label, TRUE));
	struct Case {
		CPoint pt;
		HTREEITEM item;
		UINT flags;
	};
	// Rows are group 0 to 20 and child 20 to 40. Right of the label gives ONITEMRIGHT and 1 pixel
	// left gives ONITEMINDENT. y 150 is inside the tree under the rows (NOWHERE), y 250 is past
	// its height of 200 (BELOW), and x -3 is TOLEFT.
	const Case cases[] = {
	    {CPoint(label.left + 2, label.top + 5), child, TVHT_ONITEMLABEL},
	    {CPoint(label.right + 5, label.top + 5), child, TVHT_ONITEMRIGHT},
	    {CPoint(label.left - 1, label.top + 5), child, TVHT_ONITEMINDENT},
	    {CPoint(10, 150), nullptr, TVHT_NOWHERE},
	    {CPoint(10, 250), nullptr, TVHT_BELOW},
	    {CPoint(-3, 10), nullptr, TVHT_TOLEFT},
	};
	for (const Case &c : cases) {
		UINT flags = 0;
		EXPECT_EQ(tree.HitTest(c.pt, &flags), c.item) << c.pt.x << "," << c.pt.y;
		EXPECT_EQ(flags, c.flags) << c.pt.x << "," << c.pt.y;
	}
}

TEST_F(Tree, ItemsMayHaveTheirOwnHeight)
{
	tree.SetItemHeight(32);
	const HTREEITEM group = tree.InsertItem(L"group");
	const HTREEITEM tall = tree.InsertItem(L"", group);
	const HTREEITEM plain = tree.InsertItem(L"plain", group);
	ASSERT_TRUE(tree.SetItemHeightEx(tall, 64));
	tree.Expand(group, TVE_EXPAND);
	// 32 for group, then 64 for tall from 32 to 96, then 32 for plain from 96 to 128.
	const std::pair<HTREEITEM, std::pair<int, int>> expected[] = {
	    {group, {0, 32}}, {tall, {32, 96}}, {plain, {96, 128}}};
	for (const auto &[item, span] : expected) {
		CRect r;
		ASSERT_TRUE(tree.GetItemRect(item, &r, FALSE));
		EXPECT_EQ(r.top, span.first);
		EXPECT_EQ(r.bottom, span.second);
		EXPECT_EQ(r.left, 0);
	}
	// y 90 falls in tall's 32 to 96; y 100 falls in plain's 96 to 128.
	EXPECT_EQ(tree.HitTest(CPoint(100, 90)), tall);
	EXPECT_EQ(tree.HitTest(CPoint(100, 100)), plain);
	EXPECT_EQ(tree.GetItemHeightEx(tall), 64u);
	// An item without its own height reports the tree's 32.
	EXPECT_EQ(tree.GetItemHeightEx(plain), 32u);
	// The child's label starts one indent further right than its group's.
	CRect g, c;
	tree.GetItemRect(group, &g, TRUE);
	tree.GetItemRect(plain, &c, TRUE);
	EXPECT_EQ(c.left - g.left, int(tree.GetIndent()));
}

TEST_F(Tree, LabelEditEndsWithTheTextTheParentAccepts)
{
	const HTREEITEM item = tree.InsertItem(L"old");
	// Sends TVN_BEGINLABELEDITW with the current text and opens an editor holding it.
	CEdit *edit = tree.EditLabel(item);
	ASSERT_NE(edit, nullptr);
	ASSERT_EQ(sink.codes(), (std::vector<int>{TVN_BEGINLABELEDITW}));
	EXPECT_EQ(sink.seen[0].text, L"old");
	EXPECT_EQ(edit->GetWindowTextString(), CString(L"old"));

	struct Case {
		const char *what;
		UINT key;
		LRESULT answer;
		bool hasText;
		CString label;
	};
	// Case 1 types "new" and accepts it. Case 2 types "other" with answer 0, so the label stays
	// "new". With Escape the text is null and the label again stays "new".
	const Case cases[] = {
	    {"Return, accepted", VK_RETURN, 1, true, L"new"},
	    {"Return, refused", VK_RETURN, 0, true, L"new"},
	    {"Escape", VK_ESCAPE, 1, false, L"new"},
	};
	// The first case reuses the editor opened above; later cases open a new one each.
	bool first = true;
	for (const Case &c : cases) {
		if (!first)
			edit = tree.EditLabel(item);
		first = false;
		ASSERT_NE(edit, nullptr) << c.what;
		edit->SetWindowText(c.answer ? L"new" : L"other");
		sink.answers[TVN_ENDLABELEDITW] = c.answer;
		sink.seen.clear();
		QWidget *box = orvane::win::WidgetOf(edit);
		ASSERT_NE(box, nullptr);
		QTest::keyClick(box, c.key == VK_RETURN ? Qt::Key_Return : Qt::Key_Escape);
		ASSERT_EQ(sink.codes(), (std::vector<int>{TVN_ENDLABELEDITW})) << c.what;
		EXPECT_EQ(sink.seen[0].hasText, c.hasText) << c.what;
		EXPECT_EQ(tree.GetItemText(item), c.label) << c.what;
		// Each end, accepted or not, leaves no editor.
		EXPECT_EQ(tree.GetEditControl(), nullptr) << c.what;
	}
	// A refused start gives no editor.
	sink.answers[TVN_BEGINLABELEDITW] = 1;
	// An edit refused at the start opens no editor.
	EXPECT_EQ(tree.EditLabel(item), nullptr);
	EXPECT_EQ(tree.GetEditControl(), nullptr);
}

TEST_F(Tree, EndOfAnEditMayStartTheNextOne)
{
	const HTREEITEM item = tree.InsertItem(L"");
	int restarts = 0;
	sink.onNotify = [&](const NMHDR &hdr) {
		const auto &di = reinterpret_cast<const NMTVDISPINFOW &>(hdr);
		// An empty name is refused and the edit starts again, as the contacts tree does.
		if (int(hdr.code) == TVN_ENDLABELEDITW && (!di.item.pszText || !*di.item.pszText) && restarts < 2) {
			// restarts < 2 bounds the loop to two restarts.
			++restarts;
			tree.EditLabel(di.item.hItem);
		}
	};
	ASSERT_NE(tree.EditLabel(item), nullptr);
	// Cancelled, so pszText is null and the edit restarts (1).
	tree.EndEditLabelNow(TRUE);
	ASSERT_NE(tree.GetEditControl(), nullptr);
	tree.GetEditControl()->SetWindowText(L"");
	// An empty name also restarts the edit (2).
	tree.EndEditLabelNow(FALSE);
	EXPECT_EQ(restarts, 2);
	ASSERT_NE(tree.GetEditControl(), nullptr);
	tree.GetEditControl()->SetWindowText(L"named");
	sink.answers[TVN_ENDLABELEDITW] = 1;
	// The third edit is accepted with "named", and no restart follows.
	tree.EndEditLabelNow(FALSE);
	EXPECT_EQ(tree.GetItemText(item), CString(L"named"));
	EXPECT_EQ(tree.GetEditControl(), nullptr);
	// Lets queued messages run before the next edit starts.
	PumpWaitingMessages();
	// Deleting an item while it is edited ends the edit.
	ASSERT_NE(tree.EditLabel(item), nullptr);
	EXPECT_TRUE(tree.DeleteItem(item));
	EXPECT_EQ(tree.GetEditControl(), nullptr);
}

TEST_F(Tree, AnEditRestartedOnAnItemThatGoesEndsWithIt)
{
	// The parent refuses every cancelled edit and starts it again, also while the item is being deleted.
	sink.onNotify = [&](const NMHDR &hdr) {
		const auto &di = reinterpret_cast<const NMTVDISPINFOW &>(hdr);
		// Unbounded: every cancelled edit restarts, including ones that end while items are being
		// deleted.
		if (int(hdr.code) == TVN_ENDLABELEDITW && !di.item.pszText)
			tree.EditLabel(di.item.hItem);
	};
	for (const bool all : {false, true}) {
		SCOPED_TRACE(all ? "DeleteAllItems" : "DeleteItem of its parent");
		const HTREEITEM parent = tree.InsertItem(L"group");
		const HTREEITEM item = tree.InsertItem(L"", parent);
		ASSERT_NE(tree.EditLabel(item), nullptr);
		EXPECT_TRUE(all ? tree.DeleteAllItems() : tree.DeleteItem(parent));
		// The deletion ends the edit, and the restart made inside it leaves no editor.
		EXPECT_EQ(tree.GetEditControl(), nullptr);
		// Nothing is left to end (an edit still open would point at the freed item).
		EXPECT_FALSE(tree.EndEditLabelNow(FALSE));
		PumpWaitingMessages();
	}
}

TEST_F(Tree, KeysMoveTheSelectionAndOpenGroups)
{
	const HTREEITEM group = tree.InsertItem(L"group");
	const HTREEITEM child = tree.InsertItem(L"child", group);
	const HTREEITEM last = tree.InsertItem(L"last");
	tree.SelectItem(group);
	struct Step {
		UINT key;
		HTREEITEM selected;
		UINT expanded;
	};
	// Applied in order, starting from group selected and collapsed.
	const Step steps[] = {
	    {VK_DOWN, last, 0}, // the child is hidden
	    {VK_UP, group, 0},
	    {VK_RIGHT, group, TVIS_EXPANDED}, // opens
	    {VK_RIGHT, child, TVIS_EXPANDED}, // into the children
	    {VK_LEFT, group, TVIS_EXPANDED},  // to the parent
	    {VK_LEFT, group, 0},              // closes
	    {VK_END, last, 0},
	    {VK_HOME, group, 0},
	};
	for (const Step &s : steps) {
		sink.seen.clear();
		tree.SendMessage(WM_KEYDOWN, s.key);
		EXPECT_EQ(tree.GetSelectedItem(), s.selected) << s.key;
		EXPECT_EQ(tree.GetItemState(group, TVIS_EXPANDED), s.expanded) << s.key;
		ASSERT_FALSE(sink.seen.empty());
		// Each key first sends TVN_KEYDOWN.
		EXPECT_EQ(sink.seen.front().code, TVN_KEYDOWN);
	}
	sink.seen.clear();
	tree.SendMessage(WM_KEYDOWN, VK_DOWN);
	// From group, Down sends TVN_KEYDOWN, TVN_SELCHANGINGW and TVN_SELCHANGEDW, the last with
	// TVC_BYKEYBOARD.
	ASSERT_EQ(sink.seen.size(), 3u);
	EXPECT_EQ(sink.seen[2].action, TVC_BYKEYBOARD);
}

TEST_F(Tree, ScrollsWhenTheItemsDoNotFit)
{
	// 30 rows of 20 pixels make 600, past the height of 200, so a vertical bar appears.
	std::vector<HTREEITEM> items;
	for (int i = 0; i < 30; ++i)
		items.push_back(tree.InsertItem(CString(std::to_wstring(i).c_str())));
	CScrollBarEx *bar = tree.GetVerScrollBar();
	ASSERT_NE(bar, nullptr);
	EXPECT_TRUE(bar->IsWindowVisible());
	EXPECT_FALSE(tree.GetHorScrollBar()->IsWindowVisible());
	EXPECT_EQ(tree.GetFirstVisibleItem(), items[0]);

	tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
	EXPECT_EQ(tree.GetFirstVisibleItem(), items[1]);
	// One line is one row: 20 pixels.
	EXPECT_EQ(bar->GetScrollPos(), 20);
	EXPECT_EQ(tree.HitTest(CPoint(10, 5)), items[1]);

	ASSERT_TRUE(tree.EnsureVisible(items[29]));
	CRect r;
	ASSERT_TRUE(tree.GetItemRect(items[29], &r, FALSE));
	// The last row is brought to the bottom edge: 600 - 200 = 400.
	EXPECT_EQ(r.bottom, 200);
	EXPECT_EQ(bar->GetScrollPos(), 30 * 20 - 200);

	tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA)));
	// One notch up moves 60 pixels, three rows: 340.
	EXPECT_EQ(bar->GetScrollPos(), 30 * 20 - 200 - 60);

	// The bar's own buttons scroll the tree.
	CRect barRect;
	bar->GetClientRect(&barRect);
	// 3 pixels above the bar's bottom is its down button, one line down: 340 + 20 = 360.
	bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, barRect.bottom - 3));
	bar->SendMessage(WM_LBUTTONUP, 0, at(5, barRect.bottom - 3));
	EXPECT_EQ(bar->GetScrollPos(), 30 * 20 - 200 - 40);

	// Deleting items shrinks the range back: the bar goes.
	for (int i = 5; i < 30; ++i)
		tree.DeleteItem(items[i]);
	// Five rows make 100 pixels, which fit, so the bar goes and the tree is back at the top.
	EXPECT_FALSE(bar->IsWindowVisible());
	EXPECT_EQ(tree.GetFirstVisibleItem(), items[0]);
}

TEST_F(Tree, OwnerDrawHookIsCalledForEveryVisibleItem)
{
	DrawingTree drawing;
	ASSERT_TRUE(drawing.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 100), &sink, 1112));
	drawing.SetItemHeight(32);
	const HTREEITEM group = drawing.InsertItem(L"group");
	const HTREEITEM closed = drawing.InsertItem(L"closed");
	drawing.InsertItem(L"hidden", closed);
	const HTREEITEM contact = drawing.InsertItem(L"", group);
	drawing.SetItemHeightEx(contact, 64);
	drawing.Expand(group, TVE_EXPAND);
	drawing.InsertItem(L"below the fold"); // starts at 128, past the height of 100
	drawing.drawn.clear();
	const QImage image = RenderWindowImage(drawing.m_hWnd);
	ASSERT_FALSE(image.isNull());
	// Each paint draws the rows in view, top down: not the hidden child, not the row below the fold.
	const std::vector<HTREEITEM> pass = {group, contact, closed};
	ASSERT_FALSE(drawing.drawn.empty());
	// Paints may repeat, so the count is a multiple of one pass.
	ASSERT_EQ(drawing.drawn.size() % pass.size(), 0u);
	for (size_t i = 0; i < drawing.drawn.size(); ++i)
		EXPECT_EQ(drawing.drawn[i], pass[i % pass.size()]) << i;
	// The hook drew nothing: the rows show only the background.
	EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::white));
	drawing.DestroyWindow();
}

TEST_F(Tree, OwnerDrawnRowsPaintThroughTheDeviceContext)
{
	PaintingTree drawing;
	ASSERT_TRUE(drawing.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_FULLROWSELECT | TVS_SHOWSELALWAYS,
	                           CRect(0, 0, 200, 100), &sink, 1112));
	drawing.SetItemHeight(32);
	std::vector<HTREEITEM> rows;
	for (const wchar_t *name : {L"Friends", L"Family", L"Work", L"Others", L"More"})
		rows.push_back(drawing.InsertItem(name));
	drawing.SelectItem(rows[1]);
	// Counts dark pixels inside a row, 2 pixels in from top and bottom and from the label column
	// onward.
	auto inkIn = [](const QImage &image, const CRect &r) {
		int ink = 0;
		for (int y = r.top + 2; y < r.bottom - 2; ++y)
			for (int x = r.left + 20; x < r.right; ++x)
				ink += image.pixelColor(x, y).lightness() < 100;
		return ink;
	};
	const QImage image = RenderWindowImage(drawing.m_hWnd);
	ASSERT_FALSE(image.isNull());
	EXPECT_EQ(drawing.nullContexts, 0);
	CRect first, second;
	ASSERT_TRUE(drawing.GetItemRect(rows[0], &first, FALSE));
	ASSERT_TRUE(drawing.GetItemRect(rows[1], &second, FALSE));
	// The row's top line, drawn by the hook.
	EXPECT_EQ(image.pixelColor(first.left + 5, first.top), QColor(0xBE, 0xBE, 0xBE));
	EXPECT_EQ(image.pixelColor(first.left + 5, first.top + 5), QColor(Qt::white));
	// 0xFFFFE3 is blue 0xFF, green 0xFF, red 0xE3.
	EXPECT_EQ(image.pixelColor(second.left + 5, second.top + 5), QColor(0xE3, 0xFF, 0xFF));
	// The lower line at bottom - 1, under the selection fill.
	EXPECT_EQ(image.pixelColor(second.left + 5, second.bottom - 1), QColor(0xBE, 0xBE, 0xBE));
	EXPECT_GT(inkIn(image, first), 10);
	EXPECT_GT(inkIn(image, second), 10);
	// The kit's own selection and label drawing stay out of rows the hook draws.
	EXPECT_EQ(image.pixelColor(second.right - 4, second.top + 5), QColor(0xE3, 0xFF, 0xFF));

	// Scrolled down, rows still land where the tree reports them.
	drawing.EnsureVisible(rows[4]);
	const QImage scrolled = RenderWindowImage(drawing.m_hWnd);
	CRect last;
	ASSERT_TRUE(drawing.GetItemRect(rows[4], &last, FALSE));
	// Row 4 started at 128, past the height of 100; after scrolling it lies inside the view.
	ASSERT_GT(last.top, 0);
	EXPECT_EQ(scrolled.pixelColor(last.left + 5, last.top), QColor(0xBE, 0xBE, 0xBE));
	EXPECT_GT(inkIn(scrolled, last), 10);
	drawing.DestroyWindow();
}

// Loads the fixture skin written into a temporary home, and releases it after each test.
class SkinTree : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"));
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
	}
	void TearDown() override { LibUIDK::ReleaseSkin(); }
	TempHome home;
};

// InitWindowID sets m_nID to the id given to the constructor; the test passes the setting window's
// id.
class SkinWindow : public CUIWnd {
public:
	explicit SkinWindow(UINT id) : m_id(id) {}
	void InitWindowID() override { m_nID = m_id; }

private:
	UINT m_id;
};

TEST_F(SkinTree, LayoutTreeIsTheKitsTreeDrawnWithTheSkinsColours)
{
	constexpr UINT IDW_FIX_SETTING = 2015, IDC_TREECTRL_PAGES = 2016;
	SkinWindow window(IDW_FIX_SETTING);
	ASSERT_TRUE(window.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	// The control the layout created under this id must be the kit's tree.
	auto *tree = dynamic_cast<CSkinTreeCtrl *>(window.GetDlgItem(IDC_TREECTRL_PAGES));
	ASSERT_NE(tree, nullptr);
	EXPECT_EQ(tree->GetItemHeight(), 20); // the layout's ItemHeight
	const HTREEITEM general = tree->InsertItem(L"General");
	const HTREEITEM devices = tree->InsertItem(L"Devices");
	const HTREEITEM codecs = tree->InsertItem(L"Codecs");
	tree->InsertItem(L"Audio", codecs);
	tree->InsertItem(L"Video", codecs);
	tree->Expand(codecs, TVE_EXPAND);
	tree->SelectItem(devices);
	(void)general;
	QWidget *face = orvane::win::WidgetOf(tree);
	ASSERT_NE(face, nullptr);
	const CPoint hot(40, 10);
	// A move with no button to (40, 10), on general's row (0 to 20), which makes that row hot.
	QMouseEvent move(QEvent::MouseMove, QPointF(hot.x, hot.y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
	QApplication::sendEvent(face, &move);

	const QImage image = RenderWindowImage(tree->m_hWnd);
	ASSERT_FALSE(image.isNull());
	// Selected row: IDR_COLOR_5 (#00E16941: red 0x41, green 0x69, blue 0xE1); the row under the mouse:
	// IDR_COLOR_4 (#00F0FBFF); other rows the white background.
	CRect r;
	tree->GetItemRect(devices, &r, FALSE);
	// 4 pixels from the right edge, clear of the label.
	EXPECT_EQ(image.pixelColor(r.right - 4, r.top + 2), QColor(0x41, 0x69, 0xE1));
	tree->GetItemRect(general, &r, FALSE);
	EXPECT_EQ(image.pixelColor(r.right - 4, r.top + 2), QColor(0xFF, 0xFB, 0xF0));
	tree->GetItemRect(tree->GetChildItem(codecs), &r, FALSE);
	EXPECT_EQ(image.pixelColor(r.right - 4, r.top + 2), QColor(Qt::white));
	// The expanded image sits in the button of "Codecs": its dark minus bar.
	const CRect button = [&] {
		CRect label;
		tree->GetItemRect(codecs, &label, TRUE);
		// The button area is one indent wide and ends 2 pixels left of the label.
		return CRect(label.left - 2 - int(tree->GetIndent()), label.top, label.left - 2, label.bottom);
	}();
	bool dark = false;
	for (int x = button.left; x < button.right; ++x)
		for (int y = button.CenterPoint().y - 2; y <= button.CenterPoint().y + 2; ++y)
			dark = dark || image.pixelColor(x, y).lightness() < 60;
	EXPECT_TRUE(dark);
	ASSERT_TRUE(SaveWindowPng(window.m_hWnd, SnapshotPath(ORVANE_BINARY_DIR, "uikit_tree_setting")));
}

} // namespace
