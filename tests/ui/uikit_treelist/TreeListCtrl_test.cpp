// The kit's tree-list as a history list uses it: created with a hidden header and a 21-pixel scroll bar, one
// column, rows inserted on top, rows drawn by the list (WM_TREELIST_DRAWITEM), mouse messages shown to it first
// (WM_TREELIST_MOUSE), the inner tree's notifications reaching its message map, and TVM_* passed on.
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "support/WindowSnapshot.h"
#include "uikit/ScrollBarEx.h"
#include "uikit/TreeListCtrl.h"
#include "uikit/UIKit.h"
#include "win/MessageMap.h"
#include "win/private/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

LPARAM at(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

class HistoryLikeList : public CTreeListCtrl {
public:
	struct Drawn {
		HTREEITEM item;
		CRect row;
		UINT state;
	};
	struct Relayed {
		UINT message;
		WORD keys;
		CPoint pt;
	};
	std::vector<Drawn> drawn;
	std::vector<Relayed> relayed;
	std::vector<std::pair<int, UINT_PTR>> notifications; // code, control id
	LRESULT drawAnswer = 1;
	LRESULT mouseAnswer = 0;

protected:
	afx_msg LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam)
	{
		const auto &info = *reinterpret_cast<const TREELISTDRAWITEM *>(lParam);
		EXPECT_EQ(reinterpret_cast<HTREEITEM>(std::uintptr_t(wParam)), info.hItem);
		drawn.push_back({info.hItem, CRect(info.rcItem), info.uItemState});
		return drawAnswer;
	}
	afx_msg LRESULT OnTreeMouse(WPARAM wParam, LPARAM lParam)
	{
		relayed.push_back({LOWORD(wParam), HIWORD(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))});
		return mouseAnswer;
	}
	afx_msg void OnRClick(NMHDR *hdr, LRESULT *result)
	{
		notifications.emplace_back(int(hdr->code), hdr->idFrom);
		*result = 0;
	}
	afx_msg void OnDblClk(NMHDR *hdr, LRESULT *result)
	{
		notifications.emplace_back(int(hdr->code), hdr->idFrom);
		*result = 0;
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HistoryLikeList, CTreeListCtrl)
	ON_MESSAGE(WM_TREELIST_DRAWITEM, OnDrawItem)
	ON_MESSAGE(WM_TREELIST_MOUSE, OnTreeMouse)
	ON_NOTIFY(NM_RCLICK, 1, OnRClick)
	ON_NOTIFY(NM_DBLCLK, 1, OnDblClk)
END_MESSAGE_MAP()

class TreeList : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 200), nullptr, 0));
		ASSERT_TRUE(list.Create(0x56001000, CRect(10, 10, 250, 150), &host, 1111, 0, 1, 21));
		ASSERT_EQ(list.InsertColumn(0, L"No", LVCFMT_LEFT, 200, -1), 0);
		tree = list.GetTreeCtrl();
		ASSERT_NE(tree, nullptr);
		tree->SetBkColor(0xFFFFFF);
		tree->SetItemHeight(28);
	}
	void TearDown() override
	{
		list.DestroyWindow();
		host.DestroyWindow();
	}
	// Newest on top, as the history adds its rows.
	HTREEITEM addOnTop(DWORD_PTR data)
	{
		const HTREEITEM h = list.InsertItem(L"", TVI_ROOT, TVI_FIRST);
		list.SetItemData(h, data);
		return h;
	}
	std::vector<DWORD_PTR> dataTopDown()
	{
		std::vector<DWORD_PTR> out;
		for (HTREEITEM h = list.GetNextItem(nullptr, TVGN_ROOT); h; h = list.GetNextItem(h, TVGN_NEXT))
			out.push_back(list.GetItemData(h));
		return out;
	}

	CWnd host;
	HistoryLikeList list;
	CSkinTreeCtrl *tree = nullptr;
};

TEST_F(TreeList, IsBuiltAsCreatedWithAHiddenHeader)
{
	EXPECT_EQ(tree->GetDlgCtrlID(), 1);
	EXPECT_EQ(tree->GetParent(), &list);
	EXPECT_EQ(list.GetHeaderHeight(), 0);
	CRect inner;
	tree->GetWindowRect(&inner);
	list.ScreenToClient(&inner);
	EXPECT_EQ(inner, CRect(0, 0, 240, 140)); // no header above it
	EXPECT_EQ(list.GetColumnCount(), 1);
	EXPECT_EQ(list.GetColumnWidth(0), 200);
	EXPECT_EQ(list.GetColumnText(0), CString(L"No"));
	EXPECT_EQ(tree->GetItemHeight(), 28);
	EXPECT_TRUE(tree->GetStyle() & TVS_FULLROWSELECT);
	ASSERT_NE(list.GetVerScrollBar(), nullptr);
	list.GetVerScrollBar()->SetTopButtonLength(19);
	list.GetVerScrollBar()->SetBottomButtonLength(19);
	for (int i = 0; i < 10; ++i)
		addOnTop(DWORD_PTR(i));
	ASSERT_TRUE(list.GetVerScrollBar()->IsWindowVisible());
	CRect bar;
	list.GetVerScrollBar()->GetWindowRect(&bar);
	EXPECT_EQ(bar.Width(), 21);
	EXPECT_EQ(list.GetVerScrollBar()->GetTopButtonLength(), 19);
}

