// The devices and codec pages of the settings window, driven through the main window's Options command against
// the real SDK: a private sound server with two microphones (each its own tone) and two speakers, and bob as a
// real peer at the rig. What the page chooses is what the call and the loopback test use.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "rig/WavFile.h"
#include "settings/CodecPage.h"
#include "settings/SettingDlg.h"
#include "settings/SettingPage2.h"
#include "support/EventWait.h"
#include "support/ModalRun.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "tavrel/private/linphone/LinphoneTestAccess.h"
#include "uikit/ControlMessages.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/Button.h"
#include "win/ComboBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace {

using W = CCallPhonesWnd;
using P = CSettingPage2;

constexpr double kFirstMicrophoneHz = 1000;
constexpr double kSecondMicrophoneHz = 1500;
constexpr double kToneShare = 0.6; // of a window's energy at the tone's frequency
// Below this share in every window a tone is not there (codec noise stays far under it).
constexpr double kAbsentShare = 0.2;
constexpr double kWindowSeconds = 0.1;
constexpr int kWaitMs = 10000;
constexpr int kDevicesKey = 1;
constexpr int kAudioCodecsKey = 2;

bool HasTone(const WavFile &wav, double hz, double share = kToneShare)
{
	return wav.hasTones({hz}, share, kWindowSeconds);
}

// Whether a window from fromSeconds on holds the tone with at least share (what the sound server still had
// buffered before that is left out).
bool HasToneAfter(const WavFile &wav, double hz, double share, double fromSeconds)
{
	const size_t window = size_t(kWindowSeconds * PulseRig::kHearingRate);
	for (size_t start = size_t(fromSeconds * PulseRig::kHearingRate); start + window <= wav.samples().size();
	     start += window / 2)
		if (wav.toneShare(hz, start, window) >= share)
			return true;
	return false;
}

class DevicesRig : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish());
		s_pulse = new PulseRig(kFirstMicrophoneHz);
		s_pulse->addSecondDevices(kSecondMicrophoneHz);
		ASSERT_TRUE(s_pulse->start()) << s_pulse->error();
		// Before the first core: the stack finds its sound devices when a core is made.
		s_pulse->useInThisProcess();
	}
	static void TearDownTestSuite()
	{
		delete s_pulse;
		s_pulse = nullptr;
	}

	void SetUp() override
	{
		ASSERT_NE(s_pulse, nullptr);
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		// The program's own database with the default row, which the pages store into.
		m_program.UseOwnProgramFolder();
		m_program.FreshOptions();
		ASSERT_NO_FATAL_FAILURE(m_program.OpenProgramDatabase());
		theApp().LoadOptions();
		m_program.CloseEveryModalRun();
		m_bob = std::make_unique<PeerClient>("bob");
		ASSERT_TRUE(m_bob->start()) << m_bob->error();
		ASSERT_TRUE(m_bob->registerUser("bob", KamailioRig::password("bob"), "Bob")) << m_bob->transcript();
		ASSERT_TRUE(m_bob->command("autoanswer on"));
		ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("alice")));
		m_lines = m_program.mainFrame->GetCallPhonesWnd();
		ASSERT_NE(m_lines, nullptr);
	}
	void TearDown() override
	{
		s_pulse->stopHearing();
		m_program.mainFrame.reset();
		m_bob.reset();
		m_program.Close();
		m_rig.stop();
	}

	// The main window's Options command, its settings window handed to act (which ends the run).
	void Options(std::function<void(CSettingDlg &)> act)
	{
		bool ran = false;
		{
			ExpectModalRun run("settings window", [&](CWnd &window) {
				auto *settings = dynamic_cast<CSettingDlg *>(&window);
				ASSERT_NE(settings, nullptr);
				ran = true;
				act(*settings);
				if (testing::Test::HasFatalFailure())
					settings->EndDialog(IDABORT);
			});
			m_program.mainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_OPTIONS, 0), 0);
		}
		EXPECT_TRUE(ran);
	}
	static void ChoosePage(CSettingDlg &settings, int key)
	{
		auto *tree = dynamic_cast<CSkinTreeCtrl *>(settings.GetDlgItem(CSettingDlg::IDC_TREECTRL_CONTROLS));
		ASSERT_NE(tree, nullptr);
		HTREEITEM item = tree->GetRootItem();
		for (int k = 0; item && k < key; ++k)
			item = tree->GetNextSiblingItem(item);
		ASSERT_NE(item, nullptr);
		ASSERT_TRUE(tree->SelectItem(item));
		ASSERT_EQ(settings.GetShownKey(), key);
	}
	static void Click(CWnd &window, UINT id)
	{
		CWnd *button = window.GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		button->SendMessage(BM_CLICK);
	}
	static int SelectionOf(CWnd &page, UINT id)
	{
		auto *list = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id)));
		return list ? list->GetCurSel() : -2;
	}
	// Picks the entry of a device list whose name holds part, as the user would; its index (-1 for none).
	static int PickDevice(CWnd &page, UINT id, const char *part)
	{
		auto *list = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id)));
		EXPECT_NE(list, nullptr) << id;
		if (!list)
			return -1;
		for (int i = 0; i < list->GetCount(); ++i) {
			CString name;
			list->GetLBText(i, name);
			if (Utf8FromCString(name).find(part) != std::string::npos) {
				list->SetCurSel(i);
				page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
				return i;
			}
		}
		ADD_FAILURE() << "no device named like " << part;
		return -1;
	}

	// The next line of bob's after the last one matched that matches pattern; nullopt after the wait. Each line is
	// taken once, so a later wait looks only at what came after.
	std::optional<std::string> NextFromBob(const std::string &pattern)
	{
		std::optional<std::string> line;
		WaitUntil(
		    [&] {
			    if (!line)
				    line = m_bob->waitFor(pattern, std::chrono::milliseconds(0));
			    return line.has_value();
		    },
		    kWaitMs);
		return line;
	}
	// alice calls bob, who answers; the codec bob's side uses once the streams run ("PCMU 8000").
	std::string CallBob()
	{
		m_lines->SetComboText(L"bob");
		Click(*m_lines, W::IDC_BTN_DIAL);
		const std::optional<std::string> codec = NextFromBob("^audio-codec ");
		EXPECT_TRUE(codec.has_value()) << m_bob->transcript();
		return codec ? codec->substr(codec->find(' ') + 1) : std::string();
	}
	// Line 1's call timer ("hh:mm:ss" at the end of its time text) has reached seconds.
	bool CallLastsAtLeast(int seconds)
	{
		return WaitUntil(
		    [&] {
			    static const std::regex clock("([0-9]+):([0-9]{2}):([0-9]{2})$");
			    std::smatch m;
			    const std::string text = Utf8FromCString(m_lines->GetSession(1).GetTimeText());
			    return std::regex_search(text, m, clock) &&
			           std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]) >= seconds;
		    },
		    kWaitMs);
	}
	void HangUp()
	{
		Click(*m_lines, W::IDC_BTN_HANGUP);
		EXPECT_TRUE(NextFromBob("^call-state (End|Released)").has_value()) << m_bob->transcript();
		EXPECT_TRUE(WaitUntil([&] { return !m_lines->GetSession(1).IsActive(); }, kWaitMs));
	}

	// What the stack itself holds of the media settings now.
	LinphoneTestAccess::StackState StackState()
	{
		LinphoneTestAccess::StackState state;
		EXPECT_TRUE(LinphoneTestAccess::ReadStackState(m_program.mainFrame->GetSdkHandle(), state));
		return state;
	}

	static PulseRig *s_pulse;
	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	CCallPhonesWnd *m_lines = nullptr;
};

