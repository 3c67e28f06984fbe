// The kit's tree-list as a history list uses it: created with a hidden header and a 21-pixel scroll bar, one
// column, rows inserted on top, rows drawn by the list (WM_TREELIST_DRAWITEM), mouse messages shown to it first
// (WM_TREELIST_MOUSE), the inner tree's notifications reaching its message map, and TVM_* passed on.
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "support/WindowSnapshot.h"
#include "uikit/ScrollBarEx.h"
#include "uikit/TreeListCtrl.h"
#include "uikit/UIKit.h"
#include "uikit/private/SkinModel.h"
#include "win/Bitmap.h"
#include "win/DC.h"
#include "win/Font.h"
#include "win/MessageMap.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <memory>
#include <vector>

namespace {

// Splits a value written as 0xRRGGBB into its three bytes, so 0x102030 gives red 0x10, green 0x20,
// blue 0x30. This is not the byte order of a COLORREF.
QColor rgb(unsigned value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

// Packs client coordinates into a mouse message's LPARAM: x in the low word, y in the high word,
// each cut to 16 bits.
LPARAM at(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

// Records everything the tree-list hands to its owner: each row offered for drawing, each relayed
// mouse message, and the inner tree's notifications. Tests can then check their order and
// contents. drawAnswer and mouseAnswer are what the kit gets back.
class HistoryLikeList : public CTreeListCtrl {
public:
	// One draw request: the row's handle, its rectangle in the inner tree's client coordinates,
	// and its TVIS_* state bits.
	struct Drawn {
		HTREEITEM item;
		CRect row;
		UINT state;
	};
	// One relayed mouse message: the message id and key flags unpacked from wParam, and the point
	// from lParam.
	struct Relayed {
		UINT message;
		WORD keys;
		CPoint pt;
	};
	std::vector<Drawn> drawn;
	std::vector<Relayed> relayed;
	std::vector<std::pair<int, UINT_PTR>> notifications; // code, control id
	std::vector<LPARAM> deletedData;                     // item data of each TVN_DELETEITEM
	// Returned from WM_TREELIST_DRAWITEM. The drawing test shows that 1 leaves the row wholly to
	// the list and 0 makes the kit draw the label itself.
	LRESULT drawAnswer = 1;
	// Returned from WM_TREELIST_MOUSE. 0 lets the tree go on handling the message; a non-zero
	// value keeps it from the tree, so no click notification follows.
	LRESULT mouseAnswer = 0;

protected:
	// wParam and info.hItem both carry the row's handle. The check makes sure they agree on every
	// paint before the request is recorded.
	afx_msg LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam)
	{
		const auto &info = *reinterpret_cast<const TREELISTDRAWITEM *>(lParam);
		EXPECT_EQ(reinterpret_cast<HTREEITEM>(std::uintptr_t(wParam)), info.hItem);
		drawn.push_back({info.hItem, CRect(info.rcItem), info.uItemState});
		return drawAnswer;
	}
	afx_msg LRESULT OnTreeMouse(WPARAM wParam, LPARAM lParam)
	{
		// wParam packs the message in its low word and the key flags in its high word.
		// GET_X_LPARAM and GET_Y_LPARAM keep negative coordinates signed.
		relayed.push_back({LOWORD(wParam), HIWORD(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))});
		return mouseAnswer;
	}
	afx_msg void OnRClick(NMHDR *hdr, LRESULT *result)
	{
		// Right and double clicks share one log, so a test can tell them apart by code and sender.
		notifications.emplace_back(int(hdr->code), hdr->idFrom);
		*result = 0;
	}
	afx_msg void OnDeleteItem(NMHDR *hdr, LRESULT *result)
	{
		// For TVN_DELETEITEM the header is the start of an NMTREEVIEWW, whose itemOld.lParam is
		// the item data of the row being deleted.
		deletedData.push_back(reinterpret_cast<NMTREEVIEWW *>(hdr)->itemOld.lParam);
		*result = 0;
	}
	afx_msg void OnDblClk(NMHDR *hdr, LRESULT *result)
	{
		notifications.emplace_back(int(hdr->code), hdr->idFrom);
		*result = 0;
	}
	DECLARE_MESSAGE_MAP()
};

// The ON_NOTIFY entries name control id 1 because the inner tree is created with that id, as the
// first test checks. Notifications from any other id would not reach these handlers.
BEGIN_MESSAGE_MAP(HistoryLikeList, CTreeListCtrl)
	ON_MESSAGE(WM_TREELIST_DRAWITEM, OnDrawItem)
	ON_MESSAGE(WM_TREELIST_MOUSE, OnTreeMouse)
	ON_NOTIFY(NM_RCLICK, 1, OnRClick)
	ON_NOTIFY(NM_DBLCLK, 1, OnDblClk)
	ON_NOTIFY(TVN_DELETEITEMW, 1, OnDeleteItem)
END_MESSAGE_MAP()

class TreeList : public testing::Test {
protected:
	void SetUp() override
	{
		// The host popup owns the list. Its size only has to hold the list's rectangle.
		ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 200), nullptr, 0));
		// The list sits at (10,10)-(250,150), so its client area is 240 by 140. The arguments
		// after the id give the hidden header, the inner tree's id 1 and the 21-pixel bar the
		// tests check.
		ASSERT_TRUE(list.Create(0x56001000, CRect(10, 10, 250, 150), &host, 1111, 0, 1, 21));
		// A single 200-pixel column at index 0. The inkIn helper in the drawing test scans exactly
		// this width.
		ASSERT_EQ(list.InsertColumn(0, L"No", LVCFMT_LEFT, 200, -1), 0);
		tree = list.GetTreeCtrl();
		ASSERT_NE(tree, nullptr);
		// A white background makes an undrawn pixel compare equal to Qt::white. A height of 28
		// puts the rows at y 0-28, 28-56 and so on.
		tree->SetBkColor(0xFFFFFF);
		tree->SetItemHeight(28);
	}
	void TearDown() override
	{
		// The list goes first, while its parent window still exists.
		list.DestroyWindow();
		host.DestroyWindow();
	}
	// Newest on top, as the history adds its rows.
	HTREEITEM addOnTop(DWORD_PTR data)
	{
		// TVI_FIRST puts each new row above the others: adding data 1, 2, 3 reads 3, 2, 1 from the
		// top.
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
	// With a header height of 0, the tree fills the whole 240 by 140 client area.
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
	// Ten rows of 28 pixels need 280 pixels against a height of 140, so the vertical bar must be
	// visible.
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
	// The delete goes through the list's window, not the tree's, and still removes row a from the
	// tree.
	EXPECT_TRUE(list.SendMessage(TVM_DELETEITEM, 0, LPARAM(a)));
	EXPECT_EQ(dataTopDown(), (std::vector<DWORD_PTR>{3, 2}));
	EXPECT_EQ(list.SendMessage(TVM_GETCOUNT), 2);
	// Deleting every row, taking the next before deleting this one, as the list does.
	for (HTREEITEM h = list.GetRootItem(); h;) {
		// The next handle must be read first, because h names nothing once its row is deleted.
		const HTREEITEM next = list.GetNextItem(h, TVGN_NEXT);
		EXPECT_TRUE(list.DeleteItem(h));
		h = next;
	}
	EXPECT_EQ(list.GetCount(), 0u);
	// Deleting the selected row c along the way leaves no selection once the list is empty.
	EXPECT_EQ(list.GetSelectedItem(), nullptr);
}

