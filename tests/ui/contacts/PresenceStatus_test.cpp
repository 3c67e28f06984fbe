// Contacts' status changes and going offline on the tree, the pop-ups that announce them, and publishing the
// user's own status to the watchers.
#include "PresenceFixture.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"

namespace {

using Lines = std::vector<std::string>;

class PresenceStatusTest : public PresenceTest {
protected:
	void SetUp() override
	{
		PresenceTest::SetUp();
		StoreWatcher("sip:ann@127.0.0.1", "Ann", 1, 1, 21);
		StoreWatcher("sip:bob@127.0.0.1", "Bob", 1, 1, 22);
		StoreWatcher("sip:cyd@127.0.0.1", "Cyd", 1, 1, 23);
		Load();
	}
};

TEST_F(PresenceStatusTest, AStatusMovesTheContactFirstAndAnOfflineEventLast)
{
	Status("cyd@127.0.0.1", "Available");
	EXPECT_EQ(Dump(), (Lines{DefaultLabel(), "  Cyd | sip:cyd@127.0.0.1 | Available",
	                         "  Ann | sip:ann@127.0.0.1 | Offline", "  Bob | sip:bob@127.0.0.1 | Offline"}));
	// A status whose text is offline also goes first, shown as delivered.
	Status("bob@127.0.0.1", "OFFLINE");
	EXPECT_EQ(Dump(), (Lines{DefaultLabel(), "  Bob | sip:bob@127.0.0.1 | OFFLINE",
	                         "  Cyd | sip:cyd@127.0.0.1 | Available", "  Ann | sip:ann@127.0.0.1 | Offline"}));
	Offline("cyd@127.0.0.1");
	EXPECT_EQ(Dump(), (Lines{DefaultLabel(), "  Bob | sip:bob@127.0.0.1 | OFFLINE",
	                         "  Ann | sip:ann@127.0.0.1 | Offline", "  Cyd | sip:cyd@127.0.0.1 | Offline"}));
	// Status events change no row; the offline event forgets the contact's watch.
	EXPECT_EQ(Rows("select SIPUri, subscribeid from Contacts order by rowid"),
	          (Lines{"sip:ann@127.0.0.1|0", "sip:bob@127.0.0.1|0", "sip:cyd@127.0.0.1|0"}))
	    << "the load forgot every watch";
}

TEST_F(PresenceStatusTest, APopUpAnnouncesComingOnlineAndGoingOfflineOnlyOnceThePopUpsAreOn)
{
	struct Step {
		const char *address;
		const char *status;
		const char *popup; // "" for none
	};
	// Pop-ups off: the tree follows and nothing shows.
	Status("ann@127.0.0.1", "Available");
	Status("bob@127.0.0.1", "Busy");
	EXPECT_TRUE(PopupTexts().empty());
	EXPECT_EQ(Dump()[1], "  Bob | sip:bob@127.0.0.1 | Busy");

	host.popupsOn = true;
	const Step steps[] = {
	    {"ann@127.0.0.1", "Busy", ""}, // between two other statuses
	    {"cyd@127.0.0.1", "available", "Cyd<sip:cyd@127.0.0.1> is available."},
	    {"bob@127.0.0.1", "OFFLINE", "Bob<sip:bob@127.0.0.1> is OFFLINE."},
	    {"bob@127.0.0.1", "Away", "Bob<sip:bob@127.0.0.1> is Away."},
	    // No item: the text begins with "<", and the missing item counts as offline before.
	    {"zed@127.0.0.1", "Busy", "<sip:zed@127.0.0.1> is Busy."},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(std::string(step.address) + " " + step.status);
		ClosePopups();
		Status(step.address, step.status);
		EXPECT_EQ(PopupTexts(), *step.popup ? Lines{step.popup} : Lines{});
	}
}

TEST_F(PresenceStatusTest, AnOfflineEventAlwaysShowsAPopUpClosesTheChatAndStopsThePublishing)
{
	ASSERT_TRUE(theDatabase().Exec("update Contacts set subscribeid=rowid+30"));
	Status("bob@127.0.0.1", "Available");
	host.removedChats.clear();
	Offline("bob@127.0.0.1");
	EXPECT_EQ(PopupTexts(), Lines{"Bob<sip:bob@127.0.0.1> has gone offline."}) << "pop-ups off: still shown";
	EXPECT_EQ(host.removedChats, Lines{"sip:bob@127.0.0.1"});
	EXPECT_EQ(Rows("select subscribeid from Contacts where SIPUri='sip:bob@127.0.0.1'"), Lines{"0"});
	TavrelRecording::ClearCalls();
	wnd.PublishStatus("Away");
	EXPECT_EQ(PresenceCalls(), (Lines{"Tavrel_presenceOnline(31, Away)", "Tavrel_presenceOnline(33, Away)"}));
	ClosePopups();
	// Several pop-ups may be up at once, each on its own.
	host.popupsOn = true;
	Offline("ann@127.0.0.1");
	Offline("cyd@127.0.0.1");
	EXPECT_EQ(PopupTexts(),
	          (Lines{"Ann<sip:ann@127.0.0.1> has gone offline.", "Cyd<sip:cyd@127.0.0.1> has gone offline."}));
}

TEST_F(PresenceStatusTest, PublishingReachesEveryWatcherAndNobodyElse)
{
	ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
	struct Row {
		const char *uri;
		int accepted;
		int subscribeId;
	};
	const Row rows[] = {
	    {"sip:w1@x", 1, 51}, {"sip:w2@x", 0, 52}, {"sip:w3@x", 1, 0}, {"sip:w4@x", 7, 54}, {"sip:w5@x", 0, 0}};
	for (const Row &row : rows)
		StoreWatcher(row.uri, row.uri, 1, row.accepted, row.subscribeId);
	for (const char *status : {"Available", "Busy", "Away", "Be right back", "In call"}) {
		SCOPED_TRACE(status);
		TavrelRecording::ClearCalls();
		wnd.PublishStatus(status);
		EXPECT_EQ(PresenceCalls(), (Lines{std::string("Tavrel_presenceOnline(51, ") + status + ")",
		                                  std::string("Tavrel_presenceOnline(54, ") + status + ")"}));
	}
	TavrelRecording::ClearCalls();
	wnd.PublishOffline();
	EXPECT_EQ(PresenceCalls(), (Lines{"Tavrel_presenceOffline(51)", "Tavrel_presenceOffline(54)"}));
	// Signed out: no instance to tell.
	TAVREL_HANDLE handle = host.handle;
	host.handle = nullptr;
	TavrelRecording::ClearCalls();
	wnd.PublishStatus("Busy");
	wnd.PublishOffline();
	host.handle = handle;
	EXPECT_TRUE(PresenceCalls().empty());
}

} // namespace
