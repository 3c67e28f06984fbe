// The request window and a presence pop-up as the user sees them, saved as PNG for review.
#include "PresenceFixture.h"

#include "support/EventWait.h"
#include "support/ModalRun.h"
#include "support/WindowSnapshot.h"

#include <QImage>

namespace {

// The lambda receives the request window while it is shown, so the size check and the PNG are
// taken from the live window. The reject click then answers the request, and run.runs() confirms
// the lambda ran exactly once.
TEST_F(PresenceTest, SnapshotOfTheRequestWindow)
{
	StoreGroup("Colleagues");
	std::string saved;
	ExpectModalRun run("request window", [&](CWnd &window) {
		const QImage shot = RenderWindowImage(window.GetSafeHwnd());
		EXPECT_EQ(shot.size(), QSize(400, 196));
		// saved is set inside the lambda, so the empty check after Request fails if the window
		// never appeared.
		saved = SnapshotPath(ORVANE_BINARY_DIR, "presence_request_window");
		EXPECT_TRUE(SaveWindowPng(window.GetSafeHwnd(), saved));
		Click(window, COnlineRequestWnd::IDC_BTN_REJECT);
	});
	Request("olga.berg@127.0.0.1", 9, "Olga Berg", "Hi, it's Olga from the support desk");
	EXPECT_EQ(run.runs(), 1);
	EXPECT_FALSE(saved.empty());
}

TEST_F(PresenceTest, SnapshotOfAPresencePopUp)
{
	StoreContact({"sip:olga.berg@127.0.0.1", "Olga Berg", "Friends"});
	Load();
	host.popupsOn = true;
	Status("olga.berg@127.0.0.1", "Available");
	const std::vector<CTaskbarNotifier *> popups = CTaskbarNotifier::Existing();
	ASSERT_EQ(popups.size(), 1u);
	CTaskbarNotifier *popup = popups[0];
	// The render is only taken once the pop-up is waiting, fully slid in, so that it has its full
	// 261 by 84 size.
	ASSERT_TRUE(WaitUntil([&] { return popup->GetState() == CTaskbarNotifier::STATE_WAITING; }, 3000));
	const QImage shot = RenderWindowImage(popup->GetSafeHwnd());
	ASSERT_EQ(shot.size(), QSize(261, 84));
	// Black text is drawn inside the text rectangle, and nowhere outside it.
	auto darkIn = [&](const QRect &area) {
		int dark = 0;
		for (int y = area.top(); y <= area.bottom(); ++y)
			for (int x = area.left(); x <= area.right(); ++x)
				dark += qGray(shot.pixel(x, y)) < 60;
		return dark;
	};
	// QRect(20, 25, 221, 44) covers x 20..240 and y 25..68, the text rectangle; more than 50
	// pixels with a gray value under 60 show the text was drawn.
	EXPECT_GT(darkIn(QRect(20, 25, 221, 44)), 50);
	// QRect(0, 20, 19, 60) is the strip x 0..18 left of the text rectangle, over y 20..79, where
	// no dark pixel may appear.
	EXPECT_EQ(darkIn(QRect(0, 20, 19, 60)), 0);
	EXPECT_TRUE(SaveWindowPng(popup->GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "presence_popup")));
}

} // namespace