TEST_F(TreeList, EveryVisibleRowIsOfferedToTheListForDrawing)
{
	const HTREEITEM older = addOnTop(1);
	const HTREEITEM newer = addOnTop(2);
	// Selecting the older, lower row gives the two draw requests different state bits to compare.
	list.SelectItem(older);
	// Inserting and selecting may already have painted, so only the render below is counted.
	list.drawn.clear();
	const QImage drawnByList = RenderWindowImage(tree->m_hWnd);
	ASSERT_FALSE(drawnByList.isNull());
	ASSERT_GE(list.drawn.size(), 2u);
	EXPECT_EQ(list.drawn[0].item, newer);
	// Two rows fill 56 of 140 pixels, so no bar is shown and each row spans the full 240-pixel
	// width.
	EXPECT_EQ(list.drawn[0].row, CRect(0, 0, 240, 28));
	EXPECT_EQ(list.drawn[0].state & TVIS_SELECTED, 0u);
	EXPECT_EQ(list.drawn[1].item, older);
	EXPECT_EQ(list.drawn[1].row, CRect(0, 28, 240, 56));
	EXPECT_EQ(list.drawn[1].state & TVIS_SELECTED, UINT(TVIS_SELECTED));

	// Answering 1 leaves the row to the list: the kit adds nothing, not even the selection.
	EXPECT_EQ(drawnByList.pixelColor(100, 40), QColor(Qt::white));
	// Answering 0 lets the kit draw it: the label in the first column.
	auto inkIn = [](const QImage &image, int top, int bottom) {
		// Counts dark pixels (lightness below 128) in the first column's 200 pixels over rows top
		// to bottom-1. Text shows up as ink; white shows up as zero.
		int ink = 0;
		for (int y = top; y < bottom; ++y)
			for (int x = 0; x < 200; ++x)
				ink += image.pixelColor(x, y).lightness() < 128;
		return ink;
	};
	// The label is set while drawAnswer is still 1, so the kit must still draw nothing in the
	// second row's band (y 28-56).
	tree->SetItemText(older, L"1001");
	EXPECT_EQ(inkIn(RenderWindowImage(tree->m_hWnd), 28, 56), 0);
	// With 0 the kit draws the label "1001" itself, which gives more than 10 dark pixels.
	list.drawAnswer = 0;
	EXPECT_GT(inkIn(RenderWindowImage(tree->m_hWnd), 28, 56), 10);
}

