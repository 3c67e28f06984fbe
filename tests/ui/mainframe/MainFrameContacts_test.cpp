// The main window's contacts tab: the contacts window it hosts, filled at the registration and emptied at the
// sign-out, the contact's name in the caption of an ended call's history row, and the contact editor it runs.
#include "MainFrameFixture.h"

#include "contacts/ContactDetailsWnd.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsTree.h"
#include "contacts/ContactsWnd.h"
#include "contacts/ImportProgressBox.h"
#include "core/DatabaseSchema.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"

#include "support/ModalRun.h"

#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

using namespace mainframe_test;

// Adds a data database with two contacts in a Friends group, bob subscribed and eve not; nicknames
// and group names are stored Base64-encoded.
class MainFrameContactsTest : public MainFrameTest {
protected:
	void SetUp() override
	{
		MainFrameTest::SetUp();
		// Data.db is opened with only the contacts, groups and history tables.
		m_program.OpenDatabase("Data.db",
		                       {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History});
		TavUtility utility;
		ASSERT_TRUE(theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)",
		                                         utility.Base64Encode("Friends", true).c_str())));
		for (const auto &[uri, nick, subscribed] :
		     {std::tuple{"sip:bob@sip.example.org", "Bob", 1}, std::tuple{"sip:eve@sip.example.org", "Eve", 0}})
			ASSERT_TRUE(theDatabase().Exec(SqlFormat("insert into Contacts (SIPUri, NickName, GroupName, subscribed, "
			                                         "subscribeid) values (%Q, %Q, %Q, %d, 3)",
			                                         uri, utility.Base64Encode(nick, true).c_str(),
			                                         utility.Base64Encode("Friends", true).c_str(), subscribed)));
	}

	// The tree as text: each group's label, then its contacts' display names indented by two
	// spaces, in tree order.
	std::vector<std::string> Shown()
	{
		std::vector<std::string> lines;
		CContactsTree &tree = m_frame->GetContactsWnd()->GetTree();
		for (HTREEITEM group = tree.GetRootItem(); group; group = tree.GetNextSiblingItem(group)) {
			lines.push_back(Utf8FromCString(tree.GetItemText(group)));
			for (HTREEITEM child = tree.GetChildItem(group); child; child = tree.GetNextSiblingItem(child))
				lines.push_back("  " + Utf8FromCString(tree.GetContactData(child)->strDisplayName));
		}
		return lines;
	}

	// The success event is raised from another thread, and the wait of up to 2000 ms ends when the
	// live event count is back to m_liveEvents, once the window thread has handled it.
	void Register()
	{
		TavrelEventFields success;
		success.type = TAVREL_REGISTER_SUCCESS;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(success));
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	}
};

TEST_F(MainFrameContactsTest, TheRegistrationFillsTheTabAndTheSignOutEmptiesIt)
{
	CMainFrame &frame = SignedIn();
	CContactsWnd *contacts = frame.GetContactsWnd();
	ASSERT_NE(contacts, nullptr);
	EXPECT_EQ(frame.GetTabPane(CMainFrame::TAB_CONTACTS), contacts);
	EXPECT_EQ(contacts->GetTree().GetHost(), static_cast<ContactsHost *>(&frame));
	// Before registration the tab is empty even though contacts are stored.
	EXPECT_TRUE(Shown().empty());

	Register();
	// Start-up named the default group after the language; its contacts show under that label.
	const std::string label = Utf8FromCString(Text(L"CONTACTDETAILS_WND", 32000));
	EXPECT_EQ(Shown(), (std::vector<std::string>{label, "  Bob", "  Eve"}));
	const auto subscriptions = TavrelRecording::CallsOf("Tavrel_presenceSubscribeContact");
	ASSERT_EQ(subscriptions.size(), 1u);
	EXPECT_EQ(subscriptions[0].handle, frame.GetSdkHandle());
	// Only the subscribed contact, bob, gets a presence subscription, sent with the frame's SDK
	// handle and the text "Hello".
	EXPECT_EQ(subscriptions[0].args, (std::vector<std::string>{"sip:bob@sip.example.org", "Hello"}));
	EXPECT_EQ(Names(), (Calls{"Tavrel_presenceSubscribeContact"}));

	// A second registration event of the same sign-in loads nothing again.
	Register();
	EXPECT_EQ(Shown().size(), 3u);

	frame.SignOut(false);
	EXPECT_TRUE(Shown().empty());
}

TEST_F(MainFrameContactsTest, AnEndedCallOfAContactIsCaptionedWithItsName)
{
	CMainFrame &frame = SignedIn();
	Register();
	// The URI differs from bob's in case, yet the caption becomes "Bob | bob", the nickname and
	// the given name joined by " | "; zed is no contact and keeps just "zed".
	frame.AddHistoryEntry("2025-12-15 12:00:00 PM    00:00:05", "sip:BOB@sip.example.org", "bob", 2);
	frame.AddHistoryEntry("2025-12-15 12:01:00 PM    00:00:07", "sip:zed@sip.example.org", "zed", 1);
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	ASSERT_TRUE(theDatabase().Query("select Number from History order by rowid", table, rows, columns, error));
	std::vector<std::string> captions;
	for (int r = 0; r < rows; ++r)
		captions.push_back(SqlCell(table, columns, r, "Number"));
	TavSQL::FreeTable(table);
	EXPECT_EQ(captions, (std::vector<std::string>{"Bob | bob", "zed"}));
}

