#include "settings/SettingPage7.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"
#include "settings/ControlValues.h"
#include "settings/SdkInstance.h"

#include "win/MessageBox.h"

#include <algorithm>
#include <cctype>

#include <cstdint>

using namespace ControlValues;

namespace {

constexpr PageCaption kCaptions[] = {
    {CSettingPage7::IDC_STA_LINE1, 40041},                 // group title of the port ranges
    {CSettingPage7::IDC_STA_LINE2, 40042},                 // audio range
    {CSettingPage7::IDC_STA_LINE3, 40043},                 // video range
    {CSettingPage7::IDC_STA_LINE4, 40044},                 // keep-alive
    {CSettingPage7::IDC_STA_LINE5, 40045},                 // message waiting
    {CSettingPage7::IDC_STA_LINE6, 40046},                 // session timer
    {CSettingPage7::IDC_STA_LINE7, 40047},                 // unit after the timer edit
    {CSettingPage7::IDC_STA_LINE8, 27024, L"DLG_OPTIONS"}, // always forward
    {CSettingPage7::IDC_STA_LINE9, 27025, L"DLG_OPTIONS"}, // forward while on the phone
};

// RTP goes on unprivileged ports; 0 leaves the range to the SDK.
constexpr NumberRange kPortRange = {1024, 65535, true};
// The range labels (PAGE_WND) that name the port fields.
constexpr int kAudioRangeLabel = 40042;
constexpr int kVideoRangeLabel = 40043;

struct PortEdit {
	UINT control;
	std::int32_t OptionsInfo::*port;
	int label;
};
constexpr PortEdit kPorts[] = {
    {CSettingPage7::IDC_EDT_AUDIO_MINPORTS, &OptionsInfo::AudioRtpMiniPort, kAudioRangeLabel},
    {CSettingPage7::IDC_EDT_AUDIO_MAXPORTS, &OptionsInfo::AudioRtpMaxPort, kAudioRangeLabel},
    {CSettingPage7::IDC_EDT_VIDEO_MINPORTS, &OptionsInfo::VideoRtpMiniPort, kVideoRangeLabel},
    {CSettingPage7::IDC_EDT_VIDEO_MAXPORTS, &OptionsInfo::VideoRtpMaxPort, kVideoRangeLabel},
};

constexpr FlagBox kFlagBoxes[] = {
    {CSettingPage7::IDC_CHK_RTPKEEPALIVE, &OptionsInfo::RtpKeepLive},
    {CSettingPage7::IDC_CHK_MWI, &OptionsInfo::EnableMwi},
};

// A forwarding target: its box, its edit and its field.
struct Target {
	UINT box;
	UINT edit;
	std::string OptionsInfo::*target;
};
constexpr Target kAlways = {CSettingPage7::IDC_CHK_ALWAYSFORWARD, CSettingPage7::IDC_EDT_ALWAYS_FORWARDTO,
                            &OptionsInfo::ForwardTo};
constexpr Target kBusy = {CSettingPage7::IDC_CHK_BUSYFORWARD, CSettingPage7::IDC_EDT_BUSY_FORWARDTO,
                          &OptionsInfo::BusyForwardTo};

constexpr int kOwnAddressText = 40058;

std::string Lower(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return text;
}

// Whether a forwarding target is the signed-in user's own address ("1001", "1001@host", "sip:1001@host:5060"):
// every call forwarded there would come back to the user.
bool IsOwnAddress(const std::string &typed)
{
	const UserInfo &user = theUser();
	std::string target;
	for (char c : typed)
		if (!std::isspace(static_cast<unsigned char>(c)) && c != '<' && c != '>')
			target += c;
	const std::string lower = Lower(target);
	if (lower.rfind("sip:", 0) == 0)
		target.erase(0, 4);
	else if (lower.rfind("sips:", 0) == 0)
		target.erase(0, 5);
	target = target.substr(0, target.find(';'));
	const size_t at = target.find('@');
	if (user.UserName.empty() || target.substr(0, at) != user.UserName)
		return false;
	if (at == std::string::npos)
		return true;
	const std::string host = Lower(target.substr(at + 1, target.find(':', at) - at - 1));
	return host == Lower(user.UserDomain) || host == Lower(user.ProxyServer);
}

} // namespace

