// The main window: the SDK call sequences of sign-in, the failure ladder, event routing and freeing, the options
// applied, sign-out and exit.
#include "MainFrameFixture.h"

namespace {

using namespace mainframe_test;

// Creating the frame without signing in makes it the single instance and the main window, puts the
// contacts tab (index 0) both checked and visible, and makes no SDK call; the SDK stays
// uninitialised until a sign-in.
TEST_F(MainFrameTest, CreationShowsTheContactsTabAndNamesTheTabs)
{
	CMainFrame &frame = CreateFrame();
	EXPECT_EQ(CMainFrame::Instance(), &frame);
	EXPECT_EQ(CMainFrame::MainWindowHandle(), frame.GetSafeHwnd());
	// The call tab asks the frame that made it for the main window's services.
	ASSERT_NE(frame.GetCallPhonesWnd(), nullptr);
	// The pointers are compared as CallLinesHost pointers: static_cast moves to the base
	// subobject, so this holds even when that base does not sit at the frame's own address.
	EXPECT_EQ(frame.GetCallPhonesWnd()->GetHost(), static_cast<CallLinesHost *>(&frame));
	EXPECT_EQ(CheckedTab(), 0);
	EXPECT_EQ(VisibleTab(), 0);
	CString text;
	frame.GetDlgItem(CMainFrame::IDC_RAD_CALLPHONES)->GetWindowText(text);
	EXPECT_EQ(text, Text(L"MAIN_WND", 35013));
	EXPECT_FALSE(frame.IsSdkInitialized());
	EXPECT_TRUE(TavrelRecording::Calls().empty());
	// The panes fill the tab area below the tab buttons.
	CRect area, pane;
	frame.GetDlgItem(CMainFrame::IDC_STA_TASKWND)->GetWindowRect(&area);
	frame.GetTabPane(CMainFrame::TAB_CONTACTS)->GetWindowRect(&pane);
	// Both rectangles are in screen coordinates, so equality means the contacts pane covers the
	// whole tab area, with no offset or margin.
	EXPECT_EQ(pane, area);
}

// Out-of-range numbers leave the tab alone. The order of the table matters: 3 and -1 come right
// after 1, so the expected tab stays 1. The last case, 0, shows that the switching still works
// after those ignored calls.
TEST_F(MainFrameTest, ShowTabSwitchesPaneAndButtonAndIgnoresOtherNumbers)
{
	CreateFrame();
	struct Case {
		int tab;
		int expected;
	};
	for (const Case c : {Case{2, 2}, Case{1, 1}, Case{3, 1}, Case{-1, 1}, Case{0, 0}}) {
		m_frame->ShowTab(c.tab);
		EXPECT_EQ(CheckedTab(), c.expected) << c.tab;
		EXPECT_EQ(VisibleTab(), c.expected) << c.tab;
	}
	// A click arrives as WM_COMMAND with BN_CLICKED in the high word and the button's handle as
	// lParam. It leads to the same pane switch that ShowTab does, here to the history pane at
	// index 2.
	m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::IDC_RAD_HISTORY, BN_CLICKED),
	                     LPARAM(m_frame->GetDlgItem(CMainFrame::IDC_RAD_HISTORY)->GetSafeHwnd()));
	EXPECT_EQ(VisibleTab(), 2);
}

TEST_F(MainFrameTest, TimerSignsInOnceAfterCreation)
{
	// With the timer argument set, creation itself does not initialise. The first
	// Tavrel_initialize comes only when the timer fires, so it is absent right after creation.
	CreateFrame(true);
	EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_initialize").empty());
	ASSERT_TRUE(WaitUntil([] { return !TavrelRecording::CallsOf("Tavrel_registerServer").empty(); }, 4000));
	// After registerServer shows that the timer's sign-in has run, 1300 ms more of message pumping
	// give the timer a chance to fire again. The count of one initialise proves it is a one-shot.
	RunEventsFor(1300);
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_initialize").size(), 1u);
	EXPECT_EQ(m_frame->GetStatusText(), Text(L"MAIN_WND", 35008));
}

// The SDK gets ready while the sign-in timer runs, for exactly the initialise the sign-in makes.
TEST_F(MainFrameTest, CreationHasTheSdkGetReadyForTheSignInsInitialise)
{
	// The transport is set before creation because the preparation reads the account when the
	// frame is made, not when the timer signs in.
	theUser().Transport = TAVREL_TRANSPORT_TCP;
	CreateFrame(true);
	const auto preparations = TavrelRecording::Preparations();
	ASSERT_EQ(preparations.size(), 1u);
	EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_initialize").empty()) << "getting ready is not signing in";
	ASSERT_TRUE(WaitUntil([] { return !TavrelRecording::CallsOf("Tavrel_registerServer").empty(); }, 4000));
	const auto init = TavrelRecording::CallsOf("Tavrel_initialize").at(0);
	// The initialise's arguments after the dispatcher, up to the device layers.
	const std::vector<std::string> initialised(init.args.begin() + 1, init.args.begin() + 6);
	EXPECT_EQ(preparations[0].args, initialised);
	// args[1] is the transport (SignInAccountTable compares it with user.Transport), so with TCP
	// chosen the first prepared value is "2".
	EXPECT_EQ(preparations[0].args.at(0), "2");
}

