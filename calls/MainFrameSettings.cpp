// The options (and two account fields) to the SDK, in one pass.
#include "calls/MainFrame.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"
#include "settings/SettingDlg.h"

namespace {

struct CodecName {
	const char *name;
	int number;
};

constexpr CodecName kAudioCodecs[] = {
    {"G.729", 18},    {"G.711 uLaw", 0}, {"G.711 aLaw", 8}, {"GSM", 3},     {"iLBC", 97}, {"G.722", 9},
    {"G.722.1", 121}, {"SPEEX", 100},    {"SPEEX-WB", 102}, {"AMR-WB", 99}, {"AMR", 98},
};
constexpr CodecName kVideoCodecs[] = {{"H.263", 34}, {"H.263+(1998)", 115}, {"H.264", 125}};
// Telephone events (DTMF) always go last.
constexpr int kTelephoneEvent = 101;

// What the SDK takes of the numbers the pages store as typed: a DSCP is six bits, an RTP range lies among the
// unprivileged ports with its lowest port first (0 to 0 leaves the range to the stack). A value outside these is
// kept from the SDK.
constexpr int kHighestDscp = 63;
constexpr int kLowestRtpPort = 1024;
constexpr int kHighestRtpPort = 65535;

bool TakesDscp(int dscp) { return dscp >= 0 && dscp <= kHighestDscp; }

struct PortRange {
	int lowest;
	int highest;
};
// The range as the SDK gets it: 0 to 0, which leaves the range it has, for one it does not take.
PortRange RangeForSdk(int lowest, int highest)
{
	const bool unset = lowest == 0 && highest == 0;
	const bool takes = kLowestRtpPort <= lowest && lowest <= highest && highest <= kHighestRtpPort;
	return unset || takes ? PortRange{lowest, highest} : PortRange{0, 0};
}

template <size_t N> int LookUp(const CodecName (&table)[N], const std::string &name)
{
	for (const CodecName &entry : table) {
		if (TavUtility().CompareNoCase(entry.name, name) == 0)
			return entry.number;
	}
	return -1;
}

} // namespace

int CMainFrame::AudioCodecNumber(const std::string &name) { return LookUp(kAudioCodecs, name); }

int CMainFrame::VideoCodecNumber(const std::string &name) { return LookUp(kVideoCodecs, name); }