CSettingPage7::CSettingPage7() : CSettingPage(kCaptions) {}
CSettingPage7::~CSettingPage7() = default;

void CSettingPage7::LoadValues()
{
	const OptionsInfo &options = theOptions();
	for (const PortEdit &edit : kPorts) {
		SetText(*this, edit.control, Decimal(options.*edit.port));
		TakeDigitsOnly(*this, {edit.control});
	}
	TakeDigitsOnly(*this, {IDC_EDT_TIMER_TIME});
	ShowFlags(*this, kFlagBoxes, options);
	// Signed out the SDK cannot say; a switch it lacks is shown, greyed, as stored.
	if (TAVREL_HANDLE sdk = CurrentSdkHandle())
		Enable(*this, IDC_CHK_RTPKEEPALIVE, Tavrel_hasSetting(sdk, TAVREL_SETTING_RTP_KEEPALIVE) == 1);
	SetCheck(*this, IDC_CHK_SESSIONTIMER, options.SessionTimerTime != 0);
	SetText(*this, IDC_EDT_TIMER_TIME, Decimal(options.SessionTimerTime));
	ShowForwarding();
}

void CSettingPage7::ShowForwarding()
{
	// At most one target is shown, the always-forward one first: the SDK is given only one of them.
	const OptionsInfo &options = theOptions();
	const Target *shown = !options.ForwardTo.empty() ? &kAlways : !options.BusyForwardTo.empty() ? &kBusy : nullptr;
	for (const Target *target : {&kAlways, &kBusy}) {
		const bool isShown = target == shown;
		SetCheck(*this, target->box, isShown);
		SetText(*this, target->edit, isShown ? AnsiToWide(options.*target->target) : CString());
	}
}

bool CSettingPage7::SaveOptions()
{
	if (!IsCreated())
		return true;
	OptionsInfo &options = theOptions();
	for (const PortEdit &edit : kPorts)
		options.*edit.port = RangedNumber(edit.control, kPortRange,
		                                  FieldName(theStrings().Get(L"PAGE_WND", edit.label)), options.*edit.port);
	ReadFlags(*this, kFlagBoxes, options);
	options.SessionTimerTime = IsChecked(*this, IDC_CHK_SESSIONTIMER) ? LeadingNumber(*this, IDC_EDT_TIMER_TIME) : 0;
	for (const Target *target : {&kAlways, &kBusy}) {
		const std::string typed = IsChecked(*this, target->box) ? WideToAnsi(TextOf(*this, target->edit)) : "";
		// Forwarding to oneself is refused: the target stays as it was.
		if (!typed.empty() && IsOwnAddress(typed)) {
			MessageBox(GetSafeHwnd(), theStrings().Get(L"PAGE_WND", kOwnAddressText).GetString(),
			           theStrings().Get(L"DLG_LOGIN", 20000).GetString(), MB_ICONWARNING);
			SetText(*this, target->edit, AnsiToWide(options.*target->target));
			continue;
		}
		options.*target->target = typed;
	}

	return UpdateOptionsRow(SqlFormat(
	    "UPDATE Options SET ForwardTo=%Q, BusyForwardTo=%Q, NoAnswerForwardTo=%Q, NoAnwerWaitSeconds=%d, "
	    "AudioRtpMiniPort=%d, AudioRtpMaxPort=%d, VideoRtpMiniPort=%d, VideoRtpMaxPort=%d, SessionTimerTime=%d, "
	    "EnableMwi=%d, RtpKeepLive=%d",
	    options.ForwardTo.c_str(), options.BusyForwardTo.c_str(), options.NoAnswerForwardTo.c_str(),
	    int(options.NoAnwerWaitSeconds), int(options.AudioRtpMiniPort), int(options.AudioRtpMaxPort),
	    int(options.VideoRtpMiniPort), int(options.VideoRtpMaxPort), int(options.SessionTimerTime),
	    int(options.EnableMwi), int(options.RtpKeepLive)));
}