// Closing never signs out: after all four cases the SDK is still initialised and no SDK call is
// recorded.
TEST_F(MainFrameTest, ClosingHidesTheWindowOnlyWhereTheTrayIconCanBringItBack)
{
	CMainFrame &frame = SignedIn();
	// With a notification area the window hides; without one (plain X) nothing could show it again: it minimises.
	struct Case {
		const char *name;
		bool tray;
		bool byCloseBox;
		bool visible;
	};
	for (const Case &c :
	     {Case{"tray, WM_CLOSE", true, false, false}, Case{"tray, close box", true, true, false},
	      Case{"no tray, WM_CLOSE", false, false, true}, Case{"no tray, close box", false, true, true}}) {
		SCOPED_TRACE(c.name);
		SetSystemTrayForTesting(c.tray);
		// SW_RESTORE undoes the previous case's minimise and SW_SHOW undoes its hide, so each case
		// starts from a visible, non-iconic window.
		frame.ShowWindow(SW_RESTORE);
		frame.ShowWindow(SW_SHOW);
		if (c.byCloseBox)
			frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::IDC_BTN_CLOSE, BN_CLICKED), 0);
		else
			frame.SendMessage(WM_CLOSE);
		ASSERT_TRUE(frame.IsWindow());
		EXPECT_EQ(bool(frame.IsWindowVisible()), c.visible);
		EXPECT_EQ(bool(frame.IsIconic()), !c.tray);
	}
	// nullopt hands the tray question back to the real system, so later tests see no forced value.
	SetSystemTrayForTesting(std::nullopt);
	EXPECT_TRUE(frame.IsSdkInitialized());
	EXPECT_TRUE(TavrelRecording::Calls().empty());
}

// --- Sign-in --------------------------------------------------------------------------------------------------

TEST_F(MainFrameTest, SignInCallSequence)
{
	// Each step of the sign-in is recorded by name, and the order checked below is the order the
	// SDK receives.
	CreateFrame();
	ASSERT_TRUE(m_frame->SignIn());
	const Calls names = Names();
	// The call tab reads the two volumes after initialising, after the devices and after the media settings.
	const Calls expected = {
	    "Tavrel_initialize",        "Tavrel_getMicVolume",       "Tavrel_getSpeakerVolume",   "Tavrel_setUser",
	    "Tavrel_enableCallForward", "Tavrel_disableCallForward", "Tavrel_setAudioDeviceId",   "Tavrel_setVideoDeviceId",
	    "Tavrel_getMicVolume",      "Tavrel_getSpeakerVolume",   "Tavrel_enableAEC",          "Tavrel_enableAGC",
	    "Tavrel_enableVAD",         "Tavrel_enableCNG",          "Tavrel_setVideoResolution", "Tavrel_setRtpPortRange",
	    "Tavrel_setRtpKeepAlive",   "Tavrel_getMicVolume",       "Tavrel_getSpeakerVolume",   "Tavrel_clearAudioCodec",
	    "Tavrel_addAudioCodec",     "Tavrel_clearVideoCodec",    "Tavrel_setVideoQos",        "Tavrel_setAudioQos",
	    "Tavrel_muteMicrophone",    "Tavrel_muteSpeaker",        "Tavrel_enableCheckMwi",     "Tavrel_registerServer"};
	Calls withoutForward = expected;
	// Index 4 is Tavrel_enableCallForward. The default options have no forwarding target, so only
	// the disable call is made.
	withoutForward.erase(withoutForward.begin() + 4); // no forwarding target: only the disable
	EXPECT_EQ(names, withoutForward);
	const auto init = TavrelRecording::CallsOf("Tavrel_initialize").at(0);
	EXPECT_EQ(init.Text(), "Tavrel_initialize(dispatcher, 0, -1, , 5, Orvane v1.0.0, Build 11212017, 0, 0)");
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_enableCheckMwi").at(0).Text(), "Tavrel_enableCheckMwi(1)");
	// The 120 is the expiry taken from the account (see the RegVal column of SignInAccountTable);
	// the 0 is the second argument the sign-in sends.
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_registerServer").at(0).Text(), "Tavrel_registerServer(120, 0)");
	EXPECT_EQ(m_frame->GetStatusText(), Text(L"MAIN_WND", 35008));
	EXPECT_TRUE(m_frame->IsSdkInitialized());
	EXPECT_EQ(m_frame->GetSdkHandle(), TavrelRecording::CurrentHandle());
	// A successful sign-in switches to the call tab (index 1). Registration only comes later, with
	// the success event, so IsRegistered is still false.
	EXPECT_EQ(VisibleTab(), 1);
	EXPECT_FALSE(m_frame->IsRegistered());
}

