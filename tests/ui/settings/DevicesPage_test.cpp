// The devices page against the recording SDK of a signed-in main window: the lists the SDK gives with the stored
// choice selected, choices and volumes applied at once, the loopback test and every way it is stopped, the
// camera's settings dialog, the three columns OK stores, and the inert page of a signed-out program.
#include "SignedInFixture.h"
#include "SnapshotInk.h"

#include "settings/SettingPage2.h"
#include "support/WindowSnapshot.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/SliderCtrlEx.h"
#include "win/ComboBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace settings_test;

namespace {

const std::vector<std::string> kSpeakers = {"Test-Speaker", "Lautsprecher \xc3\xa9", ""};
const std::vector<std::string> kMicrophones = {"Test-Microphone", "Headset \xe4\xb8\xad"};
const std::vector<std::pair<std::string, std::string>> kCameras = {{"cam-id-0", "Front Camera"},
                                                                   {"cam-id-1", "USB Kamera \xc3\xbc"}};

std::vector<std::string> callsOf(const char *function)
{
	std::vector<std::string> texts;
	for (const TavrelRecording::Call &call : TavrelRecording::CallsOf(function))
		texts.push_back(call.Text());
	return texts;
}

std::string hwndText(HWND window)
{
	char text[32];
	std::snprintf(text, sizeof text, "hwnd:%llx",
	              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
	return text;
}

} // namespace

class DevicesPage : public SignedInSettingsTest {
protected:
	using P = CSettingPage2;

	void arrangeSdk() override
	{
		TavrelRecording::SetPlayoutDevices(kSpeakers);
		TavrelRecording::SetRecordingDevices(kMicrophones);
		TavrelRecording::SetVideoCaptureDevices(kCameras);
		TavrelRecording::SetResult("Tavrel_getSpeakerVolume", 170);
		TavrelRecording::SetResult("Tavrel_getMicVolume", 90);
	}
	// Signs in and forgets the calls the sign-in made.
	void signIn()
	{
		ASSERT_NO_FATAL_FAILURE(SignedInSettingsTest::signIn());
		TavrelRecording::ClearCalls();
	}

	// Opens the window on the devices page and hands it to act, which ends the run.
	void onDevicesPage(std::function<void(CSettingDlg &, CSettingPage2 &)> act,
	                   INT_PTR result = CSettingDlg::ClosedCode)
	{
		CSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			ASSERT_NO_FATAL_FAILURE(choosePage(w, kDevicesKey));
			auto *page = dynamic_cast<CSettingPage2 *>(w.GetPage(kDevicesKey));
			ASSERT_NE(page, nullptr);
			ASSERT_TRUE(page->IsCreated());
			ASSERT_EQ(w.GetShownKey(), kDevicesKey);
			act(w, *page);
		});
		EXPECT_EQ(settings.DoModal(), result);
	}

	static CComboBox &list(CSettingPage2 &page, UINT id)
	{
		auto *combo = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id)));
		EXPECT_NE(combo, nullptr) << id;
		return *combo;
	}
	static std::vector<CString> itemsOf(CSettingPage2 &page, UINT id)
	{
		std::vector<CString> items;
		CComboBox &combo = list(page, id);
		for (int i = 0; i < combo.GetCount(); ++i) {
			CString text;
			combo.GetLBText(i, text);
			items.push_back(text);
		}
		return items;
	}
	static CSliderCtrlEx &slider(CSettingPage2 &page, UINT id)
	{
		auto *s = dynamic_cast<CSliderCtrlEx *>(page.GetDlgItem(int(id)));
		EXPECT_NE(s, nullptr) << id;
		return *s;
	}
	// The user picks an entry of a list: the selection changes, then the page hears of it.
	static void pick(CSettingPage2 &page, UINT id, int index)
	{
		CComboBox &combo = list(page, id);
		combo.SetCurSel(index);
		page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo.m_hWnd));
	}
	// The user drags a slider's thumb to position.
	static void drag(CSettingPage2 &page, UINT id, int position)
	{
		CSliderCtrlEx &s = slider(page, id);
		s.SetPos(position);
		page.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), LPARAM(s.m_hWnd));
	}
};

