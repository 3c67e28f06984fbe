// Dragging a block of a private clipboard format into a window: the drop target's messages in their order,
// what they carry, the effect mapping, and the data source's run of the drag and its ownership of the block.
// Drags are simulated with the Qt drag events a window receives.
#include "uikit/OleDropTargetEx.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/MessageMap.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The same format number is used by itemSource to cache the block and by the handlers to ask for
// it, so data without it offers nothing here.
constexpr CLIPFORMAT PrivateFormat = 513;

// Records each drop-target message the registered window is sent, copying out what its
// COleDropInfo carried. It answers over, drop-ex and drop with values a test sets beforehand.
class DropWindow : public CWnd {
public:
	// One entry per message received. offersFormat and payload stay false and 0 when there is no
	// data object, or when the block is missing or shorter than 4 bytes.
	struct Seen {
		UINT message;
		bool offersFormat;
		DWORD keys;
		DROPEFFECT effect;
		DROPEFFECT list;
		CPoint point;
		std::uint32_t payload; // the 4-byte block, when readable
	};
	std::vector<Seen> seen;
	// Returned for WM_OLEDRAGOVER as the effect the window wants. Against a source that allows
	// copy only, this move ends as copy in the first test.
	LRESULT overAnswer = LRESULT(DROPEFFECT_MOVE);
	// With -1 the drop goes on to WM_OLEDROP. An effect returned here ends the drop at
	// WM_OLEDROPEX, as the last case of the answers test expects.
	LRESULT dropExAnswer = -1;
	// Non-zero takes the drop. With 0 the Qt drop event is left unaccepted ("drop refused").
	LRESULT dropAnswer = 1;

	// The ids alone, in arrival order, so a whole sequence can be compared at once.
	std::vector<UINT> messages() const
	{
		std::vector<UINT> out;
		for (const Seen &s : seen)
			out.push_back(s.message);
		return out;
	}

protected:
	// Shared by all six handlers. It snapshots the drop info into a Seen and returns answer
	// unchanged, so each handler's result is whatever the test chose.
	LRESULT record(UINT message, WPARAM wParam, LRESULT answer)
	{
		// wParam carries the address of the COleDropInfo, and everything needed is copied out
		// before returning.
		const auto &info = *reinterpret_cast<const COleDropInfo *>(wParam);
		Seen s{message, false, info.m_dwKeyState, info.m_dropEffect, info.m_dropEffectList, info.m_point, 0};
		if (info.m_pDataObject) {
			s.offersFormat = info.m_pDataObject->IsDataAvailable(PrivateFormat);
			if (HGLOBAL block = info.m_pDataObject->GetGlobalData(PrivateFormat)) {
				// The size check guards the 4-byte copy; a shorter block leaves payload at 0.
				if (GlobalSize(block) >= 4) {
					std::memcpy(&s.payload, GlobalLock(block), 4);
					GlobalUnlock(block);
				}
				if (message == WM_OLEDROP)
					GlobalFree(block); // the caller may free what it got; the rest goes with the data object
			}
		}
		seen.push_back(s);
		return answer;
	}
	afx_msg LRESULT OnEnter(WPARAM w, LPARAM) { return record(WM_OLEDRAGENTER, w, 0); }
	afx_msg LRESULT OnOver(WPARAM w, LPARAM) { return record(WM_OLEDRAGOVER, w, overAnswer); }
	afx_msg LRESULT OnDrop(WPARAM w, LPARAM) { return record(WM_OLEDROP, w, dropAnswer); }
	afx_msg LRESULT OnDropEx(WPARAM w, LPARAM) { return record(WM_OLEDROPEX, w, dropExAnswer); }
	afx_msg LRESULT OnLeave(WPARAM w, LPARAM) { return record(WM_OLEDRAGLEAVE, w, 0); }
	// In the tests this arrives between enter and over, carrying the move's point.
	afx_msg LRESULT OnScroll(WPARAM w, LPARAM) { return record(WM_OLEDRAGSCROLL, w, 0); }
	DECLARE_MESSAGE_MAP()
};

// Routes each of the six drop-target messages to the handler that records it under that same id.
BEGIN_MESSAGE_MAP(DropWindow, CWnd)
	ON_MESSAGE(WM_OLEDRAGENTER, OnEnter)
	ON_MESSAGE(WM_OLEDRAGOVER, OnOver)
	ON_MESSAGE(WM_OLEDROP, OnDrop)
	ON_MESSAGE(WM_OLEDROPEX, OnDropEx)
	ON_MESSAGE(WM_OLEDRAGLEAVE, OnLeave)
	ON_MESSAGE(WM_OLEDRAGSCROLL, OnScroll)
