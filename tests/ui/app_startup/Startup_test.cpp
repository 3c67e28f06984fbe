// Start-up and shut-down of the application object, run against the carried skin and language files in a
// temporary program folder, with message boxes and the login window answered by the test.
#include "ui/app_startup/StartupFixture.h"

#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"

#include "support/EventWait.h"
#include "support/TempHome.h"
#include "support/WindowSnapshot.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "win/EmbeddedResource.h"
#include "win/Files.h"
#include "win/Kernel.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A text of the language; section null: the fixed text of a failed language load.
// file: a skin file under the program folder the text names after the language text, as not written.
struct BoxText {
	const wchar_t *section;
	int key;
	const char *file = nullptr;
};
// No section, so Expected gives the fixed English text.
const BoxText LanguageFailed{nullptr, 0};

// Builds the exact expected text: the fixed text without a section, otherwise the source text and,
// for a file, a blank line and "<program>/Skins/Orvane/the.xui (Permission denied)".
CString Expected(const BoxText &box, const std::string &program)
{
	if (!box.section)
		return CString(L"Load language file failed, Softphone will exit.");
	CString text = Text(box.section, box.key);
	if (box.file)
		text += CStringFromUtf8("\n\n" + program + "/" + box.file + " (Permission denied)");
	return text;
}

// A file where the language folder belongs: no language file can be written.
void BreakLanguageFolder(Startup &t) { WriteTestFile(t.program() + "/Language", "not a folder"); }

struct Scenario {
	const char *name;
	std::function<void(Startup &)> prepare;
	std::function<void(CWnd &, int)> login; // null: the login window is cancelled
	bool started;
	int loginRuns;
	std::vector<BoxText> boxes;
	// Whether the connection is open afterwards; none where the open itself failed.
	std::optional<bool> databaseOpenAfter;
};

void PrintTo(const Scenario &scenario, std::ostream *out) { *out << scenario.name; }

// Parametrised by Scenario; Startup's SetUp and TearDown run around each.
class StartupScenario : public Startup, public testing::WithParamInterface<Scenario> {};

const Scenario scenarios[] = {
    {"LanguageLoadFailed", BreakLanguageFolder, nullptr, false, 0, {LanguageFailed}, true},
    {"LanguageAndOleFailedShowsOnlyTheLanguageText",
     [](Startup &t) {
	     // With the language folder broken and OLE failing, only the language box appears, so the
	     // language failure ends the start before OLE is reported.
	     BreakLanguageFolder(t);
	     SetOleInitResultForTesting(false);
     },
     nullptr,
     false,
     0,
     {LanguageFailed},
     true},
    {"OleFailed",
     [](Startup &) { SetOleInitResultForTesting(false); },
     nullptr,
     false,
     0,
     {BoxText{L"APP_INSTANCE", 37004}},
     true},
    {"OleFailureComesBeforeSecondInstanceAndDatabase",
     [](Startup &t) {
	     // Only the OLE box appears although another instance holds the event and the data folder
	     // is broken: OLE is checked before both, and no database state is compared.
	     SetOleInitResultForTesting(false);
	     t.HoldInstanceEvent();
	     t.BreakDataFolder();
     },
     nullptr,
     false,
     0,
     {BoxText{L"APP_INSTANCE", 37004}},
     std::nullopt},
    {"SecondInstanceComesBeforeDatabase",
     [](Startup &t) {
	     // The instance box comes and the database is never reached.
	     t.HoldInstanceEvent();
	     t.BreakDataFolder();
     },
     nullptr,
     false,
     0,
     {BoxText{L"APP_INSTANCE", 37003}},
     std::nullopt},
    {"DatabaseFailed",
     [](Startup &t) { t.BreakDataFolder(); },
     nullptr,
     false,
     0,
     {BoxText{L"APP_INSTANCE", 37000}},
     std::nullopt},
    {"SkinFailed",
     [](Startup &t) {
	     // A broken layout that start-up cannot replace: the message names it.
	     const std::string layout = t.program() + "/Skins/Orvane/the.xui";
	     // The layout parses as the wrong version and cannot be replaced (0444), so the box names
	     // the file with "Permission denied".
	     WriteTestFile(layout, "<LibUIDKUI><Version Version=\"0600\"/></LibUIDKUI>");
	     chmod(layout.c_str(), 0444);
     },
     nullptr,
     false,
     0,
     {BoxText{L"APP_INSTANCE", 37002, "Skins/Orvane/the.xui"}},
     false},
    {"CompleteAutomaticLoginAccountNeedsNoLoginWindow",
     [](Startup &t) {
	     // Stores a complete remembered account with automatic login, then clears the in-memory
	     // options and user so the start must read them back; the start goes on with no login
	     // window.
	     t.PrepareDatabase();
	     ASSERT_TRUE(theApp().OpenDatabase());
	     FillAccount(theUser());
	     theUser().autoLogin = 1;
	     theUser().XMPPUserName = "true"; // remembered, so the password is stored with the account
	     ASSERT_TRUE(theApp().SaveAccount());
	     theDatabase().Close();
	     theOptions() = OptionsInfo();
	     theUser() = UserInfo();
     },
     nullptr,
     true,
     0,
     {},
     true},
    {"LoginCancelledEndsWithoutMessage", nullptr, nullptr, false, 1, {}, true},
    {"ThreeFailedSavesEnd",
     [](Startup &t) {
	     // The trigger aborts every insert into User, so each save fails with box 20021 and the
	     // login window comes again; after the third failure the start ends.
	     t.PrepareDatabase("create trigger refuse before insert on User begin select raise(abort, 'refused'); end");
     },
     AcceptAccount,
     false,
     3,
     {BoxText{L"DLG_LOGIN", 20021}, BoxText{L"DLG_LOGIN", 20021}, BoxText{L"DLG_LOGIN", 20021}},
     false},
    {"OneFailedSaveThenAGoodOne",
     [](Startup &t) {
	     t.PrepareDatabase("create trigger refuse before insert on User begin select raise(abort, 'refused'); end");
     },
     [](CWnd &window, int run) {
	     // The trigger is dropped before the second save, so it succeeds: two runs, one box.
	     if (run == 2) {
		     ASSERT_TRUE(theDatabase().Exec("drop trigger refuse"));
	     }
	     AcceptAccount(window, run);
     },
     true,
     2,
     {BoxText{L"DLG_LOGIN", 20021}},
     true},
};

