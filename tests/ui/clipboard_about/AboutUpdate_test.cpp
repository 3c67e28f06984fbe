// The about window of the About command and the update notice of WM_USER+1029: their texts in English and
// Chinese, their link buttons, how their runs end, and how they look.
#include "ProgramWindowsFixture.h"

#include "calls/AboutWnd.h"
#include "calls/UpdateWnd.h"
#include "localisation/LanguageFiles.h"
#include "orvane/BuildSettings.h"
#include "support/ModalRun.h"
#include "support/WindowSnapshot.h"
#include "win/layers_only/QtBridge.h"

#include <QImage>

#include <map>

namespace program_windows_test {
namespace {

using Texts = std::map<UINT, std::wstring>;

// One language's expected window: the language file code to load, the PNG name for its snapshot,
// the expected caption, and the expected text of each control, keyed by control id.
struct LanguageCase {
	const char *code;
	const char *snapshot;
	std::wstring title;
	Texts texts;
};

// Returns a marker text instead of dereferencing null when the window has no child with that id,
// so a missing control fails the comparison with a readable value.
std::wstring TextOf(CWnd &window, UINT id)
{
	CWnd *control = window.GetDlgItem(int(id));
	return control ? control->GetWindowTextString().GetString() : L"<no control>";
}

// Only the caption and the controls listed in the map are checked; any other control of the window
// may hold any text.
void ExpectTexts(CWnd &window, const std::wstring &title, const Texts &texts)
{
	EXPECT_EQ(window.GetWindowTextString(), CString(title.c_str()));
	for (const auto &[id, text] : texts)
		EXPECT_EQ(TextOf(window, id), text) << "control " << id;
}

// Lets the link button's expected text follow BuildSettings::WebPage, so it stays right if the
// build's address changes.
std::wstring Wide(const char *ansi) { return AnsiToWide(ansi).GetString(); }

// The about window reads the same in every language.
const std::vector<LanguageCase> &AboutCases()
{
	using W = AboutWnd;
	// Built once and shared by both language cases and by the look test through
	// AboutCases().front().
	static const Texts texts = {{W::IDC_STA_TITLE, L"About Orvane Softphone"},
	                            {W::IDC_STA_LINE1, L"Orvane Softphone"},
	                            {W::IDC_STA_LINE2, L"Version 1.0.0, Build 11212017"},
	                            {W::IDC_STA_LINE3, L"Copyright (C) 2017 Orvane. All rights reserved."},
	                            {W::IDC_BTN_OK, L"OK"},
	                            {W::IDC_BTN_URL, Wide(BuildSettings::WebPage)}};
	// Both cases expect the same caption and English texts, so the Chinese language file must
	// leave the about window unchanged.
	static const std::vector<LanguageCase> cases = {
	    {"SP_ENG", "about_en", L"About Orvane Softphone", texts},
	    {"SP_CHS", "about_zh", L"About Orvane Softphone", texts},
	};
	return cases;
}

// The new-version control is left out of these maps because its text depends on
// theUser().updateVersionText; the test checks it on its own.
const std::vector<LanguageCase> &UpdateCases()
{
	using W = CUpdateWnd;
	static const std::vector<LanguageCase> cases = {
	    {"SP_ENG",
	     "update_notice_en",
	     L"Check for updates",
	     {{W::IDC_STA_TITLE, L"Check for updates"},
	      {W::IDC_STA_LINE1, L"Checking if a newer version of Orvane is available..."},
	      {W::IDC_STA_LINE2, L"Your version:"},
	      {W::IDC_STA_LINE3, L"Current version is:"},
	      {W::IDC_STA_OLDVERSION, L"v1.0.0, Build 11212017"},
	      {W::IDC_BTN_WEBSITE1, L"Click here to go to the website"},
	      {W::IDC_BTN_OK, L"OK"}}},
	    {"SP_CHS",
	     "update_notice_zh",
	     L"检查更新",
	     {{W::IDC_STA_TITLE, L"检查更新"},
	      {W::IDC_STA_LINE1, L"正在检查是否有新版本的 Orvane..."},
	      {W::IDC_STA_LINE2, L"您的版本："},
	      {W::IDC_STA_LINE3, L"最新版本："},
	      {W::IDC_STA_OLDVERSION, L"v1.0.0, Build 11212017"},
	      {W::IDC_BTN_WEBSITE1, L"点击此处访问网站"},
	      {W::IDC_BTN_OK, L"确定"}}},
	};
	return cases;
}

class AboutUpdateTest : public ProgramWindowsTest {
protected:
	// Shows the main menu from its button and picks the command; the command arrives posted.
	void ChooseFromMainMenu(UINT id)
	{
		// The hook answers every popup menu with id, so the menu returns that command with no user
		// input; clearing it afterwards keeps later menus from being answered.
		SetPopupMenuHook([id](const PopupMenuShown &) { return id; });
		Click(*m_frame, CMainFrame::IDC_BTN_DOWNMENU);
		SetPopupMenuHook({});
	}