TEST_F(MainFrameTest, SignInAccountTable)
{
	struct Case {
		const char *name;
		std::string server;
		std::string stun;
		int stunPort;
		int regVal;
		std::string display;
		int transport;
		// expected
		const char *localIp;
		std::string stunSent;
		int stunPortSent;
		int expires;
	};
	const Case cases[] = {
	    {"plain", "sip.example.org", "", 0, 120, "Alice", 0, "0.0.0.0", "", 3478, 120},
	    {"zero interval", "10.0.0.1", "", 0, 0, "Alice", 1, "0.0.0.0", "", 3478, 90},
	    {"negative interval", "10.0.0.1", "", 0, -5, "Alice", 2, "0.0.0.0", "", 3478, 90},
	    {"own stun", "10.0.0.1", "stun.example.org", 19302, 60, "Alice", 0, "0.0.0.0", "stun.example.org", 19302, 60},
	    {"ipv6 server", "fe80::1", "", 0, 90, "Alice", 0, "::", "", 3478, 90},
	    {"server with port text", "host:5070", "", 0, 90, "Alice", 0, "::", "", 3478, 90},
	    // Display names go in UTF-8: "Zoë" typed in code page 1252.
	    {"display in 1252", "10.0.0.1", "", 0, 90, "Zo\xEB", 3, "0.0.0.0", "", 3478, 90},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		TavrelRecording::Reset();
		const bool latin = c.display.find('\xEB') != std::string::npos;
		// Under code page 1252 the byte 0xEB is read as ë, so setUser must receive its UTF-8 form
		// "Zo\xC3\xAB" rather than the raw byte.
		if (latin)
			SetAnsiCodePage(1252);
		UserInfo user = GoodAccount();
		user.ProxyServer = c.server;
		user.StunServer = c.stun;
		user.StunServerPort = c.stunPort;
		user.RegVal = c.regVal;
		user.displayName = c.display;
		user.Transport = c.transport;
		user.OutboundServer = "out.example.org";
		user.OutboundPort = 5080;
		theUser() = user;
		CreateFrame();
		ASSERT_TRUE(m_frame->SignIn());
		const auto init = TavrelRecording::CallsOf("Tavrel_initialize").at(0);
		EXPECT_EQ(init.args.at(1), std::to_string(c.transport));
		const auto setUser = TavrelRecording::CallsOf("Tavrel_setUser").at(0);
		// setUser takes 13 arguments. Index 5 is the local port, which is drawn at random, so the
		// expected list copies it from the call itself and checks its range separately.
		ASSERT_EQ(setUser.args.size(), 13u);
		const std::string display = latin ? "Zo\xC3\xAB" : c.display;
		const Calls expected = {"alice",
		                        display,
		                        "alice",
		                        "alicepw",
		                        c.localIp,
		                        setUser.args[5],
		                        "",
		                        "127.0.0.1",
		                        "5099",
		                        c.stunSent,
		                        std::to_string(c.stunPortSent),
		                        "out.example.org",
		                        "5080"};
		EXPECT_EQ(setUser.args, expected);
		const int port = std::atoi(setUser.args[5].c_str());
		EXPECT_GE(port, 5000);
		EXPECT_LT(port, 9000);
		EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_registerServer").at(0).args.at(0), std::to_string(c.expires));
		// The service's server replaces the account's for the rest of the run; the STUN server is kept.
		EXPECT_EQ(theUser().ProxyServer, "127.0.0.1");
		// Sign-in writes back into theUser(): proxy server and port become the service's, the
		// domain is cleared, and a STUN port of 0 becomes the 3478 that was sent.
		EXPECT_EQ(theUser().ProxyPort, 5099);
		EXPECT_EQ(theUser().UserDomain, "");
		EXPECT_EQ(theUser().StunServerPort, c.stunPortSent);
		// The password stays in its stored form.
		EXPECT_EQ(theUser().Password, Stored("alicepw"));
		// Restoring UTF-8 before the next case matters, because the other cases and later tests
		// read narrow strings as UTF-8.
		if (latin)
			SetAnsiCodePage(CP_UTF8);
		// Destroying the frame makes the next CreateFrame start from a fresh window and a fresh
		// SDK instance.
		m_frame.reset();
	}
}

TEST_F(MainFrameTest, EverySignInPicksItsOwnLocalPortInRange)
{
	CreateFrame();
	std::set<std::string> ports;
	// Each cycle signs out again before the next sign-in, so every draw comes from a new instance.
	// back() picks that cycle's setUser.
	for (int i = 0; i < 12; ++i) {
		ASSERT_TRUE(m_frame->SignIn());
		const auto setUser = TavrelRecording::CallsOf("Tavrel_setUser").back();
		const int port = std::atoi(setUser.args.at(5).c_str());
		EXPECT_GE(port, 5000);
		EXPECT_LT(port, 9000);
		ports.insert(setUser.args.at(5));
		m_frame->SignOut(false);
	}
	// Twelve draws from 4000 ports: a repeat of one value throughout means the generator is not random.
	EXPECT_GT(ports.size(), 6u);
}

