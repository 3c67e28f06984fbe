// The main window's side of presence: the status commands publish the English word to every watcher, and the
// sign-out tells them the user is offline.
#include "MainFrameFixture.h"

#include "contacts/ContactsWnd.h"
#include "support/ModalRun.h"

#include <QTimer>

namespace {

using namespace mainframe_test;

class MainFramePresenceTest : public MainFrameTest {
protected:
	void SetUp() override
	{
		MainFrameTest::SetUp();
		m_program.OpenDatabase("Data.db",
		                       {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History});
	}

	// Two watchers and one contact that is none, as a registration's load and two accepted requests leave them.
	void Watchers()
	{
		TavrelEventFields success;
		success.type = TAVREL_REGISTER_SUCCESS;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(success));
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
		for (const auto &[uri, accepted, id] :
		     {std::tuple{"sip:ann@x", 1, 61}, std::tuple{"sip:bob@x", 0, 62}, std::tuple{"sip:cyd@x", 1, 63}})
			ASSERT_TRUE(theDatabase().Exec(SqlFormat("insert into Contacts (SIPUri, acceptedsubscribed, subscribeid) "
			                                         "values (%Q, %d, %d)",
			                                         uri, accepted, id)));
		TavrelRecording::ClearCalls();
	}

	static std::vector<std::string> Published(const char *function)
	{
		std::vector<std::string> published;
		for (const TavrelRecording::Call &call : TavrelRecording::CallsOf(function)) {
			std::string text;
			for (const std::string &arg : call.args)
				text += (text.empty() ? "" : " ") + arg;
			published.push_back(text);
		}
		return published;
	}
};

TEST_F(MainFramePresenceTest, EachStatusCommandSendsItsEnglishWordToEveryWatcher)
{
	CMainFrame &frame = SignedIn();
	ASSERT_NO_FATAL_FAILURE(Watchers());
	const std::pair<UINT, const char *> commands[] = {
	    {CMainFrame::ID_STATUS_BUSY, "Busy"},
	    {CMainFrame::ID_STATUS_AWAY, "Away"},
	    {CMainFrame::ID_STATUS_BE_RIGHT_BACK, "Be right back"},
	    {CMainFrame::ID_STATUS_IN_CALL, "In call"},
	    {CMainFrame::ID_STATUS_AVAILABLE, "Available"},
	};
	for (const auto &[command, word] : commands) {
		SCOPED_TRACE(word);
		TavrelRecording::ClearCalls();
		frame.SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
		// The SDK keeps one presence for every watcher: one publish, through the first watcher's subscription.
		EXPECT_EQ(Published("Tavrel_presenceOnline"), (std::vector<std::string>{std::string("61 ") + word}));
		for (const TavrelRecording::Call &call : TavrelRecording::CallsOf("Tavrel_presenceOnline"))
			EXPECT_EQ(call.handle, frame.GetSdkHandle());
	}
}

TEST_F(MainFramePresenceTest, SigningOutTellsEveryWatcherTheUserIsOfflineBeforeTheInstanceGoes)
{
	CMainFrame &frame = SignedIn();
	ASSERT_NO_FATAL_FAILURE(Watchers());
	TAVREL_HANDLE sdk = frame.GetSdkHandle();
	// The login window that follows is closed: the program stays signed out.
	ExpectModalRun login("login window", [](CWnd &window) { window.EndDialog(IDCANCEL); });
	EXPECT_FALSE(frame.OnSignOut());
	EXPECT_EQ(Published("Tavrel_presenceOffline"), (std::vector<std::string>{"61"}));
	const Calls names = Names();
	ASSERT_FALSE(names.empty());
	EXPECT_EQ(names.front(), "Tavrel_presenceOffline");
	EXPECT_NE(std::find(names.begin(), names.end(), "Tavrel_unInitialize"), names.end());
	for (const TavrelRecording::Call &call : TavrelRecording::CallsOf("Tavrel_presenceOffline"))
		EXPECT_EQ(call.handle, sdk);
	// Signed out, a status command reaches nobody.
	TavrelRecording::ClearCalls();
	frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_STATUS_BUSY, 0), 0);
	EXPECT_TRUE(Published("Tavrel_presenceOnline").empty());
}

// The request window runs inside the contacts tree's event handler. When the program exits (or the main window
// goes) while it waits, it closes as a rejection: nothing is answered or stored, and the handler does not go on
// with a tree that is gone.
TEST_F(MainFramePresenceTest, TheMainWindowGoingWhileTheRequestWindowIsOpenClosesItAndStoresNothing)
{
	const struct {
		const char *name;
		std::function<void(CMainFrame &)> end;
	} ends[] = {
	    {"the window destroyed", [](CMainFrame &frame) { frame.DestroyWindow(); }},
	    {"exit", [](CMainFrame &frame) { frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_EXIT, 0), 0); }},
	};
	for (const auto &end : ends) {
		SCOPED_TRACE(end.name);
		ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
		CMainFrame &frame = SignedIn();
		ASSERT_NO_FATAL_FAILURE(Watchers());
		bool looked = false;
		bool leftOpen = false;
		ExpectModalRun request("request window", [&](CWnd &window) {
			const HWND hWnd = window.GetSafeHwnd();
			end.end(frame);
			// Looked at from the window's own loop: still running there, it is answered as a user would who
			// finds it left behind.
			QTimer::singleShot(0, [&, hWnd] {
				looked = true;
				CWnd *open = CWnd::FromHandle(hWnd);
				if (open && open->IsModal()) {
					leftOpen = true;
					open->EndDialog(IDOK);
				}
			});
		});
		TavrelEventFields fields;
		fields.type = TAVREL_PRESENCE_SUBSCRIBE;
		fields.remoteUri = "dan@x";
		fields.subscribeId = 71;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		ASSERT_TRUE(WaitUntil([&] { return request.runs() == 1 && looked; }, 3000));
		ASSERT_FALSE(frame.IsWindow());
		EXPECT_FALSE(leftOpen) << "the request window outlived the main window";
		EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_presenceAcceptSubscribe").empty());
		EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_presenceSubscribeContact").empty());
		m_frame.reset();
		EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
		if (!theDatabase().IsOpen()) {
			ASSERT_TRUE(theDatabase().Open(m_program.home.path("Data.db")));
		}
		char **table = nullptr;
		int stored = -1, columns = 0;
		std::string error;
		ASSERT_TRUE(
		    theDatabase().Query("select SIPUri from Contacts where SIPUri like '%dan%'", table, stored, columns, error))
		    << error;
		TavSQL::FreeTable(table);
		EXPECT_EQ(stored, 0);
		TavrelRecording::Reset();
	}
}

} // namespace