TEST_F(TreeList, MouseMessagesAreShownToTheListFirst)
{
	const HTREEITEM row = addOnTop(1);
	CRect r;
	// FALSE asks for the whole row's rectangle, not just the label's, so the centre point lies
	// inside the row.
	ASSERT_TRUE(tree->GetItemRect(row, &r, FALSE));
	const CPoint p = r.CenterPoint();
	// Messages are sent straight to the inner tree, as a real click would reach it, to show that
	// the list sees them before the tree acts.
	tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(p.x, p.y));
	tree->SendMessage(WM_LBUTTONUP, 0, at(p.x, p.y));
	EXPECT_EQ(list.GetSelectedItem(), row);
	// Exactly one relay per message: the down and the up.
	ASSERT_EQ(list.relayed.size(), 2u);
	EXPECT_EQ(list.relayed[0].message, WM_LBUTTONDOWN);
	EXPECT_EQ(list.relayed[0].keys, MK_LBUTTON);
	EXPECT_EQ(list.relayed[1].message, WM_LBUTTONUP);
	// The point in the list's client coordinates (the tree sits at its top-left here).
	EXPECT_EQ(list.relayed[0].pt, p);
	// The relayed point feeds back into the list's HitTest and finds the same row.
	EXPECT_EQ(list.HitTest(list.relayed[0].pt), row);

	// The double click: relayed, then the tree tells NM_DBLCLK from control id 1.
	list.relayed.clear();
	// One double click yields one relay and then, because the answer is 0, one NM_DBLCLK from
	// control id 1.
	tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(p.x, p.y));
	ASSERT_EQ(list.relayed.size(), 1u);
	EXPECT_EQ(list.relayed[0].message, WM_LBUTTONDBLCLK);
	ASSERT_EQ(list.notifications.size(), 1u);
	EXPECT_EQ(list.notifications[0], (std::pair<int, UINT_PTR>(NM_DBLCLK, 1)));

	// A non-zero answer keeps the message from the tree.
	list.mouseAnswer = 1;
	list.notifications.clear();
	// With mouseAnswer 1, neither this double click nor the right button-up reaches the tree, so
	// no notification is logged.
	tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(p.x, p.y));
	tree->SendMessage(WM_RBUTTONUP, 0, at(p.x, p.y));
	EXPECT_TRUE(list.notifications.empty());
	list.mouseAnswer = 0;
	// The down and up pair is sent again with 0 answered. The tree now reports exactly one
	// NM_RCLICK.
	tree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at(p.x, p.y));
	tree->SendMessage(WM_RBUTTONUP, 0, at(p.x, p.y));
	ASSERT_EQ(list.notifications.size(), 1u);
	EXPECT_EQ(list.notifications[0], (std::pair<int, UINT_PTR>(NM_RCLICK, 1)));
}

TEST_F(TreeList, EmptyListHitsNoRow)
{
	UINT flags = 0;
	// On an empty list any point misses. The flags come back as TVHT_NOWHERE, not left at 0.
	EXPECT_EQ(list.HitTest(CPoint(50, 10), &flags), nullptr);
	EXPECT_EQ(flags, TVHT_NOWHERE);
	EXPECT_EQ(list.GetSelectedItem(), nullptr);
	// An invented handle is refused instead of deleting anything, and the data of a null handle
	// reads as 0.
	EXPECT_FALSE(list.DeleteItem(reinterpret_cast<HTREEITEM>(std::uintptr_t(12345))));
	EXPECT_EQ(list.GetItemData(nullptr), 0u);
}