TEST_P(StartupScenario, RunsTheSequence)
{
	const Scenario &scenario = GetParam();
	if (scenario.prepare)
		scenario.prepare(*this);
	// A null login makes the fixture cancel the login window.
	login = scenario.login;

	const BOOL started = theApp().InitInstance();

	EXPECT_EQ(started != FALSE, scenario.started);
	EXPECT_EQ(loginRuns, scenario.loginRuns);
	// Every modal run must have been the login window, not another dialog.
	EXPECT_EQ(loginWindows, std::vector<bool>(size_t(scenario.loginRuns), true));
	std::vector<CString> expected;
	for (const BoxText &box : scenario.boxes)
		expected.push_back(Expected(box, program()));
	EXPECT_EQ(BoxTexts(), expected);
	// Every box, in every scenario, has the program name as caption, an OK button and the
	// information icon.
	for (const MessageBoxRequest &box : boxes) {
		EXPECT_EQ(box.caption, CString(L"Orvane"));
		EXPECT_EQ(box.flags, UINT(MB_OK | MB_ICONINFORMATION));
	}
	if (scenario.databaseOpenAfter) {
		EXPECT_EQ(theDatabase().IsOpen(), *scenario.databaseOpenAfter);
	}
	// Checked only when no other instance's event is held.
	if (!heldEvent) {
		EXPECT_TRUE(theApp().OptionsLoaded()) << "the options load always finishes";
	}

	std::vector<std::string> left;
	if (fs::is_directory(languageFolder()))
		for (const auto &entry : fs::directory_iterator(languageFolder()))
			left.push_back(entry.path().filename().string());
	// The message, and with it left.front(), is evaluated only when the check fails, so an empty
	// list is never read.
	EXPECT_TRUE(left.empty()) << "a language file is left: " << left.front();

	CUIWnd *main = theApp().MainWindow();
	// A started program has a visible main window with the skin's main id, the program name as
	// title and these style bits, and alice's account as the only User row.
	if (scenario.started) {
		ASSERT_NE(main, nullptr);
		EXPECT_EQ(theApp().m_pMainWnd, main);
		EXPECT_TRUE(main->IsWindowVisible());
		EXPECT_EQ(main->GetWindowID(), UINT(SkinIds::IDW_MAIN));
		EXPECT_EQ(main->GetWindowTextString(), CString(L"Orvane"));
		EXPECT_EQ(main->GetStyle() & (WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX),
		          DWORD(WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX));
		EXPECT_EQ(UserRows(), std::vector<std::string>{"sip:alice@127.0.0.1:5060"});
		EXPECT_TRUE(theUser().IsComplete());
	} else {
		EXPECT_EQ(main, nullptr);
	}
}