// The stored index selects its device; one the SDK no longer has selects the first; -1 selects none.
TEST_F(DevicesPage, ListsComeFromTheSdkWithTheStoredChoiceSelected)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	const struct {
		int speaker, microphone, camera;         // stored
		int shownSpeaker, shownMic, shownCamera; // selected
	} cases[] = {
	    {0, 0, 0, 0, 0, 0},
	    {2, 1, 1, 2, 1, 1},
	    {3, 2, 2, 0, 0, 0},
	    {-1, -1, -1, -1, -1, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.speaker << "/" << c.microphone << "/" << c.camera);
		theOptions().AudioOutputDeviceId = c.speaker;
		theOptions().AudioInputDeviceId = c.microphone;
		theOptions().VideoDeviceId = c.camera;
		onDevicesPage([&](CSettingDlg &w, CSettingPage2 &page) {
			EXPECT_TRUE(page.IsFilled());
			EXPECT_EQ(itemsOf(page, P::IDC_CMB_SPEAKER),
			          (std::vector<CString>{L"Test-Speaker", L"Lautsprecher \u00e9", L""}));
			EXPECT_EQ(itemsOf(page, P::IDC_CMB_MICROPHONE),
			          (std::vector<CString>{L"Test-Microphone", L"Headset \u4e2d"}));
			EXPECT_EQ(itemsOf(page, P::IDC_CMB_CAMERA), (std::vector<CString>{L"Front Camera", L"USB Kamera \u00fc"}));
			EXPECT_EQ(list(page, P::IDC_CMB_SPEAKER).GetCurSel(), c.shownSpeaker);
			EXPECT_EQ(list(page, P::IDC_CMB_MICROPHONE).GetCurSel(), c.shownMic);
			EXPECT_EQ(list(page, P::IDC_CMB_CAMERA).GetCurSel(), c.shownCamera);
			for (const auto &[id, volume] :
			     {std::pair{P::IDC_SLDEX_SPKVOLUMETEST, 170}, std::pair{P::IDC_SLDEX_MICVOLUMETEST, 90}}) {
				EXPECT_EQ(slider(page, id).GetRangeMin(), 0) << id;
				EXPECT_EQ(slider(page, id).GetRangeMax(), P::VolumeMax) << id;
				EXPECT_EQ(slider(page, id).GetPos(), volume) << id;
			}
			// Making the page only reads; nothing is applied until the user chooses.
			for (const std::string &call : RecordedCalls())
				EXPECT_EQ(call.find("Tavrel_set"), std::string::npos) << call;
			const struct {
				UINT control;
				int key;
			} captions[] = {{1045, 40010},
			                {1046, 40011},
			                {1047, 40013},
			                {P::IDC_BTN_AUDIOTEST, 40012},
			                {P::IDC_BTN_OPTIONS, 40014}};
			for (const auto &caption : captions) {
				EXPECT_EQ(textOf(page, caption.control), Text(L"PAGE_WND", caption.key)) << caption.control;
				EXPECT_FALSE(textOf(page, caption.control).IsEmpty()) << caption.control;
			}
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
		TavrelRecording::ClearCalls();
	}
}

// A choice reaches the SDK at once (both audio devices together) and refreshes its volume; sliders apply
// every move. OK stores the three indexes, Cancel stores nothing but leaves the SDK on what was chosen.
TEST_F(DevicesPage, ChoicesReachTheSdkAtOnceAndOkStoresThem)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const UINT way : {UINT(CSettingDlg::IDC_BTN_OK), UINT(CSettingDlg::IDC_BTN_CANCEL)}) {
		SCOPED_TRACE(way == CSettingDlg::IDC_BTN_OK ? "OK" : "Cancel");
		ASSERT_TRUE(
		    theDatabase().Exec("UPDATE Options SET AudioInputDeviceId=0, AudioOutputDeviceId=0, VideoDeviceId=0"));
		theApp().LoadOptions();
		TavrelRecording::SetResult("Tavrel_getSpeakerVolume", 170);
		const Row before = OptionsRow();
		onDevicesPage([&](CSettingDlg &w, CSettingPage2 &page) {
			TavrelRecording::ClearCalls();
			TavrelRecording::SetResult("Tavrel_getMicVolume", 44);
			pick(page, P::IDC_CMB_MICROPHONE, 1);
			EXPECT_EQ(RecordedCalls(),
			          (std::vector<std::string>{"Tavrel_setAudioDeviceId(1, 0)", "Tavrel_getMicVolume()"}));
			EXPECT_EQ(slider(page, P::IDC_SLDEX_MICVOLUMETEST).GetPos(), 44);
			EXPECT_EQ(slider(page, P::IDC_SLDEX_SPKVOLUMETEST).GetPos(), 170);

			TavrelRecording::ClearCalls();
			TavrelRecording::SetResult("Tavrel_getSpeakerVolume", 201);
			pick(page, P::IDC_CMB_SPEAKER, 2);
			EXPECT_EQ(RecordedCalls(),
			          (std::vector<std::string>{"Tavrel_setAudioDeviceId(1, 2)", "Tavrel_getSpeakerVolume()"}));
			EXPECT_EQ(slider(page, P::IDC_SLDEX_SPKVOLUMETEST).GetPos(), 201);

			TavrelRecording::ClearCalls();
			pick(page, P::IDC_CMB_CAMERA, 1);
			drag(page, P::IDC_SLDEX_MICVOLUMETEST, 12);
			drag(page, P::IDC_SLDEX_MICVOLUMETEST, 13);
			drag(page, P::IDC_SLDEX_SPKVOLUMETEST, 255);
			EXPECT_EQ(RecordedCalls(),
			          (std::vector<std::string>{"Tavrel_setVideoDeviceId(1)", "Tavrel_setMicVolume(12)",
			                                    "Tavrel_setMicVolume(13)", "Tavrel_setSpeakerVolume(255)"}));
			// Nothing is stored before OK.
			EXPECT_EQ(OptionsRow(), before);
			TavrelRecording::ClearCalls();
			click(w, way);
		});
		if (way == CSettingDlg::IDC_BTN_OK) {
			EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_devices.txt"));
			EXPECT_EQ(theOptions().AudioInputDeviceId, 1);
			EXPECT_EQ(theOptions().AudioOutputDeviceId, 2);
			EXPECT_EQ(theOptions().VideoDeviceId, 1);
		} else {
			EXPECT_EQ(OptionsRow(), before);
			EXPECT_EQ(theOptions().AudioOutputDeviceId, 0);
		}
		// Volumes are live only: no way out sets them again; the devices go back to the SDK only when the main
		// window re-applies the stored options.
		EXPECT_TRUE(callsOf("Tavrel_setMicVolume").empty());
		EXPECT_TRUE(callsOf("Tavrel_setSpeakerVolume").empty());
		EXPECT_TRUE(callsOf("Tavrel_setAudioDeviceId").empty());
		TavrelRecording::ClearCalls();
	}
}