// A flat list: rows kept as handle and item data, the same messages and navigation as the tree's rows.
TEST_F(TreeList, AFlatListHasTheRowsOfATreeAtItsRoot)
{
	ASSERT_TRUE(tree->MakeFlatList());
	const LPARAM first[] = {10, 11, 12, 13, 14, 15, 16};
	// Inserts the seven data values as rows after TVI_LAST, in array order, and returns the handle
	// of the last one, the row holding 16.
	const HTREEITEM last = tree->InsertFlatItems(TVI_LAST, first, 7);
	ASSERT_NE(last, nullptr);
	const HTREEITEM top = addOnTop(1);
	// Inserted after a row, and one row at a time through the tree-view message.
	const LPARAM middle[] = {2, 3};
	// Inserted after top, which holds 1, so the order becomes 1, 2, 3, 10, and so on.
	ASSERT_NE(tree->InsertFlatItems(top, middle, 2), nullptr);
	TVINSERTSTRUCTW in;
	in.hParent = TVI_ROOT;
	in.hInsertAfter = last;
	in.item.mask = TVIF_PARAM;
	in.item.lParam = 99;
	ASSERT_NE(list.SendMessage(TVM_INSERTITEMW, 0, LPARAM(&in)), 0);
	EXPECT_EQ(dataTopDown(), (std::vector<DWORD_PTR>{1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 99}));
	EXPECT_EQ(list.GetCount(), 11u);
	EXPECT_FALSE(tree->MakeFlatList()) << "only an empty tree turns flat";
	in.hParent = top;
	// A flat list refuses a parent other than the root, so the message returns 0.
	EXPECT_EQ(list.SendMessage(TVM_INSERTITEMW, 0, LPARAM(&in)), 0) << "no children";
	// An insert-after handle that names no row makes InsertFlatItems return null.
	EXPECT_EQ(tree->InsertFlatItems(reinterpret_cast<HTREEITEM>(std::uintptr_t(4000)), first, 1), nullptr);

	// Navigation, geometry and hits by place.
	EXPECT_EQ(list.GetNextItem(nullptr, TVGN_ROOT), top);
	EXPECT_EQ(list.GetNextItem(top, TVGN_PREVIOUS), nullptr);
	// The row after 16 is 99, which is also the last visible row.
	EXPECT_EQ(list.GetNextItem(last, TVGN_NEXTVISIBLE), list.GetNextItem(nullptr, TVGN_LASTVISIBLE));
	EXPECT_EQ(list.GetItemData(list.GetNextItem(last, TVGN_PREVIOUSVISIBLE)), 15u);
	EXPECT_EQ(list.GetNextItem(top, TVGN_PARENT), nullptr);
	EXPECT_EQ(list.GetNextItem(top, TVGN_CHILD), nullptr);
	CRect r;
	// Eleven rows need 308 pixels against 140, so the bar is shown and rows end 21 pixels short:
	// 240 - 21.
	ASSERT_TRUE(tree->GetItemRect(list.GetNextItem(top, TVGN_NEXT), &r, FALSE));
	EXPECT_EQ(r, CRect(0, 28, 240 - 21, 56)) << "beside the shown scroll bar";
	EXPECT_EQ(list.GetItemData(list.HitTest(CPoint(100, 60))), 3u);
	EXPECT_EQ(list.GetItemData(list.HitTest(CPoint(100, 139))), 11u);
	EXPECT_TRUE(list.SetItemData(top, 5));
	EXPECT_EQ(list.GetItemData(top), 5u);

	// Only the visible rows are offered for drawing (each paint draws them once), also once scrolled on.
	auto drawnOnce = [&] {
		// A render may paint more than once. Each entry is kept until the first row repeats, so
		// one paint's rows remain.
		list.drawn.clear();
		RenderWindowImage(tree->m_hWnd);
		std::vector<HistoryLikeList::Drawn> once;
		for (const auto &d : list.drawn)
			if (once.empty() || d.item != once.front().item)
				once.push_back(d);
			else
				break;
		return once;
	};
	std::vector<HistoryLikeList::Drawn> drawn = drawnOnce();
	// 140 / 28 = 5 rows are visible, not all eleven.
	ASSERT_EQ(drawn.size(), 5u);
	EXPECT_EQ(drawn[0].item, top);
	EXPECT_EQ(drawn[4].row, CRect(0, 112, 240 - 21, 140));
	// Scrolling so that 16 (index 9) is in view puts it at the bottom. The top row becomes index
	// 5, which holds 12, and the hit test at y 1 now finds 12.
	ASSERT_TRUE(tree->EnsureVisible(last));
	EXPECT_EQ(list.GetItemData(list.GetNextItem(nullptr, TVGN_FIRSTVISIBLE)), 12u);
	EXPECT_EQ(list.GetItemData(list.HitTest(CPoint(100, 1))), 12u);
	drawn = drawnOnce();
	ASSERT_EQ(drawn.size(), 5u);
	EXPECT_EQ(drawn.back().item, last);
	EXPECT_EQ(drawn.back().row, CRect(0, 112, 240 - 21, 140));

	// The selection by the mouse and by the keys, and where it goes when its row is deleted.
	ASSERT_TRUE(tree->GetItemRect(last, &r, FALSE));
	// The mouse selects the scrolled-in row 16. VK_UP then moves the selection to 15 above it.
	tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(r.CenterPoint().x, r.CenterPoint().y));
	tree->SendMessage(WM_LBUTTONUP, 0, at(r.CenterPoint().x, r.CenterPoint().y));
	EXPECT_EQ(list.GetSelectedItem(), last);
	EXPECT_EQ(list.GetItemState(last, TVIS_SELECTED), UINT(TVIS_SELECTED));
	tree->SendMessage(WM_KEYDOWN, VK_UP);
	EXPECT_EQ(list.GetItemData(list.GetSelectedItem()), 15u);
	const HTREEITEM selected = list.GetSelectedItem();
	// When the selected row goes, the selection moves to the next row, 16, and exactly one
	// TVN_DELETEITEM carries data 15.
	EXPECT_TRUE(list.DeleteItem(selected));
	EXPECT_EQ(list.GetItemData(list.GetSelectedItem()), 16u) << "the next row";
	EXPECT_EQ(list.deletedData, std::vector<LPARAM>{15});
	EXPECT_FALSE(list.DeleteItem(selected)) << "a deleted row's handle names nothing";
	EXPECT_EQ(list.GetItemData(selected), 0u);
	// The last visible row here is 99. After it and then 16 are deleted, no next row is left, so
	// the selection falls back to 14.
	EXPECT_TRUE(list.DeleteItem(list.GetNextItem(nullptr, TVGN_LASTVISIBLE)));
	EXPECT_TRUE(list.DeleteItem(list.GetSelectedItem()));
	EXPECT_EQ(list.GetItemData(list.GetSelectedItem()), 14u) << "the previous row, with no next";
	// The row added on top (data 7) gets a handle numerically larger than the deleted one.
	EXPECT_LT(reinterpret_cast<std::uintptr_t>(selected), reinterpret_cast<std::uintptr_t>(addOnTop(7)))
	    << "handles are never reused";

	list.deletedData.clear();
	EXPECT_TRUE(list.DeleteAllItems());
	// At this point the rows read 7, 5, 2, 3, 10, 11, 12, 13, 14 from the top (row 1's data was
	// changed to 5). DeleteAllItems reports them from the bottom up.
	EXPECT_EQ(list.deletedData, (std::vector<LPARAM>{14, 13, 12, 11, 10, 3, 2, 5, 7}));
	EXPECT_EQ(list.GetCount(), 0u);
	EXPECT_EQ(list.GetSelectedItem(), nullptr);
	EXPECT_EQ(list.GetItemData(top), 0u);
}