	// ASSERT_EQ inside this void helper ends only the helper on a wrong count; the calling test
	// goes on. Every recorded request must be an OPEN of target, shown normally, with no
	// parameters and no directory.
	void ExpectOpened(size_t count, const std::string &target)
	{
		ASSERT_EQ(m_opened.size(), count);
		for (const ShellOpenRequest &request : m_opened) {
			EXPECT_EQ(request.verb, L"OPEN");
			EXPECT_EQ(request.target, target);
			EXPECT_EQ(request.show, SW_SHOWNORMAL);
			EXPECT_TRUE(request.parameters.empty());
			EXPECT_TRUE(request.directory.empty());
		}
	}
};

TEST_F(AboutUpdateTest, TheAboutCommandShowsTheAboutTextsAndItsLinkOpensThePageAtEachPress)
{
	// The comparisons below use this constant, so this pins them to the build's default address.
	EXPECT_STREQ(BuildSettings::WebPage, "https://orvane.example/") << "the build's default address";
	for (const LanguageCase &c : AboutCases()) {
		SCOPED_TRACE(c.code);
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage(c.code));
		Registered();
		// Cleared per language so the count of two covers only this language's presses.
		m_opened.clear();
		{
			ExpectModalRun about("about window", [&](CWnd &window) {
				EXPECT_NE(dynamic_cast<AboutWnd *>(&window), nullptr);
				ExpectTexts(window, c.title, c.texts);
				EXPECT_TRUE(SaveWindowPng(window.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, c.snapshot)));
				// Twice pressed, twice opened; the window stays.
				Click(window, AboutWnd::IDC_BTN_URL);
				Click(window, AboutWnd::IDC_BTN_URL);
				ExpectOpened(2, BuildSettings::WebPage);
				EXPECT_TRUE(window.IsWindowVisible());
				Click(window, AboutWnd::IDC_BTN_OK);
			});
			ChooseFromMainMenu(CMainFrame::ID_ABOUT);
			// The command is posted, so the modal run starts after the click returns; this waits
			// up to 3000 ms for it to have run once.
			ASSERT_TRUE(WaitUntil([&] { return about.runs() == 1; }, 3000));
		}
		// The run has ended and left nothing behind; the main window is as it was.
		RunEventsFor(20);
		EXPECT_EQ(m_opened.size(), 2u);
		EXPECT_TRUE(m_boxes.empty());
		EXPECT_TRUE(m_frame->IsWindowEnabled());
		EXPECT_TRUE(m_frame->IsSdkInitialized());
		// Drops the main window so the next language case starts without it.
		m_frame.reset();
	}
}

TEST_F(AboutUpdateTest, TheAboutWindowLooksTheSameInEveryLanguage)
{
	// Loads the language, runs the about window modally with no owner, renders it before closing
	// it with OK, and returns the picture; it stays null if the run never reaches the callback.
	const auto look = [](const char *code) {
		EXPECT_NO_FATAL_FAILURE(LoadSourceLanguage(code));
		QImage picture;
		ExpectModalRun about("about window", [&](CWnd &window) {
			ExpectTexts(window, AboutCases().front().title, AboutCases().front().texts);
			picture = orvane::win::RenderWindow(window.GetSafeHwnd());
			Click(window, AboutWnd::IDC_BTN_OK);
		});
		AboutWnd().DoModal(nullptr);
		return picture;
	};
	const QImage english = look("SP_ENG");
	ASSERT_FALSE(english.isNull());
	// Each shipped language file, SP_ENG included, must yield a rendering equal to English; QImage
	// equality compares size, format and every pixel.
	for (const LanguageFile &file : LanguageFiles) {
		const std::string code = Utf8FromCString(file.name);
		SCOPED_TRACE(code);
		EXPECT_TRUE(look(code.c_str()) == english) << "drawn otherwise";
	}
}