// Every failure ends with Tavrel_unInitialize as the last call, leaves no SDK handle and shows the
// status text for the failing step. The tail lists what was called from the initialise onward;
// after a failure no further setup call is made.
TEST_F(MainFrameTest, SignInFailureLadder)
{
	struct Case {
		const char *name;
		std::function<void()> script;
		int text;
		bool userNameFirst;
		Calls tail; // the calls from Tavrel_initialize on
	};
	const Case cases[] = {
	    {"initialise fails",
	     [] { TavrelRecording::PushResult("Tavrel_initialize", 3); },
	     35006,
	     false,
	     {"Tavrel_initialize", "Tavrel_unInitialize"}},
	    {"initialise fails with a handle",
	     [] { TavrelRecording::SetInitializeErrorWithHandle(3); },
	     35006,
	     false,
	     {"Tavrel_initialize", "Tavrel_unInitialize"}},
	    {"set user fails",
	     [] { TavrelRecording::PushResult("Tavrel_setUser", -1); },
	     35018,
	     false,
	     {"Tavrel_initialize", "Tavrel_getMicVolume", "Tavrel_getSpeakerVolume", "Tavrel_setUser",
	      "Tavrel_unInitialize"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		TavrelRecording::Reset();
		CreateFrame();
		// The script runs after creation and before SignIn, so the primed result is taken by the
		// sign-in's own call of that name.
		c.script();
		EXPECT_FALSE(m_frame->SignIn());
		EXPECT_EQ(Names(), c.tail);
		EXPECT_FALSE(m_frame->IsSdkInitialized());
		EXPECT_EQ(TavrelRecording::CurrentHandle(), nullptr);
		EXPECT_EQ(m_frame->GetStatusText(), Text(L"MAIN_WND", c.text));
		m_frame.reset();
	}
	// Registration request refused: everything applied, then the instance goes.
	TavrelRecording::Reset();
	CreateFrame();
	// A result pushed once is used once: the retry in the last step gets the default result and
	// succeeds without a Reset.
	TavrelRecording::PushResult("Tavrel_registerServer", -1);
	EXPECT_FALSE(m_frame->SignIn());
	const Calls names = Names();
	// The refusal comes after every setup call, so the last two calls are the register attempt and
	// the cleanup.
	ASSERT_GE(names.size(), 2u);
	EXPECT_EQ(names[names.size() - 2], "Tavrel_registerServer");
	EXPECT_EQ(names.back(), "Tavrel_unInitialize");
	EXPECT_FALSE(m_frame->IsSdkInitialized());
	EXPECT_EQ(m_frame->GetStatusText(), Text(L"MAIN_WND", 35007));
	// A later sign-in works again.
	EXPECT_TRUE(m_frame->SignIn());
	EXPECT_TRUE(m_frame->IsSdkInitialized());
}

// --- Routing --------------------------------------------------------------------------------------------------

TEST_F(MainFrameTest, ReceiverPostsAndTheWindowFreesEveryType)
{
	// The database is opened with the user table before sign-in, so that the event handlers driven
	// below have it open.
	ASSERT_TRUE(theDatabase().Open(m_home.path("events.db")));
	ASSERT_TRUE(theDatabase().Exec(DatabaseSchema::CreateStatement(DatabaseSchema::User)));
	CMainFrame &frame = SignedIn();
	// The registration failure signs out and brings the login window, which signs in again at once.
	const auto signInAgain = [](CWnd &window) {
		// Sign-out resets theUser() (see SignOutOrder). The script puts the good account back and
		// answers IDOK, which lets the frame sign in again.
		EXPECT_NE(dynamic_cast<CLoginWnd *>(&window), nullptr);
		theUser() = GoodAccount();
		window.EndDialog(IDOK);
	};
	// The box that tells why comes first; it only needs its OK.
	const auto answerTheBox = [](CWnd &window) {
		// For the login window it returns false, so that window goes to the named script above.
		// Any other modal, such as the box with the reason, is closed with OK and counts as
		// handled.
		if (dynamic_cast<CLoginWnd *>(&window))
			return false;
		window.EndDialog(IDOK);
		return true;
	};
	const ExpectModalRun login({{"login window after the registration failure", signInAgain}}, answerTheBox);
	// The list ends with 5, 9 and the unknown 99, and each type uses status code 403. Whatever a
	// type does, its event must be freed: the live count has to drop back to the baseline.
	for (int type : {1, 2, 3, 4, 6, 7, 8, 12, 13, 14, 15, 18, 19, 20, 21, 24, 28, 31, 32, 33, 34, 35, 5, 9, 99}) {
		SCOPED_TRACE(type);
		TavrelEventFields fields;
		fields.type = type;
		fields.statusCode = 403;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		// Handed over, not yet handled: the event lives until the window routes it.
		EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents + 1);
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	}
	// Exactly one type brought the login window. SignedIn's own initialise is not in the record,
	// so the single Tavrel_initialize is the sign-in made after that failure.
	EXPECT_EQ(login.runs(), 1);
	EXPECT_TRUE(frame.IsSdkInitialized());
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_initialize").size(), 1u) << "signed in again after the failure";
}

TEST_F(MainFrameTest, RegistrationEventsOnTheMainWindow)
{
	CMainFrame &frame = SignedIn();
	// Starting on the history tab shows that the success event itself switches to the call tab.
	frame.ShowTab(CMainFrame::TAB_HISTORY);

	TavrelEventFields success;
	success.type = TAVREL_REGISTER_SUCCESS;
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(success));
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	EXPECT_EQ(VisibleTab(), 1);
	EXPECT_EQ(StatusButtonText(), Text(L"MENU_STATUS", 16000));
	// Joining the clipboard viewer chain happens on registration success, not on sign-in (compare
	// EventsOfAnInstanceThatIsGoneAreFreedNotRouted).
	EXPECT_TRUE(frame.IsInClipboardViewerChain());
	// The call tab marks the account registered and names it in the status line.
	EXPECT_TRUE(frame.IsRegistered());
	EXPECT_EQ(frame.GetStatusText(), L"alice");

	// Presence and message types reach only the contacts window: the tab stays as it is.
	frame.ShowTab(CMainFrame::TAB_CONTACTS);
	// These six types are all raised before a single wait, so they are handled in one batch. None
	// of them changes the tab or the registered mark.
	for (int type : {28, 31, 32, 33, 34, 35}) {
		TavrelEventFields presence;
		presence.type = type;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(presence));
	}
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	EXPECT_EQ(VisibleTab(), 0);
	EXPECT_TRUE(frame.IsRegistered());

	// A failure clears the mark and signs out: unregistered, the instance gone, the login window offered.
	int logins = 0;
	std::vector<std::wstring> shown;
	// The hook checks that the instance is gone before any modal opens. It records the reason box
	// first and the login window after it, closing the box with OK and the login window with
	// IDCLOSE.
	SetModalRunHook([&](CWnd &window) {
		EXPECT_FALSE(frame.IsSdkInitialized()) << "signed out before the login window";
		if (auto *box = dynamic_cast<CMessageBox *>(&window)) {
			shown.push_back(L"box: " + box->m_strTitle.str() + L": " + box->GetText().str());
			window.EndDialog(IDOK);
			return;
		}
		shown.push_back(dynamic_cast<CLoginWnd *>(&window) ? L"login" : L"another window");
		++logins;
		// IDCLOSE means no new sign-in, so the frame stays uninitialised for the checks below.
		window.EndDialog(IDCLOSE);
	});
	TavrelRecording::ClearCalls();
	TavrelEventFields failure;
	failure.type = TAVREL_REGISTER_FAILURE;
	failure.statusCode = 403;
	failure.statusText = "Forbidden";
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(failure));
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	// The failure clears the registered mark before signing out. With the mark off, sign-out skips
	// unRegisterServer, and Tavrel_unInitialize is the only call.
	EXPECT_FALSE(frame.IsRegistered());
	EXPECT_FALSE(frame.IsSdkInitialized());
	EXPECT_EQ(logins, 1);
	// Not registered any more, so nothing to unregister.
	EXPECT_EQ(Names(), Calls{"Tavrel_unInitialize"});
	EXPECT_EQ(StatusButtonText(), Text(L"MENU_STATUS", 16005));
	// The user still sees why: on every line and in the status line.
	CCallPhonesWnd *lines = frame.GetCallPhonesWnd();
	ASSERT_NE(lines, nullptr);
	// The reason is text 30014 followed by " <status code> - <status text>", here " 403 -
	// Forbidden".
	const CString reason = Text(L"CALL_WND", 30014) + L" 403 - Forbidden";
	// The login window comes back over those texts: a skinned box tells the reason first, in the chosen language.
	EXPECT_EQ(shown,
	          (std::vector<std::wstring>{L"box: " + Text(L"DLG_LOGIN", 20000).str() + L": " + reason.str(), L"login"}));
	EXPECT_EQ(lines->GetDlgItem(CCallPhonesWnd::IDC_STA_LINE2)->GetWindowTextString(), reason);
	// Every line of the call tab carries the same reason and has its party text emptied.
	for (int line = 1; line <= CCallPhonesWnd::LineCount; ++line) {
		EXPECT_EQ(lines->GetSession(line).GetStatusText(), reason) << line;
		EXPECT_EQ(lines->GetSession(line).GetPartyText(), L"") << line;
	}
	// The main status line shows the account name, a colon, then text 30013, not the full reason.
	EXPECT_EQ(frame.GetStatusText(), L"alice: " + Text(L"CALL_WND", 30013));
}