END_MESSAGE_MAP()

// A data source holding a 4-byte block under the private format, as a dragged tree item travels.
std::unique_ptr<COleDataSource> itemSource(std::uint32_t item, HGLOBAL *blockOut = nullptr)
{
	// A zero-filled block of exactly 4 bytes, holding item in host byte order. blockOut lets a
	// test watch the block's lifetime after the source takes it.
	HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
	std::memcpy(GlobalLock(block), &item, 4);
	GlobalUnlock(block);
	auto source = std::make_unique<COleDataSource>();
	// From here the source holds the block; the ownership test sees its size drop to 0 once the
	// source is destroyed.
	source->CacheGlobalData(PrivateFormat, block);
	if (blockOut)
		*blockOut = block;
	return source;
}

// The events of one drag over a widget: enter, a move, then a drop or a leave.
struct Drag {
	// The widget that stands for the window; every event of the drag goes to it.
	QWidget *widget;
	// Not owned: the caller keeps the QMimeData alive for the whole drag.
	QMimeData *data;
	// The actions the source permits, sent with every event; the window's answer is matched
	// against them.
	Qt::DropActions allowed;
	// Returns whether the widget accepted the enter.
	bool enter(QPoint at)
	{
		QDragEnterEvent e(at, allowed, data, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(widget, &e);
		return e.isAccepted();
	}
	// Returns acceptance and the action the widget settled on. Left button plus Shift arrives at
	// the window as MK_LBUTTON | MK_SHIFT.
	std::pair<bool, Qt::DropAction> move(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
	{
		QDragMoveEvent e(at, allowed, data, Qt::LeftButton, keys);
		QApplication::sendEvent(widget, &e);
		return {e.isAccepted(), e.dropAction()};
	}
	std::pair<bool, Qt::DropAction> drop(QPoint at)
	{
		// A drop has no button held, unlike enter and move.
		QDropEvent e(at, allowed, data, Qt::NoButton, Qt::NoModifier);
		QApplication::sendEvent(widget, &e);
		return {e.isAccepted(), e.dropAction()};
	}
	void leave()
	{
		// A leave carries no data and no position.
		QDragLeaveEvent e;
		QApplication::sendEvent(widget, &e);
	}
};

// A visible 200x150 pop-up with a drop target registered on it, and the Qt widget that receives
// the simulated events for it.
class DragDrop : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(window.CreateEx(0, nullptr, L"drop", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 150), nullptr, 0));
		ASSERT_TRUE(target.Register(&window));
		widget = orvane::win::WidgetOf(&window);
		ASSERT_NE(widget, nullptr);
	}
	void TearDown() override
	{
		// Clears any drag handler a test installed; those handlers capture the test's locals by
		// reference.
		SetDragDropHandlerForTesting({});
		// The target is revoked before its window goes.
		target.Revoke();
		window.DestroyWindow();
	}

	DropWindow window;
	COleDropTargetEx target;
	QWidget *widget = nullptr;
};

// Enter, a Shift move, then a drop, all with one 4-byte item under the private format and copy as
// the only allowed action. The checks cover what each message carried as well as their order.
TEST_F(DragDrop, DropSendsTheMessagesInOrderWithTheData)
{
	const auto source = itemSource(0x00C0FFEE);
	std::unique_ptr<QMimeData> data(source->CreateMimeData());
	Drag drag{widget, data.get(), Qt::CopyAction};
	EXPECT_TRUE(drag.enter(QPoint(10, 20)));
	// The window answers move; the source allows copy only: the move becomes the copy.
	const auto [overAccepted, overAction] = drag.move(QPoint(30, 40), Qt::ShiftModifier);
	EXPECT_TRUE(overAccepted);
	EXPECT_EQ(overAction, Qt::CopyAction);
	const auto [dropAccepted, dropAction] = drag.drop(QPoint(31, 41));
	EXPECT_TRUE(dropAccepted);
	EXPECT_EQ(dropAction, Qt::CopyAction);

	// A drop ends with drop-ex and drop, and never a leave.
	EXPECT_EQ(window.messages(),
	          (std::vector<UINT>{WM_OLEDRAGENTER, WM_OLEDRAGSCROLL, WM_OLEDRAGOVER, WM_OLEDROPEX, WM_OLEDROP}));
	ASSERT_EQ(window.seen.size(), 5u);
	// Pins the numeric values of the message ids themselves.
	EXPECT_EQ(WM_OLEDRAGENTER, WM_USER + 3001);
	EXPECT_EQ(WM_OLEDRAGSCROLL, WM_USER + 3006);
	// Index 2 is the over, after enter and scroll.
	const DropWindow::Seen &over = window.seen[2];
	EXPECT_TRUE(over.offersFormat);
	EXPECT_EQ(over.payload, 0x00C0FFEEu);
	EXPECT_EQ(over.point, CPoint(30, 40));
	// Qt's left button and Shift modifier, mapped to Win32 key-state flags.
	EXPECT_EQ(over.keys, DWORD(MK_LBUTTON | MK_SHIFT));
	// The scroll entry carries the same point as the move that caused it.
	EXPECT_EQ(window.seen[1].point, CPoint(30, 40));
	const DropWindow::Seen &dropEx = window.seen[3];
	EXPECT_EQ(dropEx.effect, DROPEFFECT_COPY);
	// The effect list holds only copy, the one action the source allowed.
	EXPECT_EQ(dropEx.list, DROPEFFECT_COPY);
	const DropWindow::Seen &dropped = window.seen[4];
	EXPECT_EQ(dropped.payload, 0x00C0FFEEu);
	EXPECT_EQ(dropped.effect, DROPEFFECT_COPY);
	// The drop reports its own position, not that of the last move.
	EXPECT_EQ(dropped.point, CPoint(31, 41));
}

