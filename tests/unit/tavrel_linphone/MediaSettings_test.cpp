// The media settings of the liblinphone back end as the stack itself holds them afterwards, read back through
// the back end's test access: a setting the layer only kept, and never handed on, fails here.
#include "support/TempHome.h"
#include "tavrel/Tavrel.h"
#include "tavrel/private/linphone/LinphoneTestAccess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

struct NoEvents final : Tavrel::AbstractCallbackDispatcher {
	void OnEvent(SdkEvent *event) override { Tavrel_delCallbackParameters(event); }
};

// The audio codec numbers of the layer and the payload types the stack names them by.
constexpr int kPcmu = 0, kPcma = 8, kG729 = 18, kIlbc = 97, kAmr = 98, kAmrWb = 99, kG7221 = 121;
constexpr int kTelephoneEvent = 101;
constexpr int kH263 = 34, kH263Plus = 115, kH264 = 125, kVp8 = 96;

class MediaSettings : public testing::Test {
protected:
	void SetUp() override
	{
		int error = -1;
		m_sdk = Tavrel_initialize(&m_events, 0, 0, "", 5, "Orvane test", 0, 0, &error);
		ASSERT_NE(m_sdk, nullptr) << error;
	}
	void TearDown() override { Tavrel_unInitialize(m_sdk); }

	LinphoneTestAccess::StackState stack() const
	{
		LinphoneTestAccess::StackState state;
		EXPECT_TRUE(LinphoneTestAccess::ReadStackState(m_sdk, state));
		return state;
	}
	// The program's way of choosing codecs: clear, add each in order, telephone events last.
	void chooseAudio(const std::vector<int> &payloads) const
	{
		Tavrel_clearAudioCodec(m_sdk);
		for (int payload : payloads)
			Tavrel_addAudioCodec(m_sdk, payload);
		Tavrel_addAudioCodec(m_sdk, kTelephoneEvent);
	}

	TempHome m_home;
	NoEvents m_events;
	TAVREL_HANDLE m_sdk = nullptr;
};

TEST_F(MediaSettings, GainControlReachesTheStackBothWays)
{
	EXPECT_EQ(Tavrel_hasSetting(m_sdk, TAVREL_SETTING_AGC), 1);
	ASSERT_EQ(Tavrel_enableAGC(m_sdk, 1), 0);
	EXPECT_TRUE(stack().gainControl);
	ASSERT_EQ(Tavrel_enableAGC(m_sdk, 0), 0);
	EXPECT_FALSE(stack().gainControl);
}

// The stack's own default (on) never runs a call before the user's choice is applied, and the choice rules after.
TEST_F(MediaSettings, TheEchoCancellerIsOffUntilChosenAndFollowsTheChoice)
{
	EXPECT_FALSE(stack().echoCancellation);
	ASSERT_EQ(Tavrel_enableAEC(m_sdk, 1), 0);
	EXPECT_TRUE(stack().echoCancellation);
	ASSERT_EQ(Tavrel_enableAEC(m_sdk, 0), 0);
	EXPECT_FALSE(stack().echoCancellation);
}

// What the stack has no switch for says so, beforehand and when asked.
TEST_F(MediaSettings, SettingsWithoutASwitchAreNotSupported)
{
	EXPECT_EQ(Tavrel_hasSetting(m_sdk, TAVREL_SETTING_VAD), 0);
	EXPECT_EQ(Tavrel_hasSetting(m_sdk, TAVREL_SETTING_RTP_KEEPALIVE), 0);
	EXPECT_EQ(Tavrel_hasSetting(m_sdk, TAVREL_SETTING_CAMERA_DIALOG), 0);
	EXPECT_EQ(Tavrel_enableVAD(m_sdk, 1), TAVREL_NOT_SUPPORTED);
	EXPECT_EQ(Tavrel_setRtpKeepAlive(m_sdk, 1, 126, 5000), TAVREL_NOT_SUPPORTED);
	EXPECT_EQ(Tavrel_showVideoCaptureSettingsDialogBox(m_sdk, "", 0, "", nullptr, 200, 200), TAVREL_NOT_SUPPORTED);
}