TEST_F(MainFrameTest, NullEventAndNullParameter)
{
	CMainFrame &frame = SignedIn();
	const int before = SdkEvent::LiveCount();
	// A null event from the SDK posts nothing.
	__VOIP_EVENT receiver(frame.GetSafeHwnd(), 1);
	// A null event from the SDK is dropped before any post, so the live count does not change.
	receiver.OnEvent(nullptr);
	RunEventsFor(50);
	EXPECT_EQ(SdkEvent::LiveCount(), before);
	// The window returns 1 when the message carries no event. It returns 0 when it handled the
	// event, and it frees that event, as the live count returning to before shows.
	EXPECT_EQ(frame.SendMessage(WM_VOIP_EVENT, 0, 0), 1);
	TavrelEventFields fields;
	fields.type = TAVREL_REGISTER_SUCCESS;
	SdkEvent *event = SdkEvent::Create(fields);
	EXPECT_EQ(frame.SendMessage(WM_VOIP_EVENT, WPARAM(event), 0), 0);
	EXPECT_EQ(SdkEvent::LiveCount(), before);
}

TEST_F(MainFrameTest, ReceiverFreesWhatItCannotPost)
{
	CMainFrame &frame = CreateFrame();
	// The handle is kept so that, once the window is destroyed, the receiver still points at a
	// handle that is no longer a window.
	const HWND gone = frame.GetSafeHwnd();
	__VOIP_EVENT receiver(gone, 1);
	m_frame.reset(); // no main window any more: the receiver still holds its handle
	ASSERT_FALSE(IsWindow(gone));
	TavrelEventFields fields;
	fields.type = TAVREL_INVITE_INCOMING;
	// Posting to the dead handle fails, and the receiver frees the event itself, so nothing leaks.
	// A receiver made with a null handle does the same.
	receiver.OnEvent(SdkEvent::Create(fields));
	EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
	__VOIP_EVENT noWindow(nullptr, 1);
	noWindow.OnEvent(SdkEvent::Create(fields));
	EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
}

TEST_F(MainFrameTest, ReceiverPostsUntilToldToStop)
{
	CMainFrame &frame = CreateFrame();
	// Generation 1 is not the frame's (it has not signed in): what arrives is freed without being routed.
	__VOIP_EVENT receiver(frame.GetSafeHwnd(), 1);
	TavrelEventFields fields;
	fields.type = TAVREL_INVITE_INCOMING;
	// Generation 1 is not the frame's, since the frame has not signed in. The event is still
	// posted, which is why the count is one above the baseline at first, and the window frees it
	// without routing it.
	receiver.OnEvent(SdkEvent::Create(fields));
	EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents + 1) << "queued for the window";
	EXPECT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	// A window being destroyed still takes posts it will never handle: a stopped receiver frees at once.
	receiver.StopPosting();
	// After StopPosting the receiver frees at once, even though the window is still valid and
	// would accept the post.
	receiver.OnEvent(SdkEvent::Create(fields));
	EXPECT_TRUE(IsWindow(frame.GetSafeHwnd()));
	EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
}

TEST_F(MainFrameTest, EventsFromTheSdkAfterTheWindowWentAreFreed)
{
	CMainFrame &frame = SignedIn();
	const HWND gone = frame.GetSafeHwnd();
	// The window goes while its SDK instance, and so its receiver, still run.
	frame.DestroyWindow();
	// Destroying the window does not sign out: the SDK instance and its receiver keep running and
	// can still raise events.
	ASSERT_FALSE(IsWindow(gone));
	ASSERT_TRUE(frame.IsSdkInitialized());
	TavrelEventFields fields;
	fields.type = TAVREL_INVITE_INCOMING;
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
	// RaiseEventFromThread has returned when the count is checked, so the event was freed at once,
	// with no wait: the window was gone.
	EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
}

// Events the SDK posted that were still queued when the main window went (an exit, or the window destroyed
// while its instance ran) are freed with the window, and those it handled before are not freed twice.
TEST_F(MainFrameTest, EventsStillQueuedWhenTheWindowGoesAreFreedWithIt)
{
	// Two ways for the window to go. Each is run on a fresh sign-in, and the recording is reset
	// between them.
	const struct {
		const char *name;
		std::function<void(CMainFrame &)> end;
	} ends[] = {
	    {"destroyed", [](CMainFrame &frame) { frame.DestroyWindow(); }},
	    {"exit", [](CMainFrame &frame) { frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_EXIT, 0), 0); }},
	};
	for (const auto &end : ends) {
		SCOPED_TRACE(end.name);
		CMainFrame &frame = SignedIn();
		TavrelEventFields fields;
		fields.type = TAVREL_WAITING_MESSAGE;
		fields.waitingMessageCount = 1;
		// One handled before the window goes, two still queued when it goes.
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		// The first event is waited for until it is handled and freed. It must not be freed a
		// second time when the window goes.
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		// This thread pumps no messages between the two raises, so both events are still queued:
		// two above the baseline.
		ASSERT_EQ(SdkEvent::LiveCount(), m_liveEvents + 2) << "queued for the window";
		end.end(frame);
		ASSERT_FALSE(frame.IsWindow());
		// Destroying the frame frees what was still queued; the count then returns to the
		// baseline.
		m_frame.reset();
		EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
		// What was queued for the gone window reaches nobody.
		RunEventsFor(50);
		// Pumping afterwards checks that the stale posts for the gone window neither reach a
		// handler nor change the count again.
		EXPECT_EQ(SdkEvent::LiveCount(), m_liveEvents);
		TavrelRecording::Reset();
	}
}