PulseRig *DevicesRig::s_pulse = nullptr;

// The second microphone chosen on the page and stored with OK is the one the call sends: bob hears its tone and
// not the first one's.
TEST_F(DevicesRig, TheMicrophoneChosenOnThePageCarriesTheCall)
{
	int chosen = -1;
	Options([&](CSettingDlg &settings) {
		ASSERT_NO_FATAL_FAILURE(ChoosePage(settings, kDevicesKey));
		CSettingPage *page = settings.GetPage(kDevicesKey);
		const int stored = SelectionOf(*page, P::IDC_CMB_MICROPHONE);
		chosen = PickDevice(*page, P::IDC_CMB_MICROPHONE, PulseRig::kSecondMicrophone);
		EXPECT_NE(chosen, stored) << "the page should open on the first microphone";
		Click(settings, CSettingDlg::IDC_BTN_OK);
	});
	ASSERT_GE(chosen, 0);
	EXPECT_EQ(theOptions().AudioInputDeviceId, chosen);

	EXPECT_FALSE(CallBob().empty());
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).m_info.m_startTick != 0; }, kWaitMs));
	// Two seconds of voice for bob to record.
	ASSERT_TRUE(CallLastsAtLeast(2)) << Utf8FromCString(m_lines->GetSession(1).GetTimeText());
	HangUp();
	const std::string path = m_bob->runDir() + "/incoming-audio.wav";
	WavFile heard;
	ASSERT_TRUE(WaitUntil([&] { return heard.load(path) && heard.seconds() > 1.0; }, kWaitMs)) << heard.error();
	EXPECT_TRUE(HasTone(heard, kSecondMicrophoneHz)) << "bob never heard the chosen microphone";
	EXPECT_FALSE(HasTone(heard, kFirstMicrophoneHz, kAbsentShare)) << "bob heard the first microphone";
}