// A call history drawn as the program draws it, row by row through the device context of WM_TREELIST_DRAWITEM:
// the call-type picture, the caption and the time text, over white or the selection colour. With a header,
// the time goes to the second column.
class CallHistoryList : public CTreeListCtrl {
public:
	// Both colours are COLORREFs (0x00BBGGRR): Selection has red 0xE3 with full green and blue.
	// TimeColour has more blue (0xAF) than red (0x98), which the time-ink test relies on.
	static constexpr COLORREF Selection = 0xFFFFE3;
	static constexpr COLORREF TimeColour = 0xAFA698;
	// One row's content. The row's item data holds a raw pointer to it, while calls owns it.
	struct Call {
		CString caption;
		CString time;
		HBITMAP picture = nullptr;
	};
	~CallHistoryList() override
	{
		for (const auto &call : calls)
			if (call->picture)
				DeleteObject(call->picture);
	}
	HTREEITEM add(const wchar_t *caption, const wchar_t *time, int type)
	{
		// (type - 1) & 3 picks the picture: types 1 and 2 give Calllog1 and Calllog2, 3 gives
		// Calllog4, 4 gives Calllog3, and type 0 wraps to index 3.
		const wchar_t *pictures[] = {L"Calllog1.bmp", L"Calllog2.bmp", L"Calllog4.bmp", L"Calllog3.bmp"};
		auto call = std::make_unique<Call>();
		call->caption = caption;
		call->time = time;
		call->picture = LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + pictures[(type - 1) & 3]);
		const HTREEITEM h = InsertItem(L"", TVI_ROOT, TVI_FIRST);
		// The pointer stays valid as long as the list object does, because calls is cleared only
		// when the list is destroyed.
		SetItemData(h, DWORD_PTR(call.get()));
		calls.push_back(std::move(call));
		return h;
	}
	// Counts draw requests that came without a device context. Those rows are answered 0 so the
	// kit draws them. The tests expect this count to stay 0.
	int nullContexts = 0;

protected:
	// Draws one call row itself and answers 1, so the kit adds nothing.
	afx_msg LRESULT OnDrawItem(WPARAM, LPARAM lParam)
	{
		const auto &info = *reinterpret_cast<const TREELISTDRAWITEM *>(lParam);
		CDC *dc = info.pDC;
		if (!dc) {
			++nullContexts;
			return 0;
		}
		const CRect row(info.rcItem);
		// The fill leaves the row's top and bottom pixel lines unpainted, which keeps a one-pixel
		// gap between rows. Selected rows get Selection, others white.
		dc->FillSolidRect(row.left, row.top + 1, row.Width(), row.Height() - 2,
		                  (info.uItemState & TVIS_SELECTED) ? Selection : RGB(255, 255, 255));
		const auto *call = reinterpret_cast<const Call *>(GetItemData(info.hItem));
		// A row without a Call gets only its background.
		if (!call)
			return 1;
		if (call->picture) {
			BITMAP size;
			// The picture is copied at its own size to the row's top-left, not scaled, through a
			// memory DC.
			GetObject(call->picture, sizeof size, &size);
			CDC memory;
			memory.CreateCompatibleDC(dc);
			CBitmap *old = memory.SelectObject(CBitmap::FromHandle(call->picture));
			dc->BitBlt(row.left, row.top, size.bmWidth, size.bmHeight, &memory, 0, 0, SRCCOPY);
			// The previous bitmap goes back into the memory DC before that DC is destroyed at the
			// end of the block.
			memory.SelectObject(old);
		}
		CFont font;
		// A negative height asks for a character height of 11 logical units.
		font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
		CFont *oldFont = dc->SelectObject(&font);
		dc->SetBkMode(TRANSPARENT);
		// With one column the texts may run to the row's right edge. With a header of two or more
		// columns they stop at the first column's width.
		const int first = GetColumnCount() > 1 ? GetColumnWidth(0) : row.right;
		dc->SetTextColor(RGB(0, 0, 0));
		// One column stacks two lines in the 28-pixel row: the caption at y+1 to 14 and the time
		// at 14 to 28, both from x 40, right of the picture.
		CRect caption(40, row.top + 1, first, row.top + 14);
		CRect time(40, row.top + 14, first, row.top + 28);
		// With columns, the caption takes the full row height in the first column, centred, and
		// the time moves to the second column, 6 pixels in.
		if (GetColumnCount() > 1) {
			caption.bottom = time.bottom;
			time = CRect(first + 6, row.top, row.right, row.bottom);
		}
		dc->DrawText(call->caption, &caption, DT_SINGLELINE | (GetColumnCount() > 1 ? DT_VCENTER : 0));
		dc->SetTextColor(TimeColour);
		dc->DrawText(call->time, &time, DT_SINGLELINE | DT_VCENTER);
		// The old font is restored before the CFont is destroyed at the end of the method.
		dc->SelectObject(oldFont);
		return 1;
	}
	DECLARE_MESSAGE_MAP()