TEST_F(MainFrameTest, EventsOfAnInstanceThatIsGoneAreFreedNotRouted)
{
	CMainFrame &frame = SignedIn();
	frame.ShowTab(CMainFrame::TAB_CONTACTS);
	TavrelEventFields success;
	success.type = TAVREL_REGISTER_SUCCESS;
	// Raised on this thread: queued, not yet handled, when the sign-out runs.
	ASSERT_TRUE(TavrelRecording::RaiseEvent(success));
	// RaiseEvent on this thread only queues the event. SignOut(true) runs before the queue is
	// pumped, so the success event belongs to an instance that is gone when it is handled.
	frame.SignOut(true);
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	// The stale event was freed without being routed: the tab is still contacts, and the clipboard
	// chain was not joined.
	EXPECT_EQ(VisibleTab(), 0);
	EXPECT_FALSE(frame.IsInClipboardViewerChain());

	// The same after a new sign-in: only the new instance's events count.
	theUser() = GoodAccount();
	ASSERT_TRUE(frame.SignIn());
	frame.ShowTab(CMainFrame::TAB_CONTACTS);
	ASSERT_TRUE(TavrelRecording::RaiseEvent(success));
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	// The same event type from the new instance is routed: tab 1 and the clipboard chain, as in
	// RegistrationEventsOnTheMainWindow.
	EXPECT_EQ(VisibleTab(), 1);
	EXPECT_TRUE(frame.IsInClipboardViewerChain());
}

// --- Applying the options -------------------------------------------------------------------------------------