TEST_F(AboutUpdateTest, TheWindowsEndTheirRunsWithTheirCloseButtons)
{
	// closer is both the button clicked and the value DoModal must return.
	struct Case {
		const char *name;
		std::function<INT_PTR()> run;
		UINT closer;
	};
	const std::vector<Case> cases = {
	    {"about, OK", [] { return AboutWnd().DoModal(nullptr); }, AboutWnd::IDC_BTN_OK},
	    {"about, title bar", [] { return AboutWnd().DoModal(nullptr); }, AboutWnd::IDC_BTN_1},
	    {"update, OK", [] { return CUpdateWnd().DoModal(nullptr); }, CUpdateWnd::IDC_BTN_OK},
	    {"update, title bar", [] { return CUpdateWnd().DoModal(nullptr); }, CUpdateWnd::IDC_BTN_2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		HWND shown = nullptr;
		ExpectModalRun run("window", [&](CWnd &window) {
			shown = window.GetSafeHwnd();
			Click(window, c.closer);
		});
		// DoModal returns the id of the button that ended it, for example IDC_BTN_OK for "about,
		// OK".
		EXPECT_EQ(c.run(), INT_PTR(c.closer));
		// The handle saved in the callback must be destroyed once DoModal has returned.
		EXPECT_FALSE(IsWindow(shown)) << "the run's window is gone with it";
	}
	// Closing either window, by any button, opens nothing.
	EXPECT_TRUE(m_opened.empty());
}

TEST_F(AboutUpdateTest, TheUpdateNoticeShowsBothVersionsAndItsButtonOpensTheHelpPage)
{
	struct VersionCase {
		std::string newest; // as UserInfo keeps it, in the ANSI code page
		std::wstring shown;
	};
	// An empty stored version must show as an empty new-version text.
	const VersionCase versions[] = {{"", L""}, {"v1.2.0, Build 03012019", L"v1.2.0, Build 03012019"}};
	for (const LanguageCase &c : UpdateCases()) {
		SCOPED_TRACE(c.code);
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage(c.code));
		Registered();
		for (const VersionCase &version : versions) {
			SCOPED_TRACE(version.newest);
			// Set before the message is sent, so the window reads it as it opens.
			theUser().updateVersionText = version.newest;
			m_opened.clear();
			ExpectModalRun notice("update notice", [&](CWnd &window) {
				EXPECT_NE(dynamic_cast<CUpdateWnd *>(&window), nullptr);
				ExpectTexts(window, c.title, c.texts);
				EXPECT_EQ(TextOf(window, CUpdateWnd::IDC_STA_NEWVERSION), version.shown);
				// Saved only for the case with a version, so each language gets one snapshot, with
				// both versions shown.
				if (!version.newest.empty()) {
					EXPECT_TRUE(SaveWindowPng(window.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, c.snapshot)));
				}
				Click(window, CUpdateWnd::IDC_BTN_WEBSITE1);
				ExpectOpened(1, BuildSettings::HelpPage);
				EXPECT_TRUE(window.IsWindowVisible());
				Click(window, CUpdateWnd::IDC_BTN_OK);
			});
			// SendMessage returns only after the modal run ends, so runs() is checked at once with
			// no wait; the handler returns 0.
			EXPECT_EQ(m_frame->SendMessage(CMainFrame::WM_UPDATE_NOTICE, 0, 0), 0);
			EXPECT_EQ(notice.runs(), 1);
		}
		m_frame.reset();
	}
	// Nothing of the program fills the newest version text: a sign-out keeps what was put there.
	theUser().updateVersionText = "v9";
	// Reset leaves updateVersionText as it was.
	theUser().Reset();
	EXPECT_EQ(theUser().updateVersionText, "v9");
}

} // namespace
} // namespace program_windows_test
