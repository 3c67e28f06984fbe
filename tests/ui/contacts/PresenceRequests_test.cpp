// Subscription requests: who is answered without asking, what the request window shows, and what each of its
// endings sends to the SDK and stores.
#include "PresenceFixture.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "support/ModalRun.h"
#include "support/SkinnedProgramFolder.h"
#include "uikit/SkinComboBox.h"
#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

// The SDK reports the watcher's address without the scheme; the stored contact carries it with
// "sip:".
const std::string kBob = "bob@127.0.0.1";
const std::string kBobUri = "sip:bob@127.0.0.1";

// Each builder yields the text that PresenceCalls makes of one recorded call.
std::string Accept(int id) { return "Tavrel_presenceAcceptSubscribe(" + std::to_string(id) + ")"; }
std::string Available(int id) { return "Tavrel_presenceOnline(" + std::to_string(id) + ", Available)"; }
std::string Reject(int id) { return "Tavrel_presenceRejectSubscribe(" + std::to_string(id) + ")"; }
std::string WatchBack(const std::string &uri) { return "Tavrel_presenceSubscribeContact(" + uri + ", Hello.)"; }

using Calls = std::vector<std::string>;

// All four cases have acceptedsubscribed 1, and each is answered at once with accept and online.
// Only subscribed 1 with no stored id (0) also adds a subscription back. Every case ends with the
// new id 41 stored and nothing pending.
TEST_F(PresenceTest, AnAcceptedContactIsAnsweredWithoutAWindowAndWatchedBackOnlyWhenNoSubscriptionIsKnown)
{
	struct Case {
		int subscribed;
		int storedId;
		bool watchedBack;
	};
	const Case cases[] = {{1, 0, true}, {1, 9, false}, {0, 0, false}, {0, 9, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE("subscribed " + std::to_string(c.subscribed) + ", id " + std::to_string(c.storedId));
		// Each case starts from an empty Contacts table and a clean call record.
		ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
		StoreWatcher(kBobUri, "Bob", c.subscribed, 1, c.storedId);
		TavrelRecording::ClearCalls();
		ExpectModalRun noWindow({});
		Request(kBob, 41, "Bob", "let me in");
		Calls expected = {Accept(41), Available(41)};
		if (c.watchedBack)
			expected.push_back(WatchBack(kBobUri));
		EXPECT_EQ(PresenceCalls(), expected);
		EXPECT_EQ(Rows("select subscribeid, acceptedsubscribed from Contacts"), std::vector<std::string>{"41|1"});
		EXPECT_TRUE(Tree().m_strPendingRequestUri.empty());
	}
}

// The empty case traces the defaults. With no display name the info line uses the address and the
// stored first name is the user part "bob". The subject shows "Hi.", and the group left as offered
// is stored as "Friends".
TEST_F(PresenceTest, TheWindowShowsWhoAsksAndTheSubjectAndAllowAddsTheContactToTheChosenGroup)
{
	struct Case {
		std::string displayName; // UTF-8 as delivered
		std::string subject;
		std::string group; // typed into the combo box; empty: left as offered
		std::wstring info;
		std::wstring subjectShown;
		std::string firstName;
		std::string storedGroup;
	};
	const std::wstring asks = L" wants to add you to their contacts.";
	const Case cases[] = {
	    {"Bob", "Hello there", "Colleagues", L"Bob<sip:bob@127.0.0.1>" + asks, L"Hello there", "Bob", "Colleagues"},
	    {"", "", "", L"bob@127.0.0.1<sip:bob@127.0.0.1>" + asks, L"Hi.", "bob", "Friends"},
	    {"Zoë", "", "Family", L"Zoë<sip:bob@127.0.0.1>" + asks, L"Hi.", "Zoë", "Family"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.firstName);
		ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
		// The pending URI, the tree and the loaded contacts are reset so that an earlier case's
		// contact cannot count as already known in this one.
		Tree().m_strPendingRequestUri.clear();
		Tree().DeleteAllContacts();
		Load();
		TavrelRecording::ClearCalls();
		ExpectModalRun run("request window", [&](CWnd &window) {
			ASSERT_NE(dynamic_cast<COnlineRequestWnd *>(&window), nullptr);
			EXPECT_EQ(TextOf(window, COnlineRequestWnd::IDC_STA_INFO).str(), c.info);
			EXPECT_EQ(TextOf(window, COnlineRequestWnd::IDC_STA_SUBJECT).str(), c.subjectShown);
			EXPECT_EQ(TextOf(window, COnlineRequestWnd::IDC_STA_TITLE).str(), L"Online Request Status");
			EXPECT_EQ(TextOf(window, COnlineRequestWnd::IDC_BTN_ALLOW).str(), L"Add");
			// Nothing is answered while the user decides.
			EXPECT_TRUE(PresenceCalls().empty());
			// Typing into the combo box's text sets the group without selecting a list entry.
			if (!c.group.empty())
				window.GetDlgItem(COnlineRequestWnd::IDC_CMB_GROUP)->SetWindowText(CStringFromUtf8(c.group));
			Click(window, COnlineRequestWnd::IDC_BTN_ALLOW);
		});
		Request(kBob, 7, c.displayName, c.subject);
		EXPECT_EQ(run.runs(), 1);
		EXPECT_EQ(PresenceCalls(), (Calls{Accept(7), Available(7), WatchBack(kBobUri)}));
		const std::vector<std::string> rows =
		    Rows("select SIPUri, FirstName, subscribed, acceptedsubscribed, subscribeid from Contacts");
		ASSERT_EQ(rows.size(), 1u);
		// FirstName is stored Base64-encoded; the rest is subscribed 1, accepted 1 and the
		// request's id 7.
		EXPECT_EQ(rows[0], kBobUri + "|" + TavUtility().Base64Encode(c.firstName, true) + "|1|1|7");
		EXPECT_EQ(StoredGroupOf(kBobUri), c.storedGroup);
		// A contact stored in "Friends" shows under the tree's default label; any other group
		// shows under its own name.
		const std::string label = c.storedGroup == "Friends" ? DefaultLabel() : c.storedGroup;
		HTREEITEM item = Contact(kBobUri);
		ASSERT_NE(item, nullptr);
		EXPECT_EQ(Tree().GetParentItem(item), Group(label));
	}
}

// Pressing on bare background, moving by (37, 21) and releasing must move the window by the same
// offset; a move after the release must not move it.
TEST_F(PresenceTest, TheRequestWindowDragsFromAnyPointOfItsBackground)
{
	ExpectModalRun run("request window", [&](CWnd &window) {
		QWidget *face = orvane::win::WidgetOf(&window);
		ASSERT_NE(face, nullptr);
		// A point of bare background well below the title band.
		QPoint press(-1, -1);
		// Scans upward from near the bottom in 4-pixel steps, stopping above y 40, and takes the
		// first point with no child widget under it.
		for (int y = face->height() - 8; y > 40 && press.x() < 0; y -= 4)
			for (int x = 8; x < face->width() - 8 && press.x() < 0; x += 4)
				if (!face->childAt(x, y))
					press = QPoint(x, y);
		ASSERT_GE(press.x(), 0) << "no bare background below the title band";
		const QPoint before = face->pos();
		const QPoint global = face->mapToGlobal(press);
		const QPoint by(37, 21);
		QMouseEvent down(QEvent::MouseButtonPress, press, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(face, &down);
		QMouseEvent move(QEvent::MouseMove, press, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(face, &move);
		QMouseEvent up(QEvent::MouseButtonRelease, press, global + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
		QApplication::sendEvent(face, &up);
		EXPECT_EQ(face->pos(), before + by);
		// Released, it stays where it was dropped.
		QMouseEvent later(QEvent::MouseMove, press, global + by + by, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
		QApplication::sendEvent(face, &later);
		EXPECT_EQ(face->pos(), before + by);
		Click(window, COnlineRequestWnd::IDC_BTN_REJECT);
	});
	// Opened directly with SetRequest rather than through a request event; Reject ends it with
	// IDCANCEL.
	COnlineRequestWnd window;
	window.SetRequest("Bob<sip:bob@127.0.0.1>", "Hello");
	EXPECT_EQ(window.DoModal(nullptr), IDCANCEL);
	EXPECT_EQ(run.runs(), 1);
}

TEST_F(PresenceTest, TheGroupListOffersTheStoredGroupsOrTheDefaultOneAndAClearedBoxGivesTheDefault)
{
	std::vector<std::wstring> offered;
	CString chosen;
	// Each run records the list's entries, checks that the first is selected, clears the box and
	// clicks Add, then reads the group the window reports.
	auto look = [&](CWnd &window) {
		auto *box = dynamic_cast<CSkinComboBox *>(window.GetDlgItem(COnlineRequestWnd::IDC_CMB_GROUP));
		ASSERT_NE(box, nullptr);
		offered.clear();
		for (int i = 0; i < box->GetCount(); ++i) {
			CString text;
			box->GetLBText(i, text);
			offered.push_back(text.str());
		}
		EXPECT_EQ(box->GetCurSel(), 0);
		box->SetWindowText(L"");
		Click(window, COnlineRequestWnd::IDC_BTN_ALLOW);
		chosen = static_cast<COnlineRequestWnd &>(window).GetGroupName();
	};
	{
		ExpectModalRun run("request window", look);
		EXPECT_EQ(COnlineRequestWnd().DoModal(nullptr), IDOK);
	}
	EXPECT_EQ(offered, std::vector<std::wstring>{L"My Contacts"});
	// A cleared box gives the default group name rather than an empty one.
	EXPECT_EQ(chosen.str(), L"My Contacts");

	// With no Groups rows the list still offers the default group.
	ASSERT_TRUE(theDatabase().Exec("delete from Groups"));
	{
		ExpectModalRun run("request window", look);
		EXPECT_EQ(COnlineRequestWnd().DoModal(nullptr), IDOK);
	}
	EXPECT_EQ(offered, std::vector<std::wstring>{L"My Contacts"}) << "no rows: the default group only";

	StoreGroup("Colleagues");
	StoreGroup("Family");
	{
		ExpectModalRun run("request window", look);
		EXPECT_EQ(COnlineRequestWnd().DoModal(nullptr), IDOK);
	}
	// With stored groups the list holds just those, without the default.
	EXPECT_EQ(offered, (std::vector<std::wstring>{L"Colleagues", L"Family"}));
}

// Each ending other than Add rejects with the request's id, stores nothing and keeps the URI
// pending. A second request from that URI gets neither a window nor an answer until its offline
// event clears the pending URI.
TEST_F(PresenceTest, EveryOtherEndingRejectsAndARepeatWaitsForAnOfflineEvent)
{
	struct Case {
		const char *name;
		std::function<void(CWnd &)> end;
	};
	const Case cases[] = {
	    {"reject", [](CWnd &w) { Click(w, COnlineRequestWnd::IDC_BTN_REJECT); }},
	    {"close box", [](CWnd &w) { Click(w, COnlineRequestWnd::IDC_BTN_CLOSE); }},
	    {"cancel", [](CWnd &w) { static_cast<COnlineRequestWnd &>(w).EndDialog(IDCANCEL); }},
	};
	// Ids run 101 and 102 for the first case and 103 and 104 for the next, so each Reject names
	// the request it answers.
	int id = 100;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		TavrelRecording::ClearCalls();
		{
			ExpectModalRun run("request window", c.end);
			Request(kBob, ++id, "Bob");
			EXPECT_EQ(run.runs(), 1);
		}
		EXPECT_EQ(PresenceCalls(), Calls{Reject(id)});
		EXPECT_TRUE(Rows("select * from Contacts").empty());
		EXPECT_EQ(Tree().m_strPendingRequestUri, kBobUri);
		// Asked again: no window and no answer.
		TavrelRecording::ClearCalls();
		{
			ExpectModalRun none({});
			Request(kBob, ++id, "Bob");
		}
		EXPECT_TRUE(PresenceCalls().empty());
		// Gone offline, the requester may ask again.
		Offline(kBob);
		EXPECT_TRUE(Tree().m_strPendingRequestUri.empty());
		// Pop-ups are closed so the next case starts with none.
		ClosePopups();
	}
}

// A stored contact not yet accepted gets the window. Add keeps its stored nickname Bobby over the
// request's Robert, marks it accepted with id 12, and adds no second row or item.
TEST_F(PresenceTest, AllowForAStoredContactOnlyMarksItAccepted)
{
	StoreWatcher(kBobUri, "Bobby", 1, 0, 0);
	Load();
	TavrelRecording::ClearCalls();
	ExpectModalRun run("request window", [](CWnd &w) { Click(w, COnlineRequestWnd::IDC_BTN_ALLOW); });
	Request(kBob, 12, "Robert");
	EXPECT_EQ(PresenceCalls(), (Calls{Accept(12), Available(12), WatchBack(kBobUri)}));
	EXPECT_EQ(Rows("select NickName, acceptedsubscribed, subscribeid from Contacts"),
	          std::vector<std::string>{TavUtility().Base64Encode("Bobby", true) + "|1|12"});
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Bobby | sip:bob@127.0.0.1 | Offline"}));
}

TEST_F(PresenceTest, ARequestFindsItsStoredContactByAddressWhateverThePortOrCaseOfTheHost)
{
	// The stored contact carries a port; the request comes from the address of record without one.
	StoreWatcher("sip:bob@Host.Example:5280", "Bob", 1, 1, 0);
	StoreWatcher("sip:bobby@host.example", "Bobby", 1, 0, 0);
	Load();
	TavrelRecording::ClearCalls();
	{
		ExpectModalRun noWindow({});
		Request("bob@host.example", 3, "Bob");
	}
	EXPECT_EQ(PresenceCalls(), (Calls{Accept(3), Available(3), WatchBack("sip:bob@Host.Example:5280")}));
	// Only bob's row takes the new id; bobby's stays at 0.
	EXPECT_EQ(Rows("select SIPUri, subscribeid from Contacts order by rowid"),
	          (std::vector<std::string>{"sip:bob@Host.Example:5280|3", "sip:bobby@host.example|0"}));
	// Its status and its going offline reach the one item.
	Status("bob@host.example", "Busy");
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Bob | sip:bob@Host.Example:5280 | Busy",
	                                            "  Bobby | sip:bobby@host.example | Offline"}));
	// A new contact from an allowed request is not added a second time under another spelling.
	TavrelRecording::ClearCalls();
	{
		ExpectModalRun run("request window", [](CWnd &w) { Click(w, COnlineRequestWnd::IDC_BTN_ALLOW); });
		// An upper-case host and port 5060 still find bobby's row, which Add updates instead of
		// inserting another.
		Request("bobby@HOST.example:5060", 4, "Bobby");
	}
	EXPECT_EQ(Rows("select SIPUri, acceptedsubscribed, subscribeid from Contacts order by rowid"),
	          (std::vector<std::string>{"sip:bob@Host.Example:5280|1|3", "sip:bobby@host.example|1|4"}));
}

// In each case something happens while the window is open: a sign-out leaving no handle, a new SDK
// instance, or the tree emptied and reloaded. Add must then answer nothing and store nothing.
TEST_F(PresenceTest, AWindowThatReturnsAfterASignOutOrANewSignInAnswersNothingAndStoresNothing)
{
	struct Case {
		const char *name;
		std::function<void()> meanwhile;
	};
	int error = 0;
	// The dispatcher of the instances the test makes for a new sign-in.
	Tavrel::AbstractCallbackDispatcher &dispatcher = EventFreeingDispatcher();
	const Case cases[] = {{"signed out",
	                       [&] {
		                       Tree().DeleteAllContacts();
		                       Tavrel_unInitialize(host.handle);
		                       host.handle = nullptr;
	                       }},
	                      {"signed out and in again",
	                       [&] {
		                       Tree().DeleteAllContacts();
		                       Tavrel_unInitialize(host.handle);
		                       host.handle = Tavrel_initialize(&dispatcher, 0, 0, "", 5, "test", 0, 0, &error);
	                       }},
	                      {"emptied and loaded again", [&] {
		                       Tree().DeleteAllContacts();
		                       Load();
	                       }}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The first case leaves no handle, so the next one starts a new instance.
		if (!host.handle)
			host.handle = Tavrel_initialize(&dispatcher, 0, 0, "", 5, "test", 0, 0, &error);
		ASSERT_NE(host.handle, nullptr);
		Tree().m_strPendingRequestUri.clear();
		TavrelRecording::ClearCalls();
		ExpectModalRun run("request window", [&](CWnd &w) {
			c.meanwhile();
			// Calls made while signing out or in are dropped, leaving only what Add sends.
			TavrelRecording::ClearCalls();
			Click(w, COnlineRequestWnd::IDC_BTN_ALLOW);
		});
		Request(kBob, 5, "Bob");
		EXPECT_EQ(run.runs(), 1);
		EXPECT_TRUE(PresenceCalls().empty());
		EXPECT_TRUE(Rows("select * from Contacts").empty());
	}
}

// With no SDK handle a request opens nothing, sends nothing and does not become pending.
TEST_F(PresenceTest, WithoutAnSdkInstanceOrAnAddressARequestIsIgnored)
{
	TAVREL_HANDLE handle = host.handle;
	host.handle = nullptr;
	{
		ExpectModalRun none({});
		Request(kBob, 5, "Bob");
	}
	host.handle = handle;
	EXPECT_TRUE(PresenceCalls().empty());
	EXPECT_TRUE(Tree().m_strPendingRequestUri.empty());
	// Events that name nobody change nothing and show nothing.
	StoreWatcher(kBobUri, "Bob", 1, 1, 0);
	Load();
	TavrelRecording::ClearCalls();
	const std::vector<std::string> before = Dump();
	// Pop-ups are switched on so that their absence shows the empty-address events were ignored.
	host.popupsOn = true;
	{
		ExpectModalRun none({});
		Request("", 6, "Nobody");
	}
	Status("", "Busy");
	Offline("");
	EXPECT_TRUE(PresenceCalls().empty());
	EXPECT_EQ(Dump(), before);
	EXPECT_TRUE(PopupTexts().empty());
	EXPECT_TRUE(host.removedChats.empty());
}

// A window's run ended (or not) before it starts: what EndDialog recorded.
struct ModalEnd : CWnd {
	// Taking the member's address through a derived class is allowed where reading it on a plain
	// CWnd is not; the member pointer then reads that field of any CWnd.
	static int Of(CWnd &window) { return window.*(&ModalEnd::m_nModalResult); }
};

// While the first window is open, nine more requests arrive. The first kWaitingRequestsMax of them
// wait, the rest are rejected at once, and repeats of Bob and of p0 are dropped. The waiting ones
// then get their windows one after another, in arrival order.
TEST_F(PresenceTest, ARequestFloodIsAskedOneWindowAtATimeAFewWaitAndTheRestAreRefused)
{
	constexpr int kFlood = 9;
	const size_t waiting = CContactsTree::kWaitingRequestsMax;
	std::vector<std::wstring> asked;
	bool open = false;
	// The open flag is set only during the first window, so a window opened inside it would fail
	// this check.
	auto reject = [&](CWnd &w) {
		EXPECT_FALSE(open) << "a request window opened over another";
		asked.push_back(std::wstring(TextOf(w, COnlineRequestWnd::IDC_STA_INFO).GetString()));
		Click(w, COnlineRequestWnd::IDC_BTN_REJECT);
	};
	std::vector<ModalStep> steps = {{"first request window", [&](CWnd &w) {
		                                 open = true;
		                                 TavrelRecording::ClearCalls();
		                                 for (int i = 0; i < kFlood; ++i)
			                                 Request("p" + std::to_string(i) + "@127.0.0.1", 100 + i);
		                                 // Repeats of the open one and of a waiting one are dropped.
		                                 Request(kBob, 200);
		                                 Request("p0@127.0.0.1", 201);
		                                 Calls refused;
		                                 for (int i = int(waiting); i < kFlood; ++i)
			                                 refused.push_back(Reject(100 + i));
		                                 EXPECT_EQ(PresenceCalls(), refused)
		                                     << "beyond the waiting ones: refused at once";
		                                 // Cleared before the first window is rejected, since the
		                                 // waiting windows open only after it ends.
		                                 open = false;
		                                 reject(w);
	                                 }}};
	for (size_t i = 0; i < waiting; ++i)
		steps.push_back({"waiting request window " + std::to_string(i), reject});
	ExpectModalRun runs(steps);
	Request(kBob, 1, "Bob");
	EXPECT_EQ(runs.runs(), int(1 + waiting));
	ASSERT_EQ(asked.size(), 1 + waiting);
	for (size_t i = 0; i < waiting; ++i)
		EXPECT_NE(asked[1 + i].find(L"<sip:p" + std::to_wstring(i) + L"@127.0.0.1>"), std::wstring::npos) << i;
	// Every asked one was answered after its own window, in turn.
	Calls expected;
	for (int i = int(waiting); i < kFlood; ++i)
		expected.push_back(Reject(100 + i));
	// Bob's own answer comes after the immediate refusals and before the waiting ones, each of
	// which is rejected when its window closes.
	expected.push_back(Reject(1));
	for (size_t i = 0; i < waiting; ++i)
		expected.push_back(Reject(100 + int(i)));
	EXPECT_EQ(PresenceCalls(), expected);
}

// A request that arrives while the window is open waits. Destroying the main window must end the
// open window with IDCANCEL, and no second window may open for the waiting request.
TEST_F(PresenceTest, TheExitEndsTheRequestWindowWhileAnotherRequestWaits)
{
	int ended = 0;
	ExpectModalRun run("request window", [&](CWnd &w) {
		Request("carol@127.0.0.1", 2, "Carol");
		// The program exits: the contacts window goes with the main window.
		wnd.DestroyWindow();
		// Read before any EndDialog of the test's own, so it shows whether the destroy ended the
		// run.
		ended = ModalEnd::Of(w);
		if (ended != IDCANCEL)
			w.EndDialog(IDCANCEL); // as the test's own way out
	});
	Request(kBob, 1, "Bob");
	EXPECT_EQ(run.runs(), 1) << "one request window at a time";
	EXPECT_EQ(ended, IDCANCEL) << "the request window outlived the exit";
}

} // namespace
