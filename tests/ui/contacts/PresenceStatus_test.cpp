// Contacts' status changes and going offline on the tree, the pop-ups that announce them, and publishing the
// user's own status to the watchers.
#include "PresenceFixture.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "support/EventWait.h"
#include "support/ModalRun.h"

#include <algorithm>
#include <cctype>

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

TEST_F(PresenceStatusTest, PresenceEventsShowPopUpsOnlyOnceThePopUpsAreOn)
{
	struct Case {
		const char *address;
		const char *status; // null: an offline event
		bool popupsOn;
		const char *popup; // "" for none
		const char *shown; // the contact's line afterwards
	};
	// Every contact was loaded offline; each case changes one and leaves the last state for the next.
	const Case cases[] = {
	    // The sign-in burst: every contact not online goes offline, and nothing is announced.
	    {"ann@127.0.0.1", nullptr, false, "", "  Ann | sip:ann@127.0.0.1 | Offline"},
	    {"ann@127.0.0.1", "Available", false, "", "  Ann | sip:ann@127.0.0.1 | Available"},
	    {"bob@127.0.0.1", "Busy", false, "", "  Bob | sip:bob@127.0.0.1 | Busy"},
	    {"bob@127.0.0.1", nullptr, false, "", "  Bob | sip:bob@127.0.0.1 | Offline"},
	    // After it, coming online and going offline are announced, a change between two statuses is not.
	    {"cyd@127.0.0.1", "Available", true, "Cyd<sip:cyd@127.0.0.1> is Available.",
	     "  Cyd | sip:cyd@127.0.0.1 | Available"},
	    {"cyd@127.0.0.1", "Busy", true, "", "  Cyd | sip:cyd@127.0.0.1 | Busy"},
	    {"cyd@127.0.0.1", nullptr, true, "Cyd<sip:cyd@127.0.0.1> has gone offline.",
	     "  Cyd | sip:cyd@127.0.0.1 | Offline"},
	    {"bob@127.0.0.1", "Busy", true, "Bob<sip:bob@127.0.0.1> is Busy.", "  Bob | sip:bob@127.0.0.1 | Busy"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.address) + " " + (c.status ? c.status : "offline event") +
		             (c.popupsOn ? ", pop-ups on" : ", pop-ups off"));
		ClosePopups();
		host.popupsOn = c.popupsOn;
		if (c.status)
			Status(c.address, c.status);
		else
			Offline(c.address);
		EXPECT_EQ(PopupTexts(), *c.popup ? Lines{c.popup} : Lines{});
		const Lines dump = Dump();
		EXPECT_NE(std::find(dump.begin(), dump.end(), c.shown), dump.end()) << testing::PrintToString(dump);
	}
}

TEST_F(PresenceStatusTest, PopUpsSlideOneAtATimeAndABurstBeyondTheWaitingOnesIsDropped)
{
	for (const char *name : {"Dan", "Eve", "Fay", "Gus", "Hal"})
		StoreWatcher(std::string("sip:") + name + "@127.0.0.1", name, 1, 0, 0);
	Tree().DeleteAllContacts();
	Load();
	host.popupsOn = true;
	const char *order[] = {"Ann", "Bob", "Cyd", "Dan", "Eve", "Fay", "Gus", "Hal"};
	for (const char *name : order) {
		std::string address = std::string(name) + "@127.0.0.1";
		address[0] = char(std::tolower(address[0]));
		Offline(address);
	}
	Lines shown;
	for (size_t turn = 0; turn <= CContactsTree::kWaitingPopupsMax; ++turn) {
		ASSERT_EQ(PopupTexts().size(), 1u) << "turn " << turn << ": one pop-up on screen";
		shown.push_back(PopupTexts().front());
		ClosePopups();
		// The next one slides once the tree has heard that this one went.
		if (turn < CContactsTree::kWaitingPopupsMax) {
			ASSERT_TRUE(WaitUntil([&] { return !PopupTexts().empty(); })) << "turn " << turn;
		}
	}
	RunEventsFor(100);
	EXPECT_TRUE(PopupTexts().empty()) << "the rest of the burst was dropped";
	Lines expected;
	for (size_t i = 0; i <= CContactsTree::kWaitingPopupsMax; ++i) {
		std::string address = std::string(order[i]) + "@127.0.0.1";
		address[0] = char(std::tolower(address[0]));
		expected.push_back(std::string(order[i]) + "<sip:" + address + "> has gone offline.");
	}
	EXPECT_EQ(shown, expected);
}

