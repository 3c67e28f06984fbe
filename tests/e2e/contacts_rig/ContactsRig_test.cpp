// The contacts tab of the program at the rig: after the sign-in the stored contacts are shown and the ones
// marked for presence are subscribed at their own agent; a double click on a contact calls it, and the call's
// history row carries the contact's name and shows in the history tab; messages go both ways through the chat
// window.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "contacts/ChatWnd.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsWnd.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "history/HistoryItemData.h"
#include "history/HistoryList.h"
#include "history/HistoryWnd.h"

#include "uikit/TreeViewMessages.h"

#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/UdpCapture.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

std::string Encode(const std::string &text) { return TavUtility().Base64Encode(text, true); }

// Counts the presence SUBSCRIBEs sent to the server (each datagram: a first one, a resend after a challenge, a
// retransmission) and the server's challenges, from a capture on loopback.
class PresenceSubscribeCount {
public:
	PresenceSubscribeCount()
	{
		m_thread = std::thread([this] {
			UdpCapture capture;
			m_open = capture.open();
			m_started = true;
			while (m_open && !m_stop)
				capture.next(
				    [this](const UdpCapture::Datagram &d) {
					    const bool toServer =
					        d.destinationPort == KamailioRig::kPort && d.sourcePort != KamailioRig::kPort;
					    const bool fromServer =
					        d.sourcePort == KamailioRig::kPort && d.destinationPort != KamailioRig::kPort;
					    if (toServer && d.payload.rfind("SUBSCRIBE ", 0) == 0 &&
					        d.payload.find("\r\nEvent: presence") != std::string::npos)
						    ++m_subscribes;
					    if (fromServer && d.payload.rfind("SIP/2.0 407", 0) == 0 &&
					        d.payload.find(" SUBSCRIBE\r\n") != std::string::npos)
						    ++m_challenges;
					    return false;
				    },
				    std::chrono::milliseconds(100));
		});
		while (!m_started)
			std::this_thread::yield();
	}
	~PresenceSubscribeCount()
	{
		m_stop = true;
		m_thread.join();
	}
	bool open() const { return m_open; }
	int subscribes() const { return m_subscribes; }
	int challenges() const { return m_challenges; }

private:
	std::thread m_thread;
	std::atomic<bool> m_started{false}, m_open{false}, m_stop{false};
	std::atomic<int> m_subscribes{0}, m_challenges{0};
};

class ContactsRig : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(
		    m_program, {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History}));
		m_bob = std::make_unique<PeerClient>("bob");
		ASSERT_TRUE(m_bob->start()) << m_bob->error();
		ASSERT_TRUE(m_bob->registerUser("bob", KamailioRig::password("bob"), "Bob")) << m_bob->transcript();
	}

	void TearDown() override
	{
		m_frame.reset();
		m_bob.reset();
		m_program.Close();
		m_rig.stop();
	}

	static void StoreContact(const std::string &uri, const std::string &nick, const std::string &group, int subscribed)
	{
		ASSERT_TRUE(theDatabase().Exec(SqlFormat(
		    "insert into Contacts (SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, LastName, NickName, "
		    "JobTitle, GroupName, Icon, blocked, subscribed, acceptedsubscribed, subscribeid) values (%Q, '', '', '', "
		    "'', '', '', %Q, '', %Q, '', 0, %d, 0, 0)",
		    uri.c_str(), Encode(nick).c_str(), Encode(group).c_str(), subscribed)));
	}

	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
};

TEST_F(ContactsRig, SignedInTheMarkedContactsAreWatchedAndADoubleClickCallsOne)
{
	// The default group as an account save leaves it (start-up names it in the language in use), and a group
	// of the user's; bob is watched, carol is not.
	ASSERT_TRUE(theDatabase().Exec(
	    SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)", Encode("Friends").c_str())));
	ASSERT_TRUE(theDatabase().Exec(
	    SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 0)", Encode("Work").c_str())));
	const std::string bobUri = "sip:bob@127.0.0.1:" + std::to_string(KamailioRig::kPort);
	ASSERT_NO_FATAL_FAILURE(StoreContact(bobUri, "Bob Builder", "Friends", 1));
	ASSERT_NO_FATAL_FAILURE(StoreContact("sip:carol@127.0.0.1", "Carol", "Work", 0));

	theUser() = RigAccount("alice");
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
	CContactsWnd *contacts = m_frame->GetContactsWnd();
	ASSERT_NE(contacts, nullptr) << "the contacts tab is the contacts window";
	ASSERT_EQ(m_frame->GetTabPane(CMainFrame::TAB_CONTACTS), contacts);
	ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, 10000)) << m_rig.log();

	// Bob's own agent is asked for his status: the subscription went through the proxy.
	ASSERT_TRUE(WaitUntil([&] { return m_bob->seen("^subscription-request sip:alice@127.0.0.1"); }, 10000))
	    << m_bob->transcript();
	CContactsTree &tree = contacts->GetTree();
	const HTREEITEM bob = tree.FindContact(bobUri);
	ASSERT_NE(bob, nullptr);
	EXPECT_EQ(Utf8FromCString(tree.GetItemText(tree.GetParentItem(bob))), "My Contacts");
	ASSERT_NE(tree.FindContact("sip:carol@127.0.0.1"), nullptr);

	// A double click on bob's row places the call from the contacts tab.
	ASSERT_TRUE(m_bob->command("autoanswer on"));
	m_frame->ShowTab(CMainFrame::TAB_CONTACTS);
	CRect row;
	ASSERT_TRUE(tree.GetItemRect(bob, &row, FALSE));
	const CPoint p = row.CenterPoint();
	const LPARAM at = MAKELPARAM(WORD(p.x), WORD(p.y));
	tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
	tree.SendMessage(WM_LBUTTONUP, 0, at);
	tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
	tree.SendMessage(WM_LBUTTONUP, 0, at);
	ASSERT_TRUE(WaitUntil([&] { return m_bob->seen("^incoming sip:alice@127.0.0.1"); }, 10000)) << m_bob->transcript();
	CCallPhonesWnd *lines = m_frame->GetCallPhonesWnd();
	ASSERT_TRUE(WaitUntil([&] { return lines->GetSession(1).m_info.m_startTick != 0; }, 10000));

	// The ended call's history row is captioned with the contact's name and the number.
	ASSERT_TRUE(m_bob->command("hangup"));
	std::vector<std::string> captions;
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    captions.clear();
		    char **table = nullptr;
		    int count = 0, columns = 0;
		    std::string error;
		    if (theDatabase().Query("select Number from History", table, count, columns, error))
			    for (int r = 0; r < count; ++r)
				    captions.push_back(table[(r + 1) * columns] ? table[(r + 1) * columns] : "");
		    TavSQL::FreeTable(table);
		    return !captions.empty();
	    },
	    10000));
	EXPECT_EQ(captions, std::vector<std::string>{"Bob Builder | bob"});
	// ... and shown on top of the history tab.
	CHistoryList *history = m_frame->GetHistoryWnd()->GetList();
	const HistoryItemData *top = history->GetRecord(history->GetNextItem(nullptr, TVGN_ROOT));
	ASSERT_NE(top, nullptr);
	EXPECT_EQ(Utf8FromCString(top->strCaption), "Bob Builder | bob");
}

