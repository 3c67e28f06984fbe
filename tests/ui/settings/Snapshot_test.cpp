// The settings window on its general page, in English and Simplified Chinese, saved to the build folder's
// snapshots/ for review. Each checks that the texts were drawn.
#include "SettingsFixture.h"

#include "SnapshotInk.h"
#include "support/WindowSnapshot.h"

#include <QImage>

using namespace settings_test;

class SettingsSnapshot : public SettingsTest, public testing::WithParamInterface<const wchar_t *> {};

TEST_P(SettingsSnapshot, GeneralPage)
{
	// The parameter's language file is loaded over the English one from SetUp, before the window
	// is made, so every caption comes from it.
	ASSERT_NO_FATAL_FAILURE(m_program.LoadLanguageFile(GetParam()));
	// The voicemail box is given text so that its area has ink to find.
	theOptions().VoicemailNum = "*97";
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		const bool english = std::wstring(GetParam()) == L"SP_ENG";
		const std::string path =
		    SnapshotPath(ORVANE_BINARY_DIR, english ? "settings_general_en" : "settings_general_zh");
		// The picture is saved before any check, so it is kept for review even when a check fails.
		ASSERT_TRUE(SaveWindowPng(w.m_hWnd, path)) << path;
		const QImage image = RenderWindowImage(w.m_hWnd);
		EXPECT_EQ(image.size(), QSize(555, 597));
		// inkIn counts the pixels that differ from the area's top-left pixel; more than 10 means
		// something was drawn there.
		for (UINT id : {CSettingDlg::IDC_STA_TITLE, CSettingDlg::IDC_BTN_OK, CSettingDlg::IDC_BTN_CANCEL})
			EXPECT_GT(inkIn(image, rectIn(w, w.GetDlgItem(int(id)))), 10) << "window control " << id;
		CSettingPage1 &page = general(w);
		// The page's captions, its two buttons and both edit boxes must each show drawn text.
		for (UINT id : {1045u, 1046u, 1047u, 1151u, 1153u, 1154u, 1156u, 1161u, 1166u, 1170u, 1174u, 1171u, 1167u,
		                UINT(CSettingPage1::IDC_BTN_BROSWE), UINT(CSettingPage1::IDC_BTN_OPENFOLDER),
		                UINT(CSettingPage1::IDC_EDT_FILEFOLDER), UINT(CSettingPage1::IDC_EDT_VOICEMAILNUM)})
			EXPECT_GT(inkIn(image, rectIn(w, page.GetDlgItem(int(id)))), 10) << "page control " << id;
		// Every page name is drawn in the tree.
		EXPECT_GT(inkIn(image, rectIn(w, pageTree(w)).adjusted(4, 4, -4, -300)), 200);
		// Cancel closes the window without saving anything.
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
}

// Gives each instance a readable test name; any language other than SP_ENG is named Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, SettingsSnapshot, testing::Values(L"SP_ENG", L"SP_CHS"),
                         [](const testing::TestParamInfo<const wchar_t *> &info) {
	                         return std::wstring(info.param) == L"SP_ENG" ? std::string("English")
	                                                                      : std::string("Chinese");
                         });