INSTANTIATE_TEST_SUITE_P(, StartupScenario, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario> &info) { return std::string(info.param.name); });

// Every entry under a folder with its size and modification time, to tell whether anything changed.
std::vector<std::string> FolderState(const std::string &root)
{
	std::vector<std::string> state;
	std::error_code error;
	if (!fs::exists(root))
		return state;
	// The error_code form ends iteration on an error instead of throwing.
	for (const auto &entry : fs::recursive_directory_iterator(root, error)) {
		struct stat info {};
		// lstat describes a link itself rather than its target.
		lstat(entry.path().c_str(), &info);
		state.push_back(entry.path().string() + " " + std::to_string(info.st_size) + " " +
		                std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
	}
	// Sorted because directory order is unspecified, so equal trees give equal lists.
	std::sort(state.begin(), state.end());
	return state;
}

TEST_F(Startup, SecondInstanceSaysSoInTheStoredLanguageAndChangesNothing)
{
	// A first start made the database with English chosen; the other instance is still running.
	PrepareDatabase("update Options set Language = 'SP_ENG'");
	HoldInstanceEvent();
	// Taken before the start and compared after it, to show the second instance wrote nothing in
	// the program, data or runtime folders.
	const std::vector<std::string> programBefore = FolderState(program());
	const std::vector<std::string> dataBefore = FolderState(home.dataHome());
	const std::vector<std::string> runtimeBefore = FolderState(home.runtimeDir());

	EXPECT_FALSE(theApp().InitInstance());

	LanguageStrings english;
	// The stored language is SP_ENG, so the expected text comes from the English source file.
	LoadLanguageStrings(CString(ORVANE_SOURCE_DIR "/resources/language/SP_ENG.ini"), english);
	ASSERT_FALSE(english.Get(L"APP_INSTANCE", 37003).IsEmpty());
	EXPECT_EQ(BoxTexts(), std::vector<CString>{english.Get(L"APP_INSTANCE", 37003)});
	EXPECT_EQ(loginRuns, 0);
	EXPECT_EQ(theApp().MainWindow(), nullptr);
	EXPECT_EQ(FolderState(program()), programBefore) << "the program's files are the running instance's";
	EXPECT_EQ(FolderState(home.dataHome()), dataBefore) << "no sip: handler, no folders";
	EXPECT_EQ(FolderState(home.runtimeDir()), runtimeBefore) << "the private language folder is gone";
	EXPECT_FALSE(theDatabase().IsOpen());
}

TEST_F(Startup, SecondInstanceOfAFreshFolderStillSpeaksTheDefaultLanguage)
{
	HoldInstanceEvent();

	EXPECT_FALSE(theApp().InitInstance());

	EXPECT_EQ(BoxTexts(), std::vector<CString>{Text(L"APP_INSTANCE", 37003)});
	// With no database the default language speaks, and the program folder stays empty.
	EXPECT_TRUE(fs::is_empty(program())) << "nothing is written";
}

TEST_F(Startup, RunningInstanceHoldsTheEventAndTheLoginStoresTheAccount)
{
	// AutoLoginSIPUri names no stored account: UserInfo is emptied before the login window comes up.
	PrepareDatabase("update Options set AutoLoginSIPUri = 'sip:nobody@127.0.0.1:5060'");
	// Stale values in theUser, to show the login window starts from a reset UserInfo.
	theUser().UserName = "stale";
	theUser().Transport = 1;
	UserInfo seen;
	login = [&](CWnd &window, int run) {
		seen = theUser();
		SaveWindowPng(window.m_hWnd, SnapshotPath(ORVANE_BINARY_DIR, "startup_login_window"));
		AcceptAccount(window, run);
	};

	ASSERT_TRUE(theApp().InitInstance());

	UserInfo reset;
	reset.Reset();
	EXPECT_EQ(seen, reset) << "the login window starts from an empty UserInfo";
	EXPECT_EQ(loginRuns, 1);
	EXPECT_TRUE(boxes.empty());
	// Creating the same named event again reports ERROR_ALREADY_EXISTS while the started instance
	// holds it.
	const HANDLE other = CreateEventW(nullptr, FALSE, FALSE, L"Orvane");
	EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS)) << "a started instance holds the event";
	CloseHandle(other);
	EXPECT_FALSE(LibUIDK::GetSkinFolder().IsEmpty());
	ASSERT_NE(theApp().MainWindow(), nullptr);
	QWidget *face = orvane::win::WidgetOf(theApp().MainWindow());
	ASSERT_NE(face, nullptr);
	EXPECT_FALSE(face->windowIcon().isNull()) << "icon 128";
	SaveWindowPng(theApp().MainWindow()->m_hWnd, SnapshotPath(ORVANE_BINARY_DIR, "startup_main_window"));
}