private:
	std::vector<std::unique_ptr<Call>> calls;
};

BEGIN_MESSAGE_MAP(CallHistoryList, CTreeListCtrl)
	ON_MESSAGE(WM_TREELIST_DRAWITEM, OnDrawItem)
END_MESSAGE_MAP()

class SkinnedList : public testing::Test {
protected:
	void SetUp() override
	{
		// Writes the fixture skin into the temporary home. Loading must report SKIN_LOADED before
		// any file is fetched through GetSkinFolder.
		const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"));
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
		ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
	}
	void TearDown() override
	{
		host.DestroyWindow();
		// The skin is released after the host window that used it.
		LibUIDK::ReleaseSkin();
	}
	// The history's bar images, loaded as the history loads them; the handles go once given.
	void giveBarImages(CTreeListCtrl &list)
	{
		// Loads a background and a thumb image for each of the states N, H, S and D. A missing
		// file stops the test at the assert.
		std::array<HBITMAP, 4> bk{}, thumb{};
		const wchar_t *states[] = {L"N", L"H", L"S", L"D"};
		for (int i = 0; i < 4; ++i) {
			bk[size_t(i)] = LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + L"ScrollBar_" + states[i] + L".bmp");
			thumb[size_t(i)] =
			    LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + L"ScrollBarThumb_" + states[i] + L".bmp");
			ASSERT_NE(bk[size_t(i)], nullptr);
			ASSERT_NE(thumb[size_t(i)], nullptr);
		}
		list.SetVerScrollBarBkImages(bk[0], bk[1], bk[2], bk[3]);
		list.SetVerScrollBarThumbImages(thumb[0], thumb[1], thumb[2], thumb[3]);
		// The handles are deleted right after being handed over, so the list must keep its own
		// copies.
		for (HBITMAP h : bk)
			DeleteObject(h);
		for (HBITMAP h : thumb)
			DeleteObject(h);
		// 19-pixel end buttons, as in the first test.
		list.GetVerScrollBar()->SetTopButtonLength(19);
		list.GetVerScrollBar()->SetBottomButtonLength(19);
	}
	static int inkIn(const QImage &image, const CRect &r)
	{
		int ink = 0;
		for (int y = r.top; y < r.bottom; ++y)
			for (int x = r.left; x < r.right; ++x)
				ink += image.pixelColor(x, y).lightness() < 110;
		return ink;
	}

	TempHome home;
	CWnd host;
};

TEST_F(SkinnedList, RowsDrawnThroughTheDeviceContextReachThePixels)
{
	CallHistoryList list;
	// Header height 0 here, so rows start at the top of the tree.
	ASSERT_TRUE(list.Create(0x56001000, CRect(0, 0, 260, 200), &host, 1111, 0, 1, 21));
	list.InsertColumn(0, L"No", LVCFMT_LEFT, 200, -1);
	list.GetTreeCtrl()->SetBkColor(0xFFFFFF);
	list.GetTreeCtrl()->SetItemHeight(28);
	const HTREEITEM older = list.add(L"1001", L"2026-12-15 09:30:00 AM    00:01:05", 1);
	const HTREEITEM newer = list.add(L"Alice | 1002", L"2026-12-15 10:00:00 AM    00:00:00", 3);
	list.SelectItem(older);
	CSkinTreeCtrl *tree = list.GetTreeCtrl();
	const QImage image = RenderWindowImage(tree->m_hWnd);
	ASSERT_FALSE(image.isNull());
	// Every row must have been drawn through a real device context.
	EXPECT_EQ(list.nullContexts, 0);
	CRect top, below;
	ASSERT_TRUE(tree->GetItemRect(newer, &top, FALSE));
	ASSERT_TRUE(tree->GetItemRect(older, &below, FALSE));
	// The pictures, copied at each row's top-left: type 3 shows "Calllog4.bmp", type 1 "Calllog1.bmp".
	EXPECT_EQ(image.pixelColor(top.left + 7, top.top + 14), rgb(uikit_fixture::CallRgb[3]));
	EXPECT_EQ(image.pixelColor(below.left + 7, below.top + 14), rgb(uikit_fixture::CallRgb[0]));
	// Selection colour 0xFFFFE3 (red 0xE3) right of the texts, white in the other row.
	EXPECT_EQ(image.pixelColor(below.right - 3, below.top + 5), QColor(0xE3, 0xFF, 0xFF));
	EXPECT_EQ(image.pixelColor(top.right - 3, top.top + 5), QColor(Qt::white));
	// The caption in black in its box, the time text in its grey-blue below it.
	EXPECT_GT(inkIn(image, CRect(40, top.top + 1, 200, top.top + 14)), 10);
	int timeInk = 0;
	for (int y = top.top + 14; y < top.top + 28; ++y)
		for (int x = 40; x < top.right; ++x) {
			const QColor c = image.pixelColor(x, y);
			// Counts bluish, non-white pixels in the time band: blue above red by more than 10 and
			// lightness below 230, as TimeColour's anti-aliased text gives.
			timeInk += c.blue() > c.red() + 10 && c.lightness() < 230;
		}
	EXPECT_GT(timeInk, 10);
}