// Each case sets the three answers and the allowed actions, runs enter, move and drop, then
// compares acceptance and the drop's messages.
TEST_F(DragDrop, AnswersDecideWhatTheDragShowsAndWhetherTheDropIsTaken)
{
	struct Case {
		const char *what;
		LRESULT over;
		LRESULT dropEx;
		LRESULT drop;
		Qt::DropActions allowed;
		bool overAccepted;
		bool dropAccepted;
		std::vector<UINT> dropMessages;
	};
	// "over says none" and "link not allowed" both leave the move unaccepted, and the drop then
	// becomes a leave. "drop refused" sends both drop messages but is not accepted. A drop-ex
	// answer other than -1 stops at WM_OLEDROPEX.
	const Case cases[] = {
	    {"over says none", LRESULT(DROPEFFECT_NONE), -1, 1, Qt::CopyAction, false, false, {WM_OLEDRAGLEAVE}},
	    {"link not allowed", LRESULT(DROPEFFECT_LINK), -1, 1, Qt::CopyAction, false, false, {WM_OLEDRAGLEAVE}},
	    {"move allowed",
	     LRESULT(DROPEFFECT_MOVE),
	     -1,
	     1,
	     Qt::CopyAction | Qt::MoveAction,
	     true,
	     true,
	     {WM_OLEDROPEX, WM_OLEDROP}},
	    {"drop refused", LRESULT(DROPEFFECT_COPY), -1, 0, Qt::CopyAction, true, false, {WM_OLEDROPEX, WM_OLEDROP}},
	    {"drop with the list takes it",
	     LRESULT(DROPEFFECT_COPY),
	     LRESULT(DROPEFFECT_COPY),
	     1,
	     Qt::CopyAction,
	     true,
	     true,
	     {WM_OLEDROPEX}},
	};
	for (const Case &c : cases) {
		window.seen.clear();
		window.overAnswer = c.over;
		window.dropExAnswer = c.dropEx;
		window.dropAnswer = c.drop;
		// A fresh source and data for each case, so no drag state carries over.
		const auto source = itemSource(7);
		std::unique_ptr<QMimeData> data(source->CreateMimeData());
		Drag drag{widget, data.get(), c.allowed};
		drag.enter(QPoint(5, 5));
		EXPECT_EQ(drag.move(QPoint(6, 6)).first, c.overAccepted) << c.what;
		// Cleared after the move so that only the drop's own messages are compared.
		window.seen.clear();
		EXPECT_EQ(drag.drop(QPoint(6, 6)).first, c.dropAccepted) << c.what;
		EXPECT_EQ(window.messages(), c.dropMessages) << c.what;
	}
}