TEST_F(MainFrameTest, ApplySettingsTable)
{
	// Each case edits the options or the account, applies them, and compares the exact call texts.
	// The expected list is the defaults with some entries replaced.
	struct Case {
		const char *name;
		std::function<void(OptionsInfo &, UserInfo &)> edit;
		Calls expected;
	};
	// The call tab reads the two volumes back after the devices and after the media settings.
	const Calls defaults = {"Tavrel_disableCallForward()",
	                        "Tavrel_setAudioDeviceId(0, 0)",
	                        "Tavrel_setVideoDeviceId(0)",
	                        "Tavrel_getMicVolume()",
	                        "Tavrel_getSpeakerVolume()",
	                        "Tavrel_enableAEC(1)",
	                        "Tavrel_enableAGC(1)",
	                        "Tavrel_enableVAD(0)",
	                        "Tavrel_enableCNG(0)",
	                        "Tavrel_setVideoResolution(352, 288)",
	                        "Tavrel_setRtpPortRange(0, 0, 0, 0)",
	                        "Tavrel_setRtpKeepAlive(1, 126, 0)",
	                        "Tavrel_getMicVolume()",
	                        "Tavrel_getSpeakerVolume()",
	                        "Tavrel_clearAudioCodec()",
	                        "Tavrel_addAudioCodec(101)",
	                        "Tavrel_clearVideoCodec()",
	                        "Tavrel_setVideoQos(0, 0)",
	                        "Tavrel_setAudioQos(0, 0, 0)"};
	// Each change replaces one default entry with zero or more calls. Going from the highest index
	// down keeps the lower indexes valid. For example, {5, {"Tavrel_setVideoBitrate(128)",
	// "Tavrel_enableAEC(1)"}} puts the bit-rate call just before AEC.
	auto with = [&](std::initializer_list<std::pair<size_t, std::vector<std::string>>> changes) {
		// Replaces entry i of the defaults with the given calls (none removes it); applied from the back.
		Calls calls = defaults;
		std::vector<std::pair<size_t, std::vector<std::string>>> list(changes);
		for (auto it = list.rbegin(); it != list.rend(); ++it) {
			calls.erase(calls.begin() + long(it->first));
			calls.insert(calls.begin() + long(it->first), it->second.begin(), it->second.end());
		}
		return calls;
	};
	const Case cases[] = {
	    {"defaults", [](OptionsInfo &, UserInfo &) {}, defaults},
	    {"both forward targets: always wins",
	     [](OptionsInfo &o, UserInfo &) {
		     // With both targets set, the always-forward target wins and is sent with mode 0; the
		     // busy-only case below sends mode 1.
		     o.ForwardTo = "200";
		     o.BusyForwardTo = "300";
	     },
	     with({{0, {"Tavrel_enableCallForward(0, 200)"}}})},
	    {"busy forward", [](OptionsInfo &o, UserInfo &) { o.BusyForwardTo = "300"; },
	     with({{0, {"Tavrel_enableCallForward(1, 300)"}}})},
	    {"devices",
	     [](OptionsInfo &o, UserInfo &) {
		     // Device ids replace only their own entries, 1 and 2. The volume reads after them
		     // stay as in the defaults.
		     o.AudioInputDeviceId = 2;
		     o.AudioOutputDeviceId = 1;
		     o.VideoDeviceId = 3;
	     },
	     with({{1, {"Tavrel_setAudioDeviceId(2, 1)"}}, {2, {"Tavrel_setVideoDeviceId(3)"}}})},
	    {"bit rate level 0", [](OptionsInfo &o, UserInfo &) { o.VideoImageQualityLevel = 0; },
	     with({{5, {"Tavrel_setVideoBitrate(128)", "Tavrel_enableAEC(1)"}}})},
	    {"bit rate level 3", [](OptionsInfo &o, UserInfo &) { o.VideoImageQualityLevel = 3; },
	     with({{5, {"Tavrel_setVideoBitrate(1024)", "Tavrel_enableAEC(1)"}}})},
	    {"bit rate level 6", [](OptionsInfo &o, UserInfo &) { o.VideoImageQualityLevel = 6; },
	     with({{5, {"Tavrel_setVideoBitrate(2000)", "Tavrel_enableAEC(1)"}}})},
	    {"bit rate level 7", [](OptionsInfo &o, UserInfo &) { o.VideoImageQualityLevel = 7; }, defaults},
	    {"audio processing flipped",
	     [](OptionsInfo &o, UserInfo &) {
		     // Each of the four flags drives its own enable call with 0 or 1, in the fixed order
		     // AEC, AGC, VAD, CNG.
		     o.AEC = false;
		     o.AGC = false;
		     o.VAD = true;
		     o.CNG = true;
	     },
	     with({{5, {"Tavrel_enableAEC(0)"}},
	           {6, {"Tavrel_enableAGC(0)"}},
	           {7, {"Tavrel_enableVAD(1)"}},
	           {8, {"Tavrel_enableCNG(1)"}}})},
	    {"resolution 0", [](OptionsInfo &o, UserInfo &) { o.VideoResolution = 0; },
	     with({{9, {"Tavrel_setVideoResolution(176, 144)"}}})},
	    {"resolution 5", [](OptionsInfo &o, UserInfo &) { o.VideoResolution = 5; },
	     with({{9, {"Tavrel_setVideoResolution(1280, 720)"}}})},
	    {"resolution 9", [](OptionsInfo &o, UserInfo &) { o.VideoResolution = 9; }, defaults},
	    {"srtp", [](OptionsInfo &, UserInfo &u) { u.Srtp = true; },
	     with({{10, {"Tavrel_setSrtpPolicy(2)", "Tavrel_setRtpPortRange(0, 0, 0, 0)"}}})},
	    {"port ranges",
	     [](OptionsInfo &o, UserInfo &) {
		     // The four port values go in a single call, audio range first and then video. Zeros
		     // in the defaults mean no range is set.
		     o.AudioRtpMiniPort = 10000;
		     o.AudioRtpMaxPort = 10100;
		     o.VideoRtpMiniPort = 20000;
		     o.VideoRtpMaxPort = 20100;
	     },
	     with({{10, {"Tavrel_setRtpPortRange(10000, 10100, 20000, 20100)"}}})},
	    {"session timer", [](OptionsInfo &o, UserInfo &) { o.SessionTimerTime = 1800; },
	     with({{11, {"Tavrel_enableSessionTimer(1800, 0)", "Tavrel_setRtpKeepAlive(1, 126, 0)"}}})},
	    {"keep-alive off",
	     [](OptionsInfo &o, UserInfo &) {
		     // With keep-alive off, its payload and interval are still sent, as 0, 13, 3000.
		     o.RtpKeepLive = false;
		     o.RtpKeepAlivePayload = 13;
		     o.DeltaTransmitTimeMS = 3000;
	     },
	     with({{11, {"Tavrel_setRtpKeepAlive(0, 13, 3000)"}}})},
	    {"audio codecs with unknown and empty names",
	     [](OptionsInfo &o, UserInfo &) {
		     // Four enabled names give three codec numbers before the 101 that every list ends
		     // with, as in the defaults: a name with no number gets no call. Unset slots in
		     // between and the disabled name add nothing.
		     o.EnableAudioCodec1 = "g.711 ULAW";
		     o.EnableAudioCodec2 = "Opus";
		     o.EnableAudioCodec4 = "G.729";
		     o.EnableAudioCodec11 = "AMR";
		     o.DisableAudioCodec1 = "GSM";
	     },
	     with({{15,
	            {"Tavrel_addAudioCodec(0)", "Tavrel_addAudioCodec(18)", "Tavrel_addAudioCodec(98)",
	             "Tavrel_addAudioCodec(101)"}}})},
	    {"video codecs",
	     [](OptionsInfo &o, UserInfo &) {
		     // The clear call is part of the replacement, so entry 16 is followed by two adds.
		     // Three enabled names give two numbers, and the disabled H.263 adds none.
		     o.EnableVideoCodec1 = "H.264";
		     o.EnableVideoCodec2 = "VP8";
		     o.EnableVideoCodec3 = "h.263+(1998)";
		     o.DisableVideoCodec1 = "H.263";
	     },
	     with({{16, {"Tavrel_clearVideoCodec()", "Tavrel_addVideoCodec(125)", "Tavrel_addVideoCodec(115)"}}})},
	    {"qos",
	     [](OptionsInfo &o, UserInfo &) {
		     // The first QoS argument is 1 only when a DSCP is set. The priority case below shows
		     // that the audio priority is sent even when the flag is 0.
		     o.VideoDSCP = 34;
		     o.AudioDSCP = 46;
		     o.Priority = 5;
	     },
	     with({{17, {"Tavrel_setVideoQos(1, 34)"}}, {18, {"Tavrel_setAudioQos(1, 46, 5)"}}})},
	    {"priority without audio mark", [](OptionsInfo &o, UserInfo &) { o.Priority = 3; },
	     with({{18, {"Tavrel_setAudioQos(0, 0, 3)"}}})},
	};
	// A single signed-in frame serves every case, so each case resets the options and turns SRTP
	// off before its edit.
	CMainFrame &frame = SignedIn();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		theOptions() = OptionsInfo();
		// The resolution mark is cleared so that each case starts from the same state before
		// ApplySettings runs.
		theOptions().resolutionChanged = false;
		UserInfo user = theUser();
		user.Srtp = false;
		theUser() = user;
		c.edit(theOptions(), theUser());
		TavrelRecording::ClearCalls();
		frame.ApplySettings();
		EXPECT_EQ(TavrelRecording::CallTexts(), c.expected);
	}
}

