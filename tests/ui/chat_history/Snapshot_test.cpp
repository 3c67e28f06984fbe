// The chat window with a few messages and the history tab with incoming, outgoing and missed calls, as the user
// sees them, saved as PNG for review.
#include "ChatHistoryFixture.h"

#include <QColor>
#include <QImage>

namespace {

using namespace chat_history_test;

QColor ColourOf(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

class SnapshotTest : public ChatHistoryTest {};

TEST_F(SnapshotTest, AChatWindowWithAFewMessages)
{
	CMainFrame &frame = Ready();
	Receive("bob@sip.example.org", "<span>Hi Alice, are you there?</span>");
	CChatWnd *wnd = frame.FindChatWnd(kBobUri);
	ASSERT_NE(wnd, nullptr);
	Type(*wnd, "Yes, just back. Grüße 你好!");
	PressEnter(*wnd);
	Type(*wnd, "Call me in five minutes?");
	PressEnter(*wnd);
	Receive("bob@sip.example.org", "Sure, talk soon.");
	Type(*wnd, "Draft of the next line");
	const QImage shot = RenderWindowImage(wnd->GetSafeHwnd());
	ASSERT_FALSE(shot.isNull());
	EXPECT_EQ(shot.size(), QSize(450, 371)) << "sized to its background";
	EXPECT_TRUE(SaveWindowPng(wnd->GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "chat_window")));
}

TEST_F(SnapshotTest, TheHistoryTabWithIncomingOutgoingAndMissedCalls)
{
	CMainFrame &frame = Ready();
	frame.AddHistoryEntry("2026-12-16 08:55:12 AM    00:03:41", kBobUri, "bob", 1);
	frame.AddHistoryEntry("2026-12-16 09:02:40 AM    00:00:00", "sip:600@sip.example.org", "600", 3);
	frame.AddHistoryEntry("2026-12-16 09:15:03 AM    00:12:09", "sip:701@sip.example.org", "701", 2);
	frame.AddHistoryEntry("2026-12-16 09:31:27 AM    00:00:00", "sip:702@sip.example.org", "702", 4);
	frame.ShowTab(CMainFrame::TAB_HISTORY);
	CHistoryList &list = List();
	ASSERT_TRUE(list.SelectItem(Row(1)));
	const QImage shot = RenderWindowImage(frame.GetSafeHwnd());
	ASSERT_FALSE(shot.isNull());
	EXPECT_TRUE(SaveWindowPng(frame.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "history_tab")));

	// The list's own picture: the selected row tinted, the others white, each picture at the row's left.
	// The inner tree fills the list below its header, which is 0 high.
	const QImage rows = RenderWindowImage(list.GetSafeHwnd());
	CRect selected, plain;
	ASSERT_TRUE(list.GetTreeCtrl()->GetItemRect(Row(1), &selected, FALSE));
	ASSERT_TRUE(list.GetTreeCtrl()->GetItemRect(Row(0), &plain, FALSE));
	EXPECT_EQ(rows.pixelColor(selected.right - 30, selected.top + 3), ColourOf(CHistoryList::kSelectionColour));
	EXPECT_EQ(rows.pixelColor(plain.right - 30, plain.top + 3), QColor(Qt::white));
	EXPECT_NE(rows.pixelColor(plain.left + 10, plain.top + 14), QColor(Qt::white)) << "the call type's picture";
}

} // namespace