TEST_F(DragDrop, LeavingTellsTheWindowAndOtherDataIsNotOffered)
{
	// Text only: nothing under the private format.
	QMimeData text;
	text.setText(QStringLiteral("not ours"));
	Drag drag{widget, &text, Qt::CopyAction};
	drag.enter(QPoint(1, 1));
	drag.move(QPoint(2, 2));
	drag.leave();
	// The window is still told of enter, scroll, over and leave for foreign data; refusing it is
	// the window's choice.
	EXPECT_EQ(window.messages(),
	          (std::vector<UINT>{WM_OLEDRAGENTER, WM_OLEDRAGSCROLL, WM_OLEDRAGOVER, WM_OLEDRAGLEAVE}));
	// No data under the format, so nothing was offered and the payload stays 0.
	EXPECT_FALSE(window.seen[2].offersFormat);
	EXPECT_EQ(window.seen[2].payload, 0u);

	// A revoked target hears nothing more.
	target.Revoke();
	// Cleared after the revoke so that anything sent later would show.
	window.seen.clear();
	drag.enter(QPoint(1, 1));
	EXPECT_TRUE(window.seen.empty());
}

TEST_F(DragDrop, DataSourceRunsTheDragAndOwnsItsBlock)
{
	HGLOBAL block = nullptr;
	auto source = itemSource(0x1234, &block);
	DROPEFFECT seenAllowed = 0;
	// Stands in for the drag loop: DoDragDrop calls this with the source and its allowed effects,
	// and returns what the handler returns.
	SetDragDropHandlerForTesting([&](const COleDataSource &dragged, DROPEFFECT allowed) {
		seenAllowed = allowed;
		// The drop target runs inside the drag.
		std::unique_ptr<QMimeData> data(dragged.CreateMimeData());
		Drag drag{widget, data.get(), Qt::CopyAction};
		drag.enter(QPoint(3, 3));
		drag.move(QPoint(4, 4));
		// Copy when the widget took the drop, none otherwise.
		return drag.drop(QPoint(4, 4)).first ? DROPEFFECT_COPY : DROPEFFECT_NONE;
	});
	EXPECT_EQ(source->DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
	EXPECT_EQ(seenAllowed, DROPEFFECT_COPY);
	// The drop reached the window last, after enter, scroll, over and drop-ex.
	ASSERT_EQ(window.messages().back(), WM_OLEDROP);
	EXPECT_EQ(window.seen.back().payload, 0x1234u);
	// The block lives as long as the source.
	EXPECT_EQ(GlobalSize(block), 4u);
	source.reset();
	EXPECT_EQ(GlobalSize(block), 0u);
}

TEST_F(DragDrop, DestroyedWindowEndsTheDragQuietly)
{
	const auto source = itemSource(1);
	std::unique_ptr<QMimeData> data(source->CreateMimeData());
	// A second window with its own target, destroyed in the middle of a drag over it.
	auto other = std::make_unique<DropWindow>();
	// A second 50x50 pop-up, apart from the fixture's window.
	ASSERT_TRUE(other->CreateEx(0, nullptr, L"other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
	COleDropTargetEx otherTarget;
	ASSERT_TRUE(otherTarget.Register(other.get()));
	QWidget *face = orvane::win::WidgetOf(other.get());
	Drag drag{face, data.get(), Qt::CopyAction};
	drag.enter(QPoint(1, 1));
	// Only the enter has been recorded so far.
	EXPECT_EQ(other->seen.size(), 1u);
	other->DestroyWindow();
	// Destroying the window drops the target's registration.
	EXPECT_EQ(otherTarget.GetRegisteredWindow(), nullptr);
	// A destroyed window cannot be registered again.
	EXPECT_FALSE(otherTarget.Register(other.get()));
}

// A tree whose items move by dragging: the drag starts in its TVN_BEGINDRAG and the drop comes back to it.
class MovingTree : public CSkinTreeCtrl {
public:
	// Filled by the drop: the handle read back from the block, and the item under the drop point.
	HTREEITEM dragged = nullptr;
	HTREEITEM target = nullptr;
	// The drop-target messages seen, in order; enter is not mapped, so it never shows.
	std::vector<UINT> dropMessages;

protected:
	// Runs the whole drag synchronously inside the notification. It packs the pressed item's
	// handle into a 4-byte block, caches it on a local source, and calls DoDragDrop; the source
	// and its block go when this returns.
	afx_msg void OnBeginDrag(NMHDR *hdr, LRESULT *result)
	{
		const auto &tv = *reinterpret_cast<const NMTREEVIEWW *>(hdr);
		HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
		// Truncation to 32 bits keeps the handle, since the tree tests check that item handles fit
		// in 32 bits.
		const auto handle = std::uint32_t(reinterpret_cast<std::uintptr_t>(tv.itemNew.hItem));
		std::memcpy(GlobalLock(block), &handle, 4);
		GlobalUnlock(block);
		COleDataSource source;
		source.CacheGlobalData(PrivateFormat, block);
		source.DoDragDrop(DROPEFFECT_COPY);
		*result = 0;
	}
	// Offers move when the block is there. With copy as the only allowed action, the move is
	// turned into copy, as in the first drag test.
	afx_msg LRESULT OnOver(WPARAM wParam, LPARAM)
	{
		dropMessages.push_back(WM_OLEDRAGOVER);
		const auto &info = *reinterpret_cast<const COleDropInfo *>(wParam);
		return LRESULT(info.m_pDataObject->IsDataAvailable(PrivateFormat) ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
	}
	// -1 lets WM_OLEDROP follow.
	afx_msg LRESULT OnDropEx(WPARAM, LPARAM)
	{
		dropMessages.push_back(WM_OLEDROPEX);
		return -1;
	}
	afx_msg LRESULT OnDrop(WPARAM wParam, LPARAM)
	{
		dropMessages.push_back(WM_OLEDROP);
		const auto &info = *reinterpret_cast<const COleDropInfo *>(wParam);
		// No block under the format: the drop is refused with 0.
		HGLOBAL block = info.m_pDataObject->GetGlobalData(PrivateFormat);
		if (!block)
			return 0;
		std::uint32_t handle = 0;
		std::memcpy(&handle, GlobalLock(block), 4);
		GlobalUnlock(block);
		// Widens the 4 bytes back into the item handle.
		dragged = reinterpret_cast<HTREEITEM>(std::uintptr_t(handle));
		// The drop point is in the tree's client coordinates, so HitTest gives the item under it.
		target = HitTest(info.m_point);
		return 1;
	}
	DECLARE_MESSAGE_MAP()
};

// TVN_BEGINDRAGW goes to the parent and is reflected back here, so the tree starts its own drag.
BEGIN_MESSAGE_MAP(MovingTree, CSkinTreeCtrl)
	ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
	ON_MESSAGE(WM_OLEDRAGOVER, OnOver)
	ON_MESSAGE(WM_OLEDROPEX, OnDropEx)
	ON_MESSAGE(WM_OLEDROP, OnDrop)
END_MESSAGE_MAP()

TEST_F(DragDrop, TreeItemDraggedOntoAnotherItemComesBackAsItsHandle)
{
	MovingTree tree;
	ASSERT_TRUE(
	    tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_FULLROWSELECT, CRect(0, 0, 200, 150), &window, 1111));
	COleDropTargetEx treeTarget;
	ASSERT_TRUE(treeTarget.Register(&tree));
	const HTREEITEM friends = tree.InsertItem(L"Friends");
	const HTREEITEM work = tree.InsertItem(L"Work");
	// A child with an empty label under "Friends"; expanding its group gives it a row rect.
	const HTREEITEM contact = tree.InsertItem(L"", friends);
	tree.Expand(friends, TVE_EXPAND);
	CRect from, to;
	ASSERT_TRUE(tree.GetItemRect(contact, &from, FALSE));
	ASSERT_TRUE(tree.GetItemRect(work, &to, FALSE));
	QWidget *face = orvane::win::WidgetOf(&tree);
	// Carries the drag to the centre of "Work" and drops it there.
	SetDragDropHandlerForTesting([&](const COleDataSource &dragged, DROPEFFECT allowed) {
		EXPECT_EQ(allowed, DROPEFFECT_COPY);
		std::unique_ptr<QMimeData> data(dragged.CreateMimeData());
		Drag drag{face, data.get(), Qt::CopyAction};
		const QPoint over(to.CenterPoint().x, to.CenterPoint().y);
		drag.enter(over);
		drag.move(over);
		return drag.drop(over).first ? DROPEFFECT_COPY : DROPEFFECT_NONE;
	});
	const CPoint p = from.CenterPoint();
	// The press lands on the contact, and a 30-pixel move passes the drag threshold. That sends
	// TVN_BEGINDRAG to OnBeginDrag, which calls DoDragDrop and so runs this handler.
	tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(p.x), WORD(p.y)));
	tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(p.x + 30), WORD(p.y)));
	tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(WORD(p.x + 30), WORD(p.y)));
	// No enter: MovingTree maps only over, drop-ex and drop.
	EXPECT_EQ(tree.dropMessages, (std::vector<UINT>{WM_OLEDRAGOVER, WM_OLEDROPEX, WM_OLEDROP}));
	EXPECT_EQ(tree.dragged, contact);
	EXPECT_EQ(tree.target, work);
	// The target is revoked before the tree is destroyed.
	treeTarget.Revoke();
	tree.DestroyWindow();
}

} // namespace
