// Presence through the program at the rig: a peer asks to watch the user, the request window the program
// opens is answered, and the peer then sees the user's status; the peer's own status shows on its contact,
// and its going offline shows offline.
#include "calls/MainFrame.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsWnd.h"
#include "contacts/OnlineRequestWnd.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"

#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "support/EventWait.h"
#include "support/ModalRun.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;
const std::string kBobUri = "sip:bob@127.0.0.1";

class PresenceRig : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(
		    m_program, {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History}));
		ASSERT_TRUE(theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)",
		                                         TavUtility().Base64Encode("Friends", true).c_str())));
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

	std::string StatusOfBob()
	{
		CContactsTree &tree = m_frame->GetContactsWnd()->GetTree();
		const ContactItemData *data = tree.GetContactData(tree.FindContact(kBobUri));
		return data ? Utf8FromCString(data->strStatus) : "(no item)";
	}

	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
};

TEST_F(PresenceRig, AnAllowedWatcherSeesTheUsersStatusAndItsOwnStatusShowsOnItsContact)
{
	theUser() = RigAccount("alice");
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
	ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, kWaitMs)) << m_rig.log();

	// Bob asks; the program asks the user, who allows him into a new group.
	std::wstring asked;
	ExpectModalRun request("request window", [&](CWnd &window) {
		ASSERT_NE(dynamic_cast<COnlineRequestWnd *>(&window), nullptr);
		asked = window.GetDlgItem(COnlineRequestWnd::IDC_STA_INFO)->GetWindowTextString().str();
		window.GetDlgItem(COnlineRequestWnd::IDC_CMB_GROUP)->SetWindowText(L"Rig friends");
		CWnd *allow = window.GetDlgItem(COnlineRequestWnd::IDC_BTN_ALLOW);
		window.SendMessage(WM_COMMAND, MAKEWPARAM(COnlineRequestWnd::IDC_BTN_ALLOW, BN_CLICKED),
		                   LPARAM(allow->GetSafeHwnd()));
	});
	ASSERT_TRUE(m_bob->command("subscribe sip:alice@127.0.0.1")) << m_bob->transcript();
	ASSERT_TRUE(WaitUntil([&] { return request.runs() == 1; }, kWaitMs)) << m_bob->transcript();
	EXPECT_EQ(asked.rfind(L"Bob<sip:bob@127.0.0.1>", 0), 0u) << Utf8FromCString(asked);

	ASSERT_TRUE(WaitUntil([&] { return m_bob->seen("^presence sip:alice@127\\.0\\.0\\.1 .*Available"); }, kWaitMs))
	    << m_bob->transcript();
	// The new contact, in the chosen group, watched back (Bob's agent accepts the user it watches itself).
	CContactsTree &tree = m_frame->GetContactsWnd()->GetTree();
	const HTREEITEM bob = tree.FindContact(kBobUri);
	ASSERT_NE(bob, nullptr);
	EXPECT_EQ(Utf8FromCString(tree.GetItemText(tree.GetParentItem(bob))), "Rig friends");

	// The status command reaches him.
	m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_STATUS_BUSY, 0), 0);
	ASSERT_TRUE(WaitUntil([&] { return m_bob->seen("^presence sip:alice@127\\.0\\.0\\.1 .*Busy"); }, kWaitMs))
	    << m_bob->transcript();

	// His own status shows on his contact, and his going offline shows offline.
	ASSERT_TRUE(m_bob->command("publish online Lunch"));
	ASSERT_TRUE(WaitUntil([&] { return StatusOfBob() == "Lunch"; }, kWaitMs)) << StatusOfBob();
	ASSERT_TRUE(m_bob->command("publish offline"));
	ASSERT_TRUE(WaitUntil([&] { return StatusOfBob() == "Offline"; }, kWaitMs)) << StatusOfBob();
}

// The user is Busy when two contacts ask to watch; each is allowed in turn. Allowing a watcher tells it the status
// the button shows, and it overwrites nobody's view: both watchers see Busy, and neither ever sees Available.
TEST_F(PresenceRig, WatchersAllowedWhileBusySeeBusyAndTheStatusStaysBusyForAll)
{
	auto carol = std::make_unique<PeerClient>("carol");
	ASSERT_TRUE(carol->start()) << carol->error();
	ASSERT_TRUE(carol->registerUser("carol", KamailioRig::password("carol"), "Carol")) << carol->transcript();
	theUser() = RigAccount("alice");
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
	ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, kWaitMs)) << m_rig.log();
	m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_STATUS_BUSY, 0), 0);

	ExpectModalRun requests(
	    "request window",
	    [&](CWnd &window) {
		    CWnd *allow = window.GetDlgItem(COnlineRequestWnd::IDC_BTN_ALLOW);
		    window.SendMessage(WM_COMMAND, MAKEWPARAM(COnlineRequestWnd::IDC_BTN_ALLOW, BN_CLICKED),
		                       LPARAM(allow->GetSafeHwnd()));
	    },
	    2);
	const std::string busy = "^presence sip:alice@127\\.0\\.0\\.1 .*Busy";
	ASSERT_TRUE(m_bob->command("subscribe sip:alice@127.0.0.1")) << m_bob->transcript();
	ASSERT_TRUE(WaitUntil([&] { return requests.runs() == 1; }, kWaitMs)) << m_bob->transcript() << m_rig.log();
	ASSERT_TRUE(WaitUntil([&] { return m_bob->seen(busy); }, kWaitMs)) << m_bob->transcript();
	ASSERT_TRUE(carol->command("subscribe sip:alice@127.0.0.1")) << carol->transcript();
	ASSERT_TRUE(WaitUntil([&] { return requests.runs() == 2; }, kWaitMs)) << carol->transcript();
	ASSERT_TRUE(WaitUntil([&] { return carol->seen(busy); }, kWaitMs)) << carol->transcript();

	// A later change reaches both after anything the second allow sent: up to it, nothing but Busy came.
	m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_STATUS_AWAY, 0), 0);
	for (PeerClient *watcher : {m_bob.get(), carol.get()}) {
		ASSERT_TRUE(WaitUntil([&] { return watcher->seen("^presence sip:alice@127\\.0\\.0\\.1 .*Away"); }, kWaitMs))
		    << watcher->transcript() << m_rig.log();
		EXPECT_FALSE(watcher->seen("^presence sip:alice@127\\.0\\.0\\.1 .*Available")) << watcher->transcript();
	}
	carol.reset();
}

} // namespace
