/*
 * Sets up and tears down the program's global state for tests: skin, texts, options, the modal
 * hook, the database and the main frame. Each ProgramState part raises a flag when it is set, so
 * Close undoes only what was set, and the destructor calls Close. The free loaders work in the
 * test program's own folder, while UseOwnProgramFolder redirects the program's folder into the
 * temporary home.
 */
#include "support/ProgramFixture.h"

#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "support/EventWait.h"
#include "uikit/UIKit.h"
#include "win/Files.h"
#include "win/TestSeams.h"
#include "win/private/TimerHub.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <string>

namespace {

// The skin's layout in a program folder that ends in a separator.
CString SkinLayout(const CString &programFolder) { return programFolder + L"Skins/Orvane/the.xui"; }

} // namespace

void LoadProgramSkin()
{
	// A short-lived app object writes the skin files beside the test program and removes the
	// language files written with them.
	CBrindleApp app;
	app.ExtractSkinFiles();
	app.DeleteLanguageFiles();
	ASSERT_EQ(LibUIDK::LoadSkinFile(SkinLayout(TavUtility::GetAppDirectory()), 1), LibUIDK::SKIN_LOADED)
	    << LibUIDK::GetLoadProblems().str();
}

void LoadSourceLanguage(const char *code)
{
	const std::string file = std::string(ORVANE_SOURCE_DIR "/resources/language/") + code + ".ini";
	ASSERT_TRUE(LoadLanguageStrings(CString(file.c_str()))) << file;
}

void LoadProgramSkinAndEnglish()
{
	ASSERT_NO_FATAL_FAILURE(LoadProgramSkin());
	ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
}

ProgramState::ProgramState() = default;

ProgramState::~ProgramState() { Close(); }

void ProgramState::UseOwnProgramFolder()
{
	QDir().mkpath(QString::fromStdString(programFolder()));
	// Until Close clears it, the module's file name reads as orvane inside that folder.
	SetModuleFileNameForTesting(QString::fromStdString(programFolder() + "/orvane").toStdWString());
	m_ownFolder = true;
}

void ProgramState::LoadSkin()
{
	theApp().ExtractSkinFiles();
	// Flagged before the assert, so Close releases the skin even when loading fails.
	m_skinLoaded = true;
	ASSERT_EQ(LibUIDK::LoadSkinFile(SkinLayout(TavUtility::GetAppDirectory()), 1), LibUIDK::SKIN_LOADED)
	    << LibUIDK::GetLoadProblems().str();
}

void ProgramState::LoadLanguageFile(const wchar_t *name)
{
	// Flagged before the read. The texts go into a local and reach the program only after the read
	// succeeds.
	m_languageLoaded = true;
	LanguageStrings strings;
	ASSERT_TRUE(::LoadLanguageFile(LanguageFolder(), name, BuildLanguageKey(), strings))
	    << QString::fromWCharArray(name).toStdString();
	theStrings() = strings;
}

void ProgramState::FreshOptions(std::initializer_list<const char *> audioCodecs)
{
	theOptions() = OptionsInfo();
	size_t slot = 0;
	for (const char *codec : audioCodecs) {
		// Each slot is a member pointer into OptionsInfo; more codecs than slots fails the test.
		ASSERT_LT(slot, OptionsInfo::EnableAudioCodecs.size()) << codec;
		theOptions().*OptionsInfo::EnableAudioCodecs[slot++] = codec;
	}
}

void ProgramState::CloseEveryModalRun()
{
	m_modalHook = true;
	SetModalRunHook([this](CWnd &window) {
		++m_closedModalRuns;
		window.EndDialog(IDCLOSE);
	});
}

void ProgramState::OpenProgramDatabase() { ASSERT_TRUE(theApp().OpenDatabase()); }

void ProgramState::OpenDatabase(const std::string &file, std::initializer_list<const DatabaseSchema::Table *> tables)
{
	ASSERT_TRUE(theDatabase().Open(home.path(file))) << file;
	for (const DatabaseSchema::Table *table : tables)
		ASSERT_TRUE(theDatabase().Exec(DatabaseSchema::CreateStatement(*table))) << table->name;
}

bool ProgramState::CreateMainFrame(SignInTimer timer, Showing showing)
{
	mainFrame = std::make_unique<CMainFrame>();
	if (!mainFrame->CreateTopLevel(128, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, 1, 1))
		return false;
	// The timer is killed right after creation, so the frame never signs in by itself.
	if (timer == SignInTimer::Stopped)
		mainFrame->KillTimer(CMainFrame::TIMER_SIGN_IN);
	if (showing == Showing::Shown)
		mainFrame->ShowWindow(SW_SHOW);
	// The video window, made hidden, stops the local picture a moment later: past that, before the test goes on.
	const HWND video = mainFrame->GetVideoWnd().GetSafeHwnd();
	constexpr int kVideoTimerWaitMs = 2000;
	// Polls the timer hub until the video window no longer holds its stop timer, for at most 2000
	// ms; returns false if it still holds it then.
	return WaitUntil([video] { return !orvane::win::TimerHub::Instance()->Has(video, CVideoWnd::TIMER_STOP_LOCAL); },
	                 kVideoTimerWaitMs);
}

void ProgramState::Close()
{
	// The main window goes first, while the hook, database and skin it may use still exist.
	mainFrame.reset();
	if (m_modalHook)
		SetModalRunHook({});
	m_modalHook = false;
	theDatabase().Close();
	if (m_skinLoaded)
		LibUIDK::ReleaseSkin();
	m_skinLoaded = false;
	if (m_ownFolder)
		SetModuleFileNameForTesting(L"");
	m_ownFolder = false;
	theOptions() = OptionsInfo();
	theUser() = UserInfo();
	if (m_languageLoaded)
		theStrings() = LanguageStrings();
	m_languageLoaded = false;
}
