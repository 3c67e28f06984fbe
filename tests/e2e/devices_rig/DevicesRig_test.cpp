// The devices and codec pages of the settings window, driven through the main window's Options command against
// the real SDK: a private sound server with two microphones (each its own tone) and two speakers, and bob as a
// real peer at the rig. What the page chooses is what the call and the loopback test use.
#include "DevicesRigFixture.h"

#include "rig/WavFile.h"
#include "settings/CodecPage.h"
#include "settings/SettingPage2.h"

#include <gmock/gmock.h>

namespace {

using namespace devices_rig;
using P = CSettingPage2;

constexpr double kToneShare = 0.6; // of a window's energy at the tone's frequency
// Below this share in every window a tone is not there (codec noise stays far under it).
constexpr double kAbsentShare = 0.2;
constexpr double kWindowSeconds = 0.1;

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