TEST_F(SkinnedList, ScrollBarDrawsTheImagesOfItsState)
{
	CScrollBarEx bar;
	// 21 by 150 with 19-pixel buttons leaves the track from y 19 to 131. Range 0 to 99 with a page
	// of 20 gives a thumb smaller than the track.
	ASSERT_TRUE(bar.Create(SBS_VERT | WS_VISIBLE, CRect(0, 0, 21, 150), &host, 5));
	bar.SetTopButtonLength(19);
	bar.SetBottomButtonLength(19);
	bar.SetScrollRange(0, 99);
	bar.SetPageSize(20);
	// Without images: the plain bar.
	QImage plain = RenderWindowImage(bar.m_hWnd);
	// Without images the track is drawn in a plain colour; y 109 lies in the track below the
	// thumb.
	EXPECT_EQ(plain.pixelColor(10, 19 + 90), QColor(0xE8, 0xEC, 0xF0));

	std::array<HBITMAP, 4> bk{}, thumb{};
	const wchar_t *states[] = {L"N", L"H", L"S", L"D"};
	for (int i = 0; i < 4; ++i) {
		bk[size_t(i)] = LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + L"ScrollBar_" + states[i] + L".bmp");
		thumb[size_t(i)] = LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + L"ScrollBarThumb_" + states[i] + L".bmp");
	}
	bar.SetBkImages(bk[0], bk[1], bk[2], bk[3]);
	bar.SetThumbImages(thumb[0], thumb[1], thumb[2], thumb[3]);
	// The bar keeps its own copies.
	for (HBITMAP h : bk)
		DeleteObject(h);
	for (HBITMAP h : thumb)
		DeleteObject(h);

	const CRect t = bar.GetThumbRect();
	ASSERT_FALSE(t.IsRectEmpty());
	// At position 0 the thumb starts right below the top button.
	ASSERT_EQ(t.top, 19);
	// Checks one pixel each in the top button, the bottom button (y 131-150), the track 20 pixels
	// below the thumb, and the thumb's centre, against the fixture's colours for the state.
	auto look = [&](int state) {
		const QImage image = RenderWindowImage(bar.m_hWnd);
		EXPECT_EQ(image.pixelColor(3, 3), rgb(uikit_fixture::StateRgb[state])) << state;   // top button
		EXPECT_EQ(image.pixelColor(3, 146), rgb(uikit_fixture::StateRgb[state])) << state; // bottom button
		EXPECT_EQ(image.pixelColor(10, t.bottom + 20), rgb(uikit_fixture::TrackRgb[state])) << state;
		EXPECT_EQ(image.pixelColor(10, t.CenterPoint().y), rgb(uikit_fixture::ThumbRgb[state])) << state;
	};
	look(uikit::StateNormal);
	// Hovering anywhere on the bar highlights all four parts. Pressing on the thumb switches them
	// to pressed.
	bar.SendMessage(WM_MOUSEMOVE, 0, at(10, 100));
	look(uikit::StateHighlight);
	bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(10, t.CenterPoint().y));
	look(uikit::StatePressed);
	bar.SendMessage(WM_LBUTTONUP, 0, at(10, t.CenterPoint().y));
	// Only the release and the leave together bring the normal images back.
	bar.SendMessage(WM_MOUSELEAVE);
	look(uikit::StateNormal);

	// The page holds the whole range: disabled, its own background, no thumb.
	bar.SetPageSize(100);
	// A page of 100 covers the whole range 0 to 99, so the bar draws its disabled images and no
	// thumb. The track centre at y 75 shows the disabled track.
	const QImage disabled = RenderWindowImage(bar.m_hWnd);
	EXPECT_EQ(disabled.pixelColor(3, 3), rgb(uikit_fixture::StateRgb[uikit::StateDisabled]));
	EXPECT_EQ(disabled.pixelColor(10, 75), rgb(uikit_fixture::TrackRgb[uikit::StateDisabled]));

	// A state without an image takes the normal one; no images at all bring the plain bar back.
	bar.SetPageSize(20);
	const HBITMAP normal = LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + L"ScrollBar_N.bmp");
	bar.SetBkImages(normal, nullptr, nullptr, nullptr);
	DeleteObject(normal);
	bar.SendMessage(WM_MOUSEMOVE, 0, at(10, 100));
	EXPECT_EQ(RenderWindowImage(bar.m_hWnd).pixelColor(3, 3), rgb(uikit_fixture::StateRgb[uikit::StateNormal]));
	bar.SetBkImages(nullptr, nullptr, nullptr, nullptr);
	bar.SetThumbImages(nullptr, nullptr, nullptr, nullptr);
	// With no images at all, the track shows the plain colour again.
	EXPECT_EQ(RenderWindowImage(bar.m_hWnd).pixelColor(10, t.bottom + 20), QColor(0xE8, 0xEC, 0xF0));
	bar.DestroyWindow();
}