// ApplySettings without an instance sends nothing and leaves the resolution mark set. The next
// sign-in applies the settings and clears the mark.
TEST_F(MainFrameTest, ResolutionMarkIsClearedAndSettingsWithoutInstanceSendNothing)
{
	CMainFrame &frame = CreateFrame();
	theOptions().resolutionChanged = true;
	frame.ApplySettings();
	EXPECT_TRUE(TavrelRecording::Calls().empty());
	EXPECT_TRUE(theOptions().resolutionChanged);
	ASSERT_TRUE(frame.SignIn());
	EXPECT_FALSE(theOptions().resolutionChanged);
	// This private message clears the audio codec list at once, through the live instance.
	frame.SendMessage(CMainFrame::WM_CLEAR_AUDIO_CODECS);
	EXPECT_EQ(TavrelRecording::CallTexts().back(), "Tavrel_clearAudioCodec()");
}

TEST_F(MainFrameTest, CodecNumbers)
{
	// Name matching ignores case ("aLaw"). A name the table does not know, including the empty
	// one, gives -1.
	EXPECT_EQ(CMainFrame::AudioCodecNumber("G.711 aLaw"), 8);
	EXPECT_EQ(CMainFrame::AudioCodecNumber("speex-wb"), 102);
	// "G.722.1" and "G.722" get different numbers, so a shared prefix does not make a match.
	EXPECT_EQ(CMainFrame::AudioCodecNumber("G.722.1"), 121);
	EXPECT_EQ(CMainFrame::AudioCodecNumber("G.722"), 9);
	EXPECT_EQ(CMainFrame::AudioCodecNumber(""), -1);
	EXPECT_EQ(CMainFrame::AudioCodecNumber("H.263"), -1);
	// The audio and video tables are separate: a video name gives -1 as audio, and an audio name
	// gives -1 as video.
	EXPECT_EQ(CMainFrame::VideoCodecNumber("H.263"), 34);
	EXPECT_EQ(CMainFrame::VideoCodecNumber("G.729"), -1);
}

// --- Sign-out and exit ----------------------------------------------------------------------------------------

TEST_F(MainFrameTest, SignOutOrder)
{
	// Sign-out stops the local picture and unregisters only when the registered mark is set.
	// Tavrel_unInitialize always comes last.
	struct Case {
		const char *name;
		bool registered;
		Calls expected;
	};
	for (const Case &c :
	     {Case{"registered", true, {"Tavrel_displayLocalVideo", "Tavrel_unRegisterServer", "Tavrel_unInitialize"}},
	      Case{"not registered", false, {"Tavrel_unInitialize"}}}) {
		SCOPED_TRACE(c.name);
		theUser() = GoodAccount();
		CMainFrame &frame = SignedIn();
		frame.SetRegistered(c.registered);
		// The handle is read before sign-out because SignOut clears it. Every recorded call must
		// have been made on that handle.
		const TAVREL_HANDLE handle = frame.GetSdkHandle();
		frame.SignOut(true);
		EXPECT_EQ(Names(), c.expected);
		for (const auto &call : TavrelRecording::Calls()) {
			EXPECT_EQ(call.handle, handle);
		}
		EXPECT_FALSE(frame.IsSdkInitialized());
		EXPECT_FALSE(frame.IsRegistered());
		EXPECT_EQ(frame.GetStatusText(), Text(L"MAIN_WND", 35004));
		UserInfo reset;
		reset.Reset();
		// Sign-out resets theUser() to the same value a freshly Reset UserInfo has.
		EXPECT_EQ(theUser(), reset);
		m_frame.reset();
		TavrelRecording::Reset();
	}
}

// Without an instance, sign-out returns before touching anything: no calls, the account is kept,
// and the status text is untouched.
TEST_F(MainFrameTest, SignOutWithoutInstanceSendsNothingAndKeepsTheAccount)
{
	CMainFrame &frame = CreateFrame();
	frame.SetStatusText(L"before");
	frame.SignOut(true);
	EXPECT_TRUE(TavrelRecording::Calls().empty());
	EXPECT_EQ(theUser(), GoodAccount());
	EXPECT_EQ(frame.GetStatusText(), L"before");
}

TEST_F(MainFrameTest, SignOutCommandSignsOutAndStaysOutWithoutLogin)
{
	CMainFrame &frame = SignedIn();
	frame.SetRegistered(1);
	// The login window is expected exactly once, and IDCLOSE leaves the frame signed out.
	const ExpectModalRun login("login window after the sign-out", [](CWnd &window) { window.EndDialog(IDCLOSE); });
	frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_SIGN_OUT, 0), 0);
	EXPECT_EQ(Names(), (Calls{"Tavrel_displayLocalVideo", "Tavrel_unRegisterServer", "Tavrel_unInitialize"}));
	EXPECT_EQ(StatusButtonText(), Text(L"MENU_STATUS", 16005));
	EXPECT_FALSE(frame.IsSdkInitialized());
	// The signing-out state is over when the command returns, and the window stays alive.
	EXPECT_FALSE(frame.IsSigningOut());
	EXPECT_TRUE(frame.IsWindow());
	EXPECT_EQ(login.runs(), 1);
}

// Exit runs the same SDK sequence as a registered sign-out, then closes the database, destroys the
// window and clears the main window handle.
TEST_F(MainFrameTest, ExitOrder)
{
	const std::string dbPath = m_home.path("exit.db");
	ASSERT_TRUE(theDatabase().Open(dbPath));
	CMainFrame &frame = SignedIn();
	frame.SetRegistered(1);
	frame.ShowWindow(SW_SHOW);
	frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_EXIT, 0), 0);
	EXPECT_EQ(Names(), (Calls{"Tavrel_displayLocalVideo", "Tavrel_unRegisterServer", "Tavrel_unInitialize"}));
	EXPECT_FALSE(theDatabase().IsOpen());
	EXPECT_FALSE(frame.IsWindow());
	EXPECT_EQ(CMainFrame::MainWindowHandle(), nullptr);
	UserInfo reset;
	reset.Reset();
	// Exit also resets the account, so a plain UserInfo with Reset() applied compares equal.
	EXPECT_EQ(theUser(), reset);
}

// The login window after a sign-out: each showing ends as the script says, with this account in theUser().

} // namespace