TEST_F(PresenceStatusTest, AnOfflineEventClosesTheChatAndStopsThePublishing)
{
	ASSERT_TRUE(theDatabase().Exec("update Contacts set subscribeid=rowid+30"));
	Status("bob@127.0.0.1", "Available");
	host.removedChats.clear();
	Offline("bob@127.0.0.1");
	EXPECT_EQ(host.removedChats, Lines{"sip:bob@127.0.0.1"});
	EXPECT_EQ(Rows("select subscribeid from Contacts where SIPUri='sip:bob@127.0.0.1'"), Lines{"0"});
	TavrelRecording::ClearCalls();
	wnd.PublishStatus("Away");
	// Handed over once, with the id of a watcher that is still there.
	EXPECT_EQ(PresenceCalls(), (Lines{"Tavrel_presenceOnline(31, Away)"}));
}

TEST_F(PresenceStatusTest, AStatusChangeIsPublishedOnceWhateverTheNumberOfWatchers)
{
	ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
	struct Row {
		const char *uri;
		int accepted;
		int subscribeId;
	};
	// Only the fourth and the fifth are watchers (accepted, with a subscription known since the load).
	const Row rows[] = {
	    {"sip:w1@x", 0, 52}, {"sip:w2@x", 1, 0}, {"sip:w3@x", 0, 0}, {"sip:w4@x", 7, 54}, {"sip:w5@x", 1, 55}};
	for (const Row &row : rows)
		StoreWatcher(row.uri, row.uri, 1, row.accepted, row.subscribeId);
	for (const char *status : {"Available", "Busy", "Away", "Be right back", "In call"}) {
		SCOPED_TRACE(status);
		TavrelRecording::ClearCalls();
		wnd.PublishStatus(status);
		EXPECT_EQ(PresenceCalls(), (Lines{std::string("Tavrel_presenceOnline(54, ") + status + ")"}));
	}
	TavrelRecording::ClearCalls();
	wnd.PublishOffline();
	EXPECT_EQ(PresenceCalls(), (Lines{"Tavrel_presenceOffline(54)"}));
	// No watcher: nothing to tell.
	ASSERT_TRUE(theDatabase().Exec("update Contacts set subscribeid=0"));
	TavrelRecording::ClearCalls();
	wnd.PublishStatus("Busy");
	wnd.PublishOffline();
	EXPECT_TRUE(PresenceCalls().empty());
	// Signed out: no instance to tell.
	ASSERT_TRUE(theDatabase().Exec("update Contacts set subscribeid=rowid"));
	TAVREL_HANDLE handle = host.handle;
	host.handle = nullptr;
	TavrelRecording::ClearCalls();
	wnd.PublishStatus("Busy");
	wnd.PublishOffline();
	host.handle = handle;
	EXPECT_TRUE(PresenceCalls().empty());
}

TEST_F(PresenceStatusTest, AnAcceptedWatcherIsToldTheStatusTheButtonShows)
{
	struct Case {
		const char *chosen; // null: none chosen since the registration
		const char *told;
	};
	const Case cases[] = {{nullptr, "Available"}, {"Busy", "Busy"}, {"Away", "Away"}, {"In call", "In call"}};
	// Watched already: the answers are the accept and the status only.
	ASSERT_TRUE(theDatabase().Exec("update Contacts set subscribeid=9"));
	int id = 60;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.chosen ? c.chosen : "none");
		TavrelEventFields registered;
		registered.type = TAVREL_REGISTER_SUCCESS;
		Raise(registered);
		if (c.chosen)
			wnd.PublishStatus(c.chosen);
		TavrelRecording::ClearCalls();
		ExpectModalRun noWindow({});
		Request("ann@127.0.0.1", ++id);
		EXPECT_EQ(PresenceCalls(), (Lines{"Tavrel_presenceAcceptSubscribe(" + std::to_string(id) + ")",
		                                  "Tavrel_presenceOnline(" + std::to_string(id) + ", " + c.told + ")"}));
	}
}

} // namespace