CMainFrame::VideoSize CMainFrame::GetVideoSize()
{
	static constexpr VideoSize sizes[] = {{176, 144}, {352, 288}, {640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
	const int resolution = theOptions().VideoResolution;
	if (resolution >= 0 && resolution < int(std::size(sizes)))
		return sizes[resolution];
	return {352, 288};
}

void CMainFrame::ApplySettings()
{
	if (!m_hSdk)
		return;
	ApplyCallForward();
	ApplyDevices();
	ApplyMediaSettings();
	ApplyAudioCodecs();
	ApplyVideoCodecs();
	ApplyQos();
}

void CMainFrame::ApplyCallForward()
{
	const OptionsInfo &options = theOptions();
	if (!options.ForwardTo.empty())
		Tavrel_enableCallForward(m_hSdk, 0, options.ForwardTo.c_str());
	else if (!options.BusyForwardTo.empty())
		Tavrel_enableCallForward(m_hSdk, 1, options.BusyForwardTo.c_str());
	else
		Tavrel_disableCallForward(m_hSdk);
}

void CMainFrame::ApplyDevices()
{
	const OptionsInfo &options = theOptions();
	Tavrel_setAudioDeviceId(m_hSdk, options.AudioInputDeviceId, options.AudioOutputDeviceId);
	Tavrel_setVideoDeviceId(m_hSdk, options.VideoDeviceId);
	LinesRefreshVolumeSliders();
}

void CMainFrame::ApplyMediaSettings()
{
	OptionsInfo &options = theOptions();
	m_videoWnd.InvalidateVideo();

	static constexpr int bitrates[] = {128, 256, 512, 1024, 1200, 1500, 2000};
	if (options.VideoImageQualityLevel >= 0 && options.VideoImageQualityLevel < int(std::size(bitrates)))
		Tavrel_setVideoBitrate(m_hSdk, bitrates[options.VideoImageQualityLevel]);

	Tavrel_enableAEC(m_hSdk, options.AEC ? 1 : 0);
	Tavrel_enableAGC(m_hSdk, options.AGC ? 1 : 0);
	Tavrel_enableVAD(m_hSdk, options.VAD ? 1 : 0);
	Tavrel_enableCNG(m_hSdk, options.CNG ? 1 : 0);

	const VideoSize size = GetVideoSize();
	Tavrel_setVideoResolution(m_hSdk, size.width, size.height);

	if (options.resolutionChanged) {
		// The preview restarts around the video window's new layout.
		if (m_nLocalVideoOn)
			Tavrel_displayLocalVideo(m_hSdk, 0);
		m_videoWnd.LayoutVideo();
		if (m_nLocalVideoOn)
			Tavrel_displayLocalVideo(m_hSdk, 1);
		options.resolutionChanged = false;
	}

	if (theUser().Srtp)
		Tavrel_setSrtpPolicy(m_hSdk, TAVREL_SRTP_FORCE);

	const PortRange audio = RangeForSdk(options.AudioRtpMiniPort, options.AudioRtpMaxPort);
	const PortRange video = RangeForSdk(options.VideoRtpMiniPort, options.VideoRtpMaxPort);
	Tavrel_setRtpPortRange(m_hSdk, audio.lowest, audio.highest, video.lowest, video.highest);

	if (options.SessionTimerTime > 0)
		Tavrel_enableSessionTimer(m_hSdk, options.SessionTimerTime, 0);

	Tavrel_setRtpKeepAlive(m_hSdk, options.RtpKeepLive ? 1 : 0, options.RtpKeepAlivePayload,
	                       options.DeltaTransmitTimeMS);

	LinesRefreshVolumeSliders();
}

void CMainFrame::ApplyAudioCodecs()
{
	const OptionsInfo &options = theOptions();
	Tavrel_clearAudioCodec(m_hSdk);
	for (auto field : OptionsInfo::EnableAudioCodecs) {
		const int number = AudioCodecNumber(options.*field);
		if (number >= 0)
			Tavrel_addAudioCodec(m_hSdk, number);
	}
	Tavrel_addAudioCodec(m_hSdk, kTelephoneEvent);
}

void CMainFrame::ApplyVideoCodecs()
{
	const OptionsInfo &options = theOptions();
	Tavrel_clearVideoCodec(m_hSdk);
	for (auto field : OptionsInfo::EnableVideoCodecs) {
		const int number = VideoCodecNumber(options.*field);
		if (number >= 0)
			Tavrel_addVideoCodec(m_hSdk, number);
	}
	CreateVideoWnd();
}

void CMainFrame::ApplyQos()
{
	// A DSCP the SDK does not take makes no call: the streams keep the marks they had.
	const OptionsInfo &options = theOptions();
	if (options.VideoDSCP == 0)
		Tavrel_setVideoQos(m_hSdk, 0, 0);
	else if (TakesDscp(options.VideoDSCP))
		Tavrel_setVideoQos(m_hSdk, 1, options.VideoDSCP);
	if (options.AudioDSCP == 0)
		Tavrel_setAudioQos(m_hSdk, 0, 0, options.Priority);
	else if (TakesDscp(options.AudioDSCP))
		Tavrel_setAudioQos(m_hSdk, 1, options.AudioDSCP, options.Priority);
}

void CMainFrame::RunSettingsWindow()
{
	// A second request while the window is open (the tray's Options) brings that window forward.
	if (m_pSettingsWnd) {
		if (m_pSettingsWnd->IsIconic())
			m_pSettingsWnd->ShowWindow(SW_RESTORE);
		m_pSettingsWnd->SetForegroundWindow();
		return;
	}
	CSettingDlg settings;
	m_pSettingsWnd = &settings;
	const INT_PTR result = settings.DoModal(this);
	m_pSettingsWnd = nullptr;
	// OK, Cancel and Close all end with 1: Cancel also has to put back the devices the devices page tried live.
	if (result == CSettingDlg::ClosedCode)
		ApplySettings();
}