TEST_F(TreeList, RowsInsertedFirstStandNewestOnTopAndDeleteThroughMessages)
{
	const HTREEITEM a = addOnTop(1);
	addOnTop(2);
	const HTREEITEM c = addOnTop(3);
	EXPECT_EQ(dataTopDown(), (std::vector<DWORD_PTR>{3, 2, 1}));
	// TVM_ messages to the list reach the inner tree.
	EXPECT_TRUE(list.SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(c)));
	EXPECT_EQ(list.GetSelectedItem(), c);
	EXPECT_EQ(list.GetItemState(c, TVIS_SELECTED), UINT(TVIS_SELECTED));
	EXPECT_TRUE(list.SendMessage(TVM_DELETEITEM, 0, LPARAM(a)));
	EXPECT_EQ(dataTopDown(), (std::vector<DWORD_PTR>{3, 2}));
	EXPECT_EQ(list.SendMessage(TVM_GETCOUNT), 2);
	// Deleting every row, taking the next before deleting this one, as the list does.
	for (HTREEITEM h = list.GetRootItem(); h;) {
		const HTREEITEM next = list.GetNextItem(h, TVGN_NEXT);
		EXPECT_TRUE(list.DeleteItem(h));
		h = next;
	}
	EXPECT_EQ(list.GetCount(), 0u);
	EXPECT_EQ(list.GetSelectedItem(), nullptr);
}

TEST_F(TreeList, EveryVisibleRowIsOfferedToTheListForDrawing)
{
	const HTREEITEM older = addOnTop(1);
	const HTREEITEM newer = addOnTop(2);
	list.SelectItem(older);
	list.drawn.clear();
	const QImage drawnByList = RenderWindowImage(tree->m_hWnd);
	ASSERT_FALSE(drawnByList.isNull());
	ASSERT_GE(list.drawn.size(), 2u);
	EXPECT_EQ(list.drawn[0].item, newer);
	EXPECT_EQ(list.drawn[0].row, CRect(0, 0, 240, 28));
	EXPECT_EQ(list.drawn[0].state & TVIS_SELECTED, 0u);
	EXPECT_EQ(list.drawn[1].item, older);
	EXPECT_EQ(list.drawn[1].row, CRect(0, 28, 240, 56));
	EXPECT_EQ(list.drawn[1].state & TVIS_SELECTED, UINT(TVIS_SELECTED));

	// Answering 1 leaves the row to the list: the kit adds nothing, not even the selection.
	EXPECT_EQ(drawnByList.pixelColor(100, 40), QColor(Qt::white));
	// Answering 0 lets the kit draw it: the label in the first column.
	auto inkIn = [](const QImage &image, int top, int bottom) {
		int ink = 0;
		for (int y = top; y < bottom; ++y)
			for (int x = 0; x < 200; ++x)
				ink += image.pixelColor(x, y).lightness() < 128;
		return ink;
	};
	tree->SetItemText(older, L"1001");
	EXPECT_EQ(inkIn(RenderWindowImage(tree->m_hWnd), 28, 56), 0);
	list.drawAnswer = 0;
	EXPECT_GT(inkIn(RenderWindowImage(tree->m_hWnd), 28, 56), 10);
}

TEST_F(TreeList, MouseMessagesAreShownToTheListFirst)
{
	const HTREEITEM row = addOnTop(1);
	CRect r;
	ASSERT_TRUE(tree->GetItemRect(row, &r, FALSE));
	const CPoint p = r.CenterPoint();
	tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(p.x, p.y));
	tree->SendMessage(WM_LBUTTONUP, 0, at(p.x, p.y));
	EXPECT_EQ(list.GetSelectedItem(), row);
	ASSERT_EQ(list.relayed.size(), 2u);
	EXPECT_EQ(list.relayed[0].message, WM_LBUTTONDOWN);
	EXPECT_EQ(list.relayed[0].keys, MK_LBUTTON);
	EXPECT_EQ(list.relayed[1].message, WM_LBUTTONUP);
	// The point in the list's client coordinates (the tree sits at its top-left here).
	EXPECT_EQ(list.relayed[0].pt, p);
	EXPECT_EQ(list.HitTest(list.relayed[0].pt), row);

	// The double click: relayed, then the tree tells NM_DBLCLK from control id 1.
	list.relayed.clear();
	tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(p.x, p.y));
	ASSERT_EQ(list.relayed.size(), 1u);
	EXPECT_EQ(list.relayed[0].message, WM_LBUTTONDBLCLK);
	ASSERT_EQ(list.notifications.size(), 1u);
	EXPECT_EQ(list.notifications[0], (std::pair<int, UINT_PTR>(NM_DBLCLK, 1)));

	// A non-zero answer keeps the message from the tree.
	list.mouseAnswer = 1;
	list.notifications.clear();
	tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(p.x, p.y));
	tree->SendMessage(WM_RBUTTONUP, 0, at(p.x, p.y));
	EXPECT_TRUE(list.notifications.empty());
	list.mouseAnswer = 0;
	tree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at(p.x, p.y));
	tree->SendMessage(WM_RBUTTONUP, 0, at(p.x, p.y));
	ASSERT_EQ(list.notifications.size(), 1u);
	EXPECT_EQ(list.notifications[0], (std::pair<int, UINT_PTR>(NM_RCLICK, 1)));
}

TEST_F(TreeList, EmptyListHitsNoRow)
{
	UINT flags = 0;
	EXPECT_EQ(list.HitTest(CPoint(50, 10), &flags), nullptr);
	EXPECT_EQ(flags, TVHT_NOWHERE);
	EXPECT_EQ(list.GetSelectedItem(), nullptr);
	EXPECT_FALSE(list.DeleteItem(reinterpret_cast<HTREEITEM>(std::uintptr_t(12345))));
	EXPECT_EQ(list.GetItemData(nullptr), 0u);
}

} // namespace