TEST_F(MainFrameContactsTest, AddAsContactRunsTheEditorOnTheNumberAndStoresTheCompletedContact)
{
	CMainFrame &frame = SignedIn();
	Register();
	// Calls are cleared so that only the new contact's subscription is counted.
	TavrelRecording::ClearCalls();
	int mode = -1;
	std::string number;
	{
		ExpectModalRun run("contact editor", [&](CWnd &w) {
			const auto *editor = dynamic_cast<CContactDetailsWnd *>(&w);
			ASSERT_NE(editor, nullptr);
			mode = editor->GetMode();
			number = Utf8FromCString(w.GetDlgItem(CContactDetailsWnd::IDC_EDT_SIPNUMBER)->GetWindowTextString());
			w.GetDlgItem(CContactDetailsWnd::IDC_EDT_FIRSTNAME)->SetWindowText(L"Zed");
			CWnd *save = w.GetDlgItem(CContactDetailsWnd::IDC_BTN_SAVECONTACT);
			// Save goes to the editor as a BN_CLICKED command with the button's handle, as a click
			// would send it.
			w.SendMessage(WM_COMMAND, MAKEWPARAM(CContactDetailsWnd::IDC_BTN_SAVECONTACT, BN_CLICKED),
			              LPARAM(save->GetSafeHwnd()));
		});
		frame.AddContactWithNumber(L"1002");
	}
	EXPECT_EQ(mode, CContactDetailsWnd::MODE_ADD);
	EXPECT_EQ(number, "1002");
	const UserInfo &user = theUser();
	ASSERT_FALSE(user.ProxyServer.empty());
	// The port is added only when it is not 5060, so a proxy port of 5099 gives sip:1002@ the
	// proxy host and ":5099".
	const std::string uri =
	    "sip:1002@" + user.ProxyServer + (user.ProxyPort == 5060 ? "" : ":" + std::to_string(user.ProxyPort));
	const auto subscriptions = TavrelRecording::CallsOf("Tavrel_presenceSubscribeContact");
	ASSERT_EQ(subscriptions.size(), 1u);
	EXPECT_EQ(subscriptions[0].args, (std::vector<std::string>{uri, "Hello"}));
	const std::string label = Utf8FromCString(Text(L"CONTACTDETAILS_WND", 32000));
	// The new contact is listed as "Zed " with a trailing space after the typed first name.
	EXPECT_EQ(Shown(), (std::vector<std::string>{label, "  Bob", "  Eve", "  Zed "}));
}

// SDK events that come while a long import runs wait until it has ended, then go their way in order: none of
// them can change the list under the import.
TEST_F(MainFrameContactsTest, EventsThatComeDuringALongImportWaitForItsEnd)
{
	CMainFrame &frame = SignedIn();
	Register();
	CContactsTree &tree = frame.GetContactsWnd()->GetTree();
	const std::string backup = m_program.home.path("many.db");
	{
		TavSQL file;
		ASSERT_TRUE(file.Open(backup));
		ASSERT_TRUE(file.Exec(DatabaseSchema::CreateStatement(DatabaseSchema::Contacts)));
		// A recursive query writes 2000 contacts, user0 to user1999, all in Friends and
		// unsubscribed, so the import spans many slices.
		ASSERT_TRUE(file.Exec("insert into Contacts (SIPUri, GroupName, subscribed) with recursive n(i) as (select 0 "
		                      "union all select i + 1 from n where i < 1999) select 'sip:user' || i || "
		                      "'@sip.example.org', '" +
		                      TavUtility().Base64Encode("Friends", true) + "', 0 from n"));
		file.Close();
	}
	const auto bobStatus = [&] {
		return Utf8FromCString(tree.GetContactData(tree.FindContact("sip:bob@sip.example.org"))->strStatus);
	};
	// bob's status before the event; every reading during the import must equal it.
	const std::string before = bobStatus();
	// Slices of 2 ms, so the import still runs when the event reaches the window thread, however fast
	// the machine is.
	struct ShortSlices {
		// Sets 2 ms slices for this test and restores kSlice when the scope ends, even if an
		// assertion returns early.
		ShortSlices() { CImportProgressBox::SetSliceForTesting(std::chrono::milliseconds(2)); }
		~ShortSlices() { CImportProgressBox::SetSliceForTesting(CImportProgressBox::kSlice); }
	} shortSlices;
	std::vector<std::string> seen;
	QTimer look;
	{
		ExpectModalRun box("import progress box", [&](CWnd &) {
			TavrelEventFields online;
			online.type = TAVREL_PRESENCE_ONLINE;
			online.remoteUri = "bob@sip.example.org";
			online.statusText = "Away";
			// The event is raised once the progress box's run has begun, so it reaches the window
			// thread while the import is running.
			ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(online));
			// What the list shows of bob between the slices, once the event has reached the window thread.
			QObject::connect(&look, &QTimer::timeout, [&] {
				// A reading is taken only while the import runs and the event still waits, its
				// live count above m_liveEvents.
				if (tree.IsImporting() && SdkEvent::LiveCount() > m_liveEvents)
					seen.push_back(bobStatus());
			});
			// A zero-interval timer fires each time the event loop is free, which is between
			// import slices.
			look.start(0);
		});
		ASSERT_TRUE(tree.ImportContactsFrom(backup));
	}
	look.stop();
	EXPECT_FALSE(seen.empty());
	// Every reading equals the earlier status, so the event changed nothing during the import.
	EXPECT_EQ(std::count(seen.begin(), seen.end(), before), std::ptrdiff_t(seen.size()));
	// After the import the waiting event has applied "Away", and no event is left waiting.
	EXPECT_EQ(bobStatus(), "Away");
	EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
}

} // namespace