TEST_F(ContactsRig, MessagesGoBothWaysThroughTheChatWindowWithTheirTextIntact)
{
	ASSERT_TRUE(theDatabase().Exec(
	    SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)", Encode("Friends").c_str())));
	const std::string bobUri = "sip:bob@127.0.0.1";
	ASSERT_NO_FATAL_FAILURE(StoreContact(bobUri, "Bob Builder", "Friends", 0));
	theUser() = RigAccount("alice");
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
	ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, 10000)) << m_rig.log();
	CContactsTree &tree = m_frame->GetContactsWnd()->GetTree();
	ASSERT_TRUE(WaitUntil([&] { return tree.FindContact(bobUri) != nullptr; }, 10000));

	// Bob writes first: the message opens his chat window.
	const std::string text = "Grüße 你好";
	ASSERT_TRUE(m_bob->command("message sip:alice@127.0.0.1 " + text)) << m_bob->transcript();
	CChatWnd *chat = nullptr;
	ASSERT_TRUE(WaitUntil([&] { return (chat = m_frame->FindChatWnd(bobUri)) != nullptr; }, 10000))
	    << m_bob->transcript();
	EXPECT_FALSE(chat->OwnsContact()) << "matched to the contact";
	const std::string transcript = Utf8FromCString(chat->GetTranscript());
	EXPECT_EQ(transcript.substr(transcript.rfind("\r\n") + 2), "  " + text);

	// The answer typed in that window reaches bob's agent with the same bytes.
	CWnd *box = chat->GetDlgItem(CChatWnd::IDC_EDT_SENDMESSAGETEXT);
	ASSERT_NE(box, nullptr);
	box->SetWindowText(CStringFromUtf8(text + " zurück"));
	MSG enter{};
	enter.hwnd = box->GetSafeHwnd();
	enter.message = WM_KEYDOWN;
	enter.wParam = VK_RETURN;
	EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &enter));
	const auto got = m_bob->waitFor("^message ");
	ASSERT_TRUE(got) << m_bob->transcript();
	EXPECT_EQ(*got, "message sip:alice@127.0.0.1 " + text + " zurück");
}

// A list of watched contacts none of whom is signed in: each is asked for once, with the credentials the server
// took at the sign-in, and the server's refusal (404) is taken as it is: no challenge doubles the traffic and no
// resend follows, however many leave together.
TEST_F(ContactsRig, EachWatchedContactIsAskedForOnceWhenTheServerRefusesThemAll)
{
	ASSERT_TRUE(theDatabase().Exec(
	    SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)", Encode("Friends").c_str())));
	constexpr int kContacts = 60;
	for (int i = 0; i < kContacts; ++i)
		ASSERT_NO_FATAL_FAILURE(
		    StoreContact("sip:absent" + std::to_string(i) + "@127.0.0.1", "Absent " + std::to_string(i), "Friends", 1));
	PresenceSubscribeCount wire;
	ASSERT_TRUE(wire.open()) << "no capture on loopback (raw sockets)";
	theUser() = RigAccount("alice");
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
	ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, 10000)) << m_rig.log();
	ASSERT_TRUE(WaitUntil([&] { return wire.subscribes() >= kContacts; }, 10000)) << wire.subscribes();
	// A resend would follow within the stack's first retransmission interval (half a second), a challenged one
	// at once.
	EXPECT_FALSE(WaitUntil([&] { return wire.subscribes() > kContacts; }, 1500))
	    << wire.subscribes() << " SUBSCRIBEs for " << kContacts << " contacts";
	EXPECT_EQ(wire.challenges(), 0);
}

} // namespace