TEST_F(Startup, ClosingOnlyHidesTheMainWindowAndExitEndsTheLoopAndReleasesEverything)
{
	// With a notification area, where the tray icon brings the window back.
	SetSystemTrayForTesting(true);
	login = AcceptAccount;
	ASSERT_TRUE(theApp().InitInstance());
	auto *frame = dynamic_cast<CMainFrame *>(theApp().MainWindow());
	ASSERT_NE(frame, nullptr) << "start-up makes the main window";
	const HWND window = frame->m_hWnd;
	EXPECT_EQ(CMainFrame::Instance(), frame);

	// A second after creation the main window signs in with the stored account.
	ASSERT_TRUE(WaitUntil([] { return !TavrelRecording::CallsOf("Tavrel_registerServer").empty(); }, 4000));
	// Exactly one setUser call, whose first argument is the user name.
	const auto setUser = TavrelRecording::CallsOf("Tavrel_setUser");
	ASSERT_EQ(setUser.size(), 1u);
	EXPECT_EQ(setUser[0].args.at(0), "alice");
	TavrelEventFields registered;
	registered.type = TAVREL_REGISTER_SUCCESS;
	// The registration success is raised from another thread; the frame must report registered
	// within 2 s.
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(registered));
	ASSERT_TRUE(WaitUntil([&] { return frame->IsRegistered() != 0; }, 2000));

	// After WM_CLOSE and 100 ms of events the window still exists, hidden, and the SDK stays
	// initialised.
	PostMessage(window, WM_CLOSE, 0, 0);
	RunEventsFor(100);
	ASSERT_TRUE(IsWindow(window)) << "closing only hides the main window";
	EXPECT_FALSE(IsWindowVisible(window));
	EXPECT_TRUE(frame->IsSdkInitialized());

	// Cleared so that only the shutdown calls are compared.
	TavrelRecording::ClearCalls();
	// A zero timer fires only once Run's loop is going, so the exit command arrives inside that
	// loop.
	QTimer::singleShot(0, [window] { PostMessage(window, WM_COMMAND, MAKEWPARAM(CMainFrame::ID_EXIT, 0), 0); });
	// Only a safety net: a loop that the window's end does not stop ends here with another code.
	QTimer::singleShot(10000, [] { PostQuitMessage(77); });

	// 0 when the exit command ended the loop, 77 when the safety timer did.
	const int code = theApp().Run();

	EXPECT_EQ(code, 0);
	EXPECT_FALSE(IsWindow(window));
	// Shutdown in this order: local video off, unregister, then uninitialise.
	EXPECT_EQ(TavrelRecording::CallTexts(),
	          (std::vector<std::string>{"Tavrel_displayLocalVideo(0)", "Tavrel_unRegisterServer()",
	                                    "Tavrel_unInitialize()"}));
	EXPECT_FALSE(theDatabase().IsOpen());
	EXPECT_EQ(theApp().MainWindow(), nullptr);
	EXPECT_EQ(theApp().m_pMainWnd, nullptr);
	EXPECT_EQ(CMainFrame::Instance(), nullptr);
	EXPECT_TRUE(LibUIDK::GetSkinFolder().IsEmpty()) << "the skin is released";
	SetSystemTrayForTesting(std::nullopt);
}

} // namespace