TEST_F(SkinnedList, HorizontalBarStretchesItsImagesAlongItsLength)
{
	// The contacts tree's horizontal bar: the arrow buttons at the left and right ends.
	QImage background(60, 16, QImage::Format_RGB32);
	// 60 by 16: the first 19 columns red, the last 19 blue, green between, matching the 19-pixel
	// buttons set below.
	background.fill(Qt::green);
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 19; ++x) {
			background.setPixelColor(x, y, Qt::red);
			background.setPixelColor(59 - x, y, Qt::blue);
		}
	// Saved into the skin folder, then loaded back as a bitmap handle.
	const std::string path = home.path("Skins/Orvane/HScrollBar_N.bmp");
	ASSERT_TRUE(background.save(QString::fromStdString(path), "BMP"));
	const HBITMAP bk = LibUIDK::LoadBitmapFile(CString(path.c_str()));
	ASSERT_NE(bk, nullptr);
	CScrollBarEx bar;
	ASSERT_TRUE(bar.Create(SBS_HORZ | WS_VISIBLE, CRect(0, 0, 150, 16), &host, 6));
	EXPECT_FALSE(bar.IsVertical());
	bar.SetTopButtonLength(19);
	bar.SetBottomButtonLength(19);
	bar.SetScrollRange(0, 99);
	bar.SetPageSize(100); // no thumb in the way
	// The page covers the range, so the bar is drawn disabled. The image is given as both the
	// normal and the disabled background.
	bar.SetBkImages(bk, nullptr, nullptr, bk);
	DeleteObject(bk);
	const QImage image = RenderWindowImage(bar.m_hWnd);
	// The ends keep their size (0-18 red, 131-149 blue) while the green middle stretches over the
	// rest of the 150 pixels.
	EXPECT_EQ(image.pixelColor(3, 8), QColor(Qt::red));
	EXPECT_EQ(image.pixelColor(18, 8), QColor(Qt::red));
	EXPECT_EQ(image.pixelColor(75, 8), QColor(Qt::green));
	EXPECT_EQ(image.pixelColor(131, 8), QColor(Qt::blue));
	EXPECT_EQ(image.pixelColor(146, 8), QColor(Qt::blue));
	bar.DestroyWindow();
}

// A tree-list with a header of two columns, rows drawn by the list and the skin's scroll bar, saved for review.
TEST_F(SkinnedList, Snapshot)
{
	CallHistoryList list;
	// Header height 24 this time, so the header is drawn above the rows.
	ASSERT_TRUE(list.Create(0x56001000, CRect(0, 0, 320, 240), &host, 1111, 24, 1, 21));
	ASSERT_EQ(list.InsertColumn(0, L"Number", LVCFMT_LEFT, 150, -1), 0);
	ASSERT_EQ(list.InsertColumn(1, L"Time", LVCFMT_LEFT, -1, -1), 1);
	giveBarImages(list);
	list.GetTreeCtrl()->SetBkColor(0xFFFFFF);
	list.GetTreeCtrl()->SetItemHeight(28);
	const struct {
		const wchar_t *caption;
		const wchar_t *time;
		int type;
	} calls[] = {{L"1001", L"2026-12-14 08:02:11 AM    00:03:12", 1},
	             {L"Alice | 1002", L"2026-12-14 09:15:40 AM    00:00:48", 2},
	             {L"1003", L"2026-12-14 11:20:05 AM    00:00:00", 3},
	             {L"Bob | 1004", L"2026-12-14 02:45:19 PM    00:00:00", 4},
	             {L"1005", L"2026-12-15 08:30:00 AM    00:12:01", 1},
	             {L"Carol | 1006", L"2026-12-15 09:01:27 AM    00:05:33", 2},
	             {L"1007", L"2026-12-15 10:10:10 AM    00:00:00", 3},
	             {L"1008", L"2026-12-15 11:11:11 AM    00:01:00", 2},
	             {L"Dave | 1009", L"2026-12-15 12:00:00 PM    00:00:15", 1}};
	// Holds the first type-2 call in the array, "Alice | 1002". Since rows are added on top, it
	// ends up near the bottom.
	HTREEITEM second = nullptr;
	for (const auto &call : calls) {
		const HTREEITEM h = list.add(call.caption, call.time, call.type);
		if (call.type == 2 && !second)
			second = h;
	}
	list.SelectItem(second);
	CScrollBarEx *bar = list.GetVerScrollBar();
	// Nine rows of 28 pixels overflow the space below the header, so the bar must be shown.
	ASSERT_TRUE(bar->IsWindowVisible());
	const QImage image = RenderWindowImage(list.m_hWnd);
	ASSERT_FALSE(image.isNull());
	// The header shows both titles; the bar its skin images at the right edge.
	EXPECT_GT(inkIn(image, CRect(0, 0, 150, 24)), 5);
	EXPECT_GT(inkIn(image, CRect(150, 0, 299, 24)), 5);
	CRect barRect;
	bar->GetWindowRect(&barRect);
	list.ScreenToClient(&barRect);
	EXPECT_EQ(barRect.Width(), 21);
	// The bar's top button shows the skin's normal-state colour taken from the images given by
	// giveBarImages.
	EXPECT_EQ(image.pixelColor(barRect.left + 3, barRect.top + 3), rgb(uikit_fixture::StateRgb[0]));
	EXPECT_EQ(list.nullContexts, 0);
	// Renders the whole list, header included, to a PNG under the build directory.
	ASSERT_TRUE(SaveWindowPng(list.m_hWnd, SnapshotPath(ORVANE_BINARY_DIR, "uikit_treelist_history")));
}

} // namespace