// The loopback test plays the chosen microphone on the chosen speaker, and stops with its button.
TEST_F(DevicesRig, TheLoopbackTestPlaysTheChosenMicrophoneOnTheChosenSpeaker)
{
	Options([&](CSettingDlg &settings) {
		ASSERT_NO_FATAL_FAILURE(ChoosePage(settings, kDevicesKey));
		auto *page = dynamic_cast<CSettingPage2 *>(settings.GetPage(kDevicesKey));
		ASSERT_NE(page, nullptr);
		const int storedMicrophone = SelectionOf(*page, P::IDC_CMB_MICROPHONE);
		const int storedSpeaker = SelectionOf(*page, P::IDC_CMB_SPEAKER);
		ASSERT_NE(PickDevice(*page, P::IDC_CMB_MICROPHONE, PulseRig::kSecondMicrophone), storedMicrophone);
		ASSERT_NE(PickDevice(*page, P::IDC_CMB_SPEAKER, PulseRig::kSecondSpeaker), storedSpeaker);
		ASSERT_TRUE(s_pulse->startHearing(PulseRig::Speaker::Second));
		Click(*page, P::IDC_BTN_AUDIOTEST);
		ASSERT_TRUE(page->IsLoopbackRunning());
		WavFile heard;
		EXPECT_TRUE(WaitUntil([&] { return s_pulse->heard(heard) && HasTone(heard, kSecondMicrophoneHz); }, kWaitMs))
		    << "the chosen speaker never played the chosen microphone";
		EXPECT_FALSE(HasTone(heard, kFirstMicrophoneHz, kAbsentShare)) << "the first microphone was played";
		Click(*page, P::IDC_BTN_AUDIOTEST);
		EXPECT_FALSE(page->IsLoopbackRunning());
		// Stopped: what the speaker plays from now on holds no tone.
		ASSERT_TRUE(s_pulse->startHearing(PulseRig::Speaker::Second));
		WavFile after;
		ASSERT_TRUE(WaitUntil([&] { return s_pulse->heard(after) && after.seconds() > 1.5; }, kWaitMs));
		EXPECT_FALSE(HasToneAfter(after, kSecondMicrophoneHz, kAbsentShare, 0.5)) << "the test went on playing";
		Click(settings, CSettingDlg::IDC_BTN_CANCEL);
	});
	// Cancel stored nothing.
	EXPECT_EQ(theOptions().AudioInputDeviceId, 0);
	EXPECT_EQ(theOptions().AudioOutputDeviceId, 0);
}

// The default row offers G.711 a-law before u-law; with only u-law left enabled on the audio codec page, the
// next call negotiates PCMU.
TEST_F(DevicesRig, OnlyULawEnabledOnThePageNegotiatesPcmu)
{
	const std::string before = CallBob();
	EXPECT_EQ(before.rfind("PCMU", 0), std::string::npos) << "the default row should not give PCMU: " << before;
	HangUp();

	Options([&](CSettingDlg &settings) {
		ASSERT_NO_FATAL_FAILURE(ChoosePage(settings, kAudioCodecsKey));
		auto *page = dynamic_cast<CCodecPage *>(settings.GetPage(kAudioCodecsKey));
		ASSERT_NE(page, nullptr);
		CSkinTreeCtrl *enabled = page->EnabledList();
		ASSERT_NE(enabled, nullptr);
		for (HTREEITEM item : CodecListItems(enabled)) {
			if (enabled->GetItemText(item) == CString(L"G.711 uLaw"))
				continue;
			ASSERT_TRUE(enabled->SelectItem(item));
			Click(*page, CSettingDlg::IDC_BTN_LEFT); // "<<"
		}
		ASSERT_EQ(page->EnabledNames(), std::vector<CString>{L"G.711 uLaw"});
		Click(settings, CSettingDlg::IDC_BTN_OK);
	});
	EXPECT_EQ(theOptions().EnableAudioCodec1, "G.711 uLaw");
	EXPECT_EQ(theOptions().EnableAudioCodec2, "");
	EXPECT_THAT(StackState().audioCodecs, testing::ElementsAre("PCMU/8000"));
	EXPECT_EQ(CallBob(), "PCMU 8000");
	HangUp();
}

// Stored enabled names of codecs this build lacks only (a row of another build): the page says the stack's own
// codecs are used, and after OK the call still connects with them instead of failing with 488.
TEST_F(DevicesRig, OnlyCodecsTheBuildLacksChosenStillCallsWithTheStacksOwn)
{
	theOptions().EnableAudioCodec1 = "AMR-WB";
	theOptions().EnableAudioCodec2 = "iLBC";
	theOptions().EnableAudioCodec3 = "";
	Options([&](CSettingDlg &settings) {
		ASSERT_NO_FATAL_FAILURE(ChoosePage(settings, kAudioCodecsKey));
		CSettingPage *page = settings.GetPage(kAudioCodecsKey);
		EXPECT_EQ(page->GetDlgItem(CSettingDlg::IDC_STA_LINE5)->GetWindowTextString(),
		          theStrings().Get(L"PAGE_WND", 40056));
		Click(settings, CSettingDlg::IDC_BTN_OK);
	});
	EXPECT_EQ(theOptions().EnableAudioCodec1, "AMR-WB");
	// The stack's own choice, opus first, as before the program chose any.
	EXPECT_THAT(StackState().audioCodecs, testing::IsSupersetOf({"opus/48000", "PCMU/8000", "PCMA/8000"}));
	EXPECT_FALSE(CallBob().empty()) << "line 1: " << Utf8FromCString(m_lines->GetSession(1).GetStatusText());
	HangUp();
}

} // namespace