// The test button starts and stops the loopback test and says which it will do next; a device change leaves a
// running test alone; every way out stops it once, OK before the indexes are stored.
TEST_F(DevicesPage, TheLoopbackTestStartsStopsAndEndsWithTheWindow)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	onDevicesPage([&](CSettingDlg &w, CSettingPage2 &page) {
		TavrelRecording::ClearCalls();
		click(page, P::IDC_BTN_AUDIOTEST);
		EXPECT_TRUE(page.IsLoopbackRunning());
		EXPECT_EQ(textOf(page, P::IDC_BTN_AUDIOTEST), Text(L"DLG_AUDIOSETUP", 24008));
		pick(page, P::IDC_CMB_SPEAKER, 1);
		EXPECT_TRUE(page.IsLoopbackRunning());
		click(page, P::IDC_BTN_AUDIOTEST);
		EXPECT_FALSE(page.IsLoopbackRunning());
		EXPECT_EQ(textOf(page, P::IDC_BTN_AUDIOTEST), Text(L"DLG_AUDIOSETUP", 24007));
		EXPECT_NE(Text(L"DLG_AUDIOSETUP", 24007), Text(L"DLG_AUDIOSETUP", 24008));
		EXPECT_EQ(RecordedCalls(),
		          (std::vector<std::string>{"Tavrel_audioPlayLoopbackTest(1)", "Tavrel_setAudioDeviceId(0, 1)",
		                                    "Tavrel_getSpeakerVolume()", "Tavrel_audioPlayLoopbackTest(0)"}));
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});

	struct WayOut {
		const char *name;
		bool runTest;
		std::function<void(CSettingDlg &)> leave;
		INT_PTR result;
	};
	const WayOut ways[] = {
	    {"OK while testing", true, [](CSettingDlg &w) { click(w, CSettingDlg::IDC_BTN_OK); }, CSettingDlg::ClosedCode},
	    {"OK", false, [](CSettingDlg &w) { click(w, CSettingDlg::IDC_BTN_OK); }, CSettingDlg::ClosedCode},
	    {"Cancel while testing", true, [](CSettingDlg &w) { click(w, CSettingDlg::IDC_BTN_CANCEL); },
	     CSettingDlg::ClosedCode},
	    {"Cancel", false, [](CSettingDlg &w) { click(w, CSettingDlg::IDC_BTN_CANCEL); }, CSettingDlg::ClosedCode},
	    {"Close while testing", true, [](CSettingDlg &w) { click(w, CSettingDlg::IDC_BTN_CLOSE); },
	     CSettingDlg::ClosedCode},
	    {"system close while testing", true, [](CSettingDlg &w) { w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); },
	     IDCANCEL},
	};
	for (const WayOut &way : ways) {
		SCOPED_TRACE(way.name);
		theOptions().AudioOutputDeviceId = 0;
		onDevicesPage(
		    [&](CSettingDlg &w, CSettingPage2 &page) {
			    if (way.runTest)
				    click(page, P::IDC_BTN_AUDIOTEST);
			    pick(page, P::IDC_CMB_SPEAKER, 1);
			    TavrelRecording::ClearCalls();
			    way.leave(w);
			    EXPECT_FALSE(page.IsLoopbackRunning());
		    },
		    way.result);
		EXPECT_EQ(callsOf("Tavrel_audioPlayLoopbackTest"), std::vector<std::string>{"Tavrel_audioPlayLoopbackTest(0)"})
		    << testing::PrintToString(RecordedCalls());
		// OK stops the test before it stores the choice.
		EXPECT_EQ(theOptions().AudioOutputDeviceId, std::string(way.name).rfind("OK", 0) == 0 ? 1 : 0);
		TavrelRecording::ClearCalls();
	}
}