// The stack keeps room for audio out of the upload bandwidth, so the encoders aim somewhat below the rate.
TEST_F(MediaSettings, TheVideoBitRateBoundsTheUploadAndEveryVideoEncoder)
{
	ASSERT_EQ(Tavrel_setVideoBitrate(m_sdk, 256), 0);
	const LinphoneTestAccess::StackState low = stack();
	EXPECT_EQ(low.uploadBandwidth, 256);
	ASSERT_FALSE(low.videoNormalBitrates.empty());
	ASSERT_EQ(Tavrel_setVideoBitrate(m_sdk, 2000), 0);
	const LinphoneTestAccess::StackState high = stack();
	EXPECT_EQ(high.uploadBandwidth, 2000);
	ASSERT_EQ(high.videoNormalBitrates.size(), low.videoNormalBitrates.size());
	for (size_t i = 0; i < low.videoNormalBitrates.size(); ++i) {
		EXPECT_GT(low.videoNormalBitrates[i], 0) << i;
		EXPECT_LE(low.videoNormalBitrates[i], 256) << i;
		EXPECT_GT(high.videoNormalBitrates[i], 1024) << i;
		EXPECT_LE(high.videoNormalBitrates[i], 2000) << i;
	}
	EXPECT_EQ(Tavrel_setVideoBitrate(m_sdk, 0), -1);
	EXPECT_EQ(stack().uploadBandwidth, 2000);
}

TEST_F(MediaSettings, TheChosenAudioCodecsAreTheOnlyOnesOfferedInTheirOrder)
{
	chooseAudio({kPcmu, kG729, kPcma});
	EXPECT_THAT(stack().audioCodecs, ElementsAre("PCMU/8000", "G729/8000", "PCMA/8000"));
	chooseAudio({kPcma});
	EXPECT_THAT(stack().audioCodecs, ElementsAre("PCMA/8000"));
}

// The four names the page offers that this build has no codec for: told beforehand, refused when added, and a
// choice of only them leaves the stack's own codecs on rather than none (which every peer refuses with 488).
TEST_F(MediaSettings, OnlyMissingAudioCodecsChosenKeepsTheStacksOwn)
{
	const std::vector<std::string> own = stack().audioCodecs;
	ASSERT_FALSE(own.empty());
	for (int missing : {kIlbc, kAmr, kAmrWb, kG7221}) {
		EXPECT_EQ(Tavrel_isCodecAvailable(m_sdk, 0, missing), 0) << missing;
		EXPECT_EQ(Tavrel_addAudioCodec(m_sdk, missing), -1) << missing;
	}
	for (int there : {kPcmu, kPcma, kG729})
		EXPECT_EQ(Tavrel_isCodecAvailable(m_sdk, 0, there), 1) << there;
	chooseAudio({kPcma});
	chooseAudio({kAmrWb, kIlbc});
	EXPECT_EQ(stack().audioCodecs, own);
}

TEST_F(MediaSettings, H264IsThereThroughItsPluginAndH263IsNot)
{
	EXPECT_EQ(Tavrel_isCodecAvailable(m_sdk, 1, kH264), 1);
	EXPECT_EQ(Tavrel_isCodecAvailable(m_sdk, 1, kVp8), 1);
	EXPECT_EQ(Tavrel_isCodecAvailable(m_sdk, 1, kH263), 0);
	EXPECT_EQ(Tavrel_isCodecAvailable(m_sdk, 1, kH263Plus), 0);
	Tavrel_clearVideoCodec(m_sdk);
	ASSERT_EQ(Tavrel_addVideoCodec(m_sdk, kH264), 0);
	EXPECT_THAT(stack().videoCodecs, ElementsAre("H264/90000"));
	// Only a codec the build lacks: the stack's own video stays on.
	Tavrel_clearVideoCodec(m_sdk);
	EXPECT_EQ(Tavrel_addVideoCodec(m_sdk, kH263), -1);
	EXPECT_FALSE(stack().videoCodecs.empty());
}

} // namespace
