// The quality-of-service, audio processing and video quality, and network pages in the settings window, signed
// in and holding values, in English and Simplified Chinese, saved to the build folder's snapshots/ for review.
// Each checks that the page's texts and values were drawn.
#include "SignedInFixture.h"
#include "SnapshotInk.h"

#include "settings/SettingPage5.h"
#include "settings/SettingPage6.h"
#include "settings/SettingPage7.h"
#include "support/WindowSnapshot.h"

#include <QImage>

using namespace settings_test;

namespace {

// One page to capture: its name goes into the snapshot file's name, its key picks the page, and
// each control in drawn must show ink.
struct PageShot {
	const char *name;
	int key;
	std::vector<UINT> drawn; // controls that must show ink
};
// The pages are taken in this order within one run of the settings window.
const PageShot kShots[] = {
    {"qos",
     4,
     {1045, 1046, 1047, 1151, 1153, 1154, 1156, 1161, CSettingPage5::IDC_EDT_AUDIODSCP,
      CSettingPage5::IDC_CMB_VIDEOSERVICETYPE}},
    {"media",
     5,
     {1045, 1046, 1047, 1151, 1153, 1154, 1156, 1161, 1166, 1170, 1174, 1171, CSettingPage6::IDC_CMB_RESOLUTION,
      CSettingPage6::IDC_CMB_BITRATE}},
    {"network",
     6,
     {1045, 1046, 1047, 1151, 1153, 1154, 1156, 1161, 1166, CSettingPage7::IDC_EDT_AUDIO_MINPORTS,
      CSettingPage7::IDC_EDT_VIDEO_MAXPORTS, CSettingPage7::IDC_EDT_TIMER_TIME,
      CSettingPage7::IDC_EDT_ALWAYS_FORWARDTO}},
};

} // namespace

class NetworkPagesSnapshot : public SignedInSettingsTest, public testing::WithParamInterface<const wchar_t *> {};

TEST_P(NetworkPagesSnapshot, EachPage)
{
	// The language is loaded before the window opens, so every page is built with its texts.
	ASSERT_NO_FATAL_FAILURE(m_program.LoadLanguageFile(GetParam()));
	ASSERT_NO_FATAL_FAILURE(signIn());
	// Set in memory before the window opens, so the pages show these values and not empty fields.
	OptionsInfo &options = theOptions();
	options.AudioDSCP = 46;
	options.VideoServiceType = CSettingPage5::GUARANTEED;
	options.VideoResolution = 2;
	options.VideoImageQualityLevel = 4;
	options.AudioRtpMiniPort = 40000;
	options.AudioRtpMaxPort = 40100;
	options.VideoRtpMiniPort = 50000;
	options.VideoRtpMaxPort = 50100;
	options.SessionTimerTime = 1800;
	options.ForwardTo = "sip:carol@127.0.0.1";
	const bool english = std::wstring(GetParam()) == L"SP_ENG";
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		for (const PageShot &shot : kShots) {
			SCOPED_TRACE(shot.name);
			// The page is chosen before it is fetched and captured, so the snapshot shows it and
			// not the page shown before.
			choosePage(w, shot.key);
			CSettingPage *page = w.GetPage(shot.key);
			ASSERT_NE(page, nullptr);
			const std::string path =
			    SnapshotPath(ORVANE_BINARY_DIR, std::string("settings_") + shot.name + (english ? "_en" : "_zh"));
			// The saved PNG is for review; the checks below run on a fresh rendering of the same
			// window.
			ASSERT_TRUE(SaveWindowPng(w.m_hWnd, path)) << path;
			const QImage image = RenderWindowImage(w.m_hWnd);
			EXPECT_EQ(image.size(), QSize(555, 597));
			for (UINT id : shot.drawn)
				EXPECT_GT(inkIn(image, rectIn(w, page->GetDlgItem(int(id)))), 10) << "page control " << id;
		}
		// Cancel leaves the options stored as they were.
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
}

// Each language runs all three pages; the name function gives the cases readable names, English
// and Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, NetworkPagesSnapshot, testing::Values(L"SP_ENG", L"SP_CHS"),
                         [](const testing::TestParamInfo<const wchar_t *> &info) {
	                         return std::wstring(info.param) == L"SP_ENG" ? std::string("English")
	                                                                      : std::string("Chinese");
                         });