// The camera button opens the chosen camera's own dialog, at 200,200 over the page; with no camera chosen it
// does nothing at all (the SDK is never asked about camera -1).
TEST_F(DevicesPage, TheCameraButtonOpensTheChosenCamerasDialogAndNothingWithoutOne)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	const struct {
		int stored;
		std::vector<std::pair<std::string, std::string>> cameras;
		int pickAfter;        // -1: none
		const char *uniqueId; // null: no dialog
	} cases[] = {
	    {0, kCameras, -1, "cam-id-0"},
	    {0, kCameras, 1, "cam-id-1"},
	    {-1, kCameras, -1, nullptr},
	    {0, {}, -1, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.stored << " of " << c.cameras.size() << ", pick " << c.pickAfter);
		TavrelRecording::SetVideoCaptureDevices(c.cameras);
		theOptions().VideoDeviceId = c.stored;
		onDevicesPage([&](CSettingDlg &w, CSettingPage2 &page) {
			if (c.pickAfter >= 0)
				pick(page, P::IDC_CMB_CAMERA, c.pickAfter);
			TavrelRecording::ClearCalls();
			click(page, P::IDC_BTN_OPTIONS);
			if (c.uniqueId) {
				EXPECT_EQ(callsOf("Tavrel_showVideoCaptureSettingsDialogBox"),
				          std::vector<std::string>{"Tavrel_showVideoCaptureSettingsDialogBox(" +
				                                   std::string(c.uniqueId) + ", " +
				                                   std::to_string(std::strlen(c.uniqueId)) + ", , " +
				                                   hwndText(page.m_hWnd) + ", 200, 200)"});
			} else {
				EXPECT_TRUE(RecordedCalls().empty()) << testing::PrintToString(RecordedCalls());
			}
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
		TavrelRecording::ClearCalls();
	}
}

// Signed out the page is empty and inert, and OK leaves the three columns alone (and the general page's save
// still runs).
TEST_F(DevicesPage, SignedOutThePageIsEmptyAndStoresNothing)
{
	theOptions().AudioOutputDeviceId = 1;
	theOptions().AudioInputDeviceId = 1;
	theOptions().VideoDeviceId = 1;
	ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET AudioInputDeviceId=1, AudioOutputDeviceId=1, VideoDeviceId=1"));
	const Row before = OptionsRow();
	TavrelRecording::ClearCalls();
	onDevicesPage([&](CSettingDlg &w, CSettingPage2 &page) {
		EXPECT_FALSE(page.IsFilled());
		for (UINT id : {P::IDC_CMB_SPEAKER, P::IDC_CMB_MICROPHONE, P::IDC_CMB_CAMERA})
			EXPECT_EQ(list(page, id).GetCount(), 0) << id;
		const int micAtStart = slider(page, P::IDC_SLDEX_MICVOLUMETEST).GetPos();
		drag(page, P::IDC_SLDEX_MICVOLUMETEST, micAtStart + 7);
		click(page, P::IDC_BTN_AUDIOTEST);
		click(page, P::IDC_BTN_OPTIONS);
		EXPECT_FALSE(page.IsLoopbackRunning());
		EXPECT_EQ(textOf(page, P::IDC_BTN_AUDIOTEST), Text(L"PAGE_WND", 40012));
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	EXPECT_TRUE(RecordedCalls().empty()) << testing::PrintToString(RecordedCalls());
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_at_once.txt"));
	EXPECT_EQ(theOptions().AudioOutputDeviceId, 1);
	EXPECT_EQ(theOptions().AudioInputDeviceId, 1);
	EXPECT_EQ(theOptions().VideoDeviceId, 1);
}

// The devices page, signed in, in English and Simplified Chinese, saved to the build folder's snapshots/ for
// review: every label, list, slider and button is drawn.
TEST_F(DevicesPage, Snapshot)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	theOptions().AudioOutputDeviceId = 1;
	for (const auto &[language, name] :
	     {std::pair{L"SP_ENG", "settings_devices_en"}, std::pair{L"SP_CHS", "settings_devices_zh"}}) {
		SCOPED_TRACE(name);
		ASSERT_NO_FATAL_FAILURE(m_program.LoadLanguageFile(language));
		onDevicesPage([&](CSettingDlg &w, CSettingPage2 &page) {
			const std::string path = SnapshotPath(ORVANE_BINARY_DIR, name);
			ASSERT_TRUE(SaveWindowPng(w.m_hWnd, path)) << path;
			const QImage image = RenderWindowImage(w.m_hWnd);
			for (UINT id : {1045u, 1046u, 1047u, UINT(P::IDC_CMB_SPEAKER), UINT(P::IDC_CMB_MICROPHONE),
			                UINT(P::IDC_CMB_CAMERA), UINT(P::IDC_BTN_AUDIOTEST), UINT(P::IDC_BTN_OPTIONS),
			                UINT(P::IDC_SLDEX_SPKVOLUMETEST), UINT(P::IDC_SLDEX_MICVOLUMETEST)})
				EXPECT_GT(inkIn(image, rectIn(w, page.GetDlgItem(int(id)))), 10) << "page control " << id;
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
	}
}
