// The in-memory copy of the single Options row: loaded once at start, edited by the settings pages, read
// wherever a setting takes effect. Texts are narrow, in the ANSI code page.
//
// Some construction values differ from the default row on purpose: they are what the program works with when
// the row or a column gives nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct OptionsInfo {
	OptionsInfo() = default;

	bool ReverseLocalVideo = false;
	bool ReverseReceivedVideo = false;
	bool ReverseSendingVideo = false;
	bool resolutionChanged = true; // no column: the first application of the settings sends the resolution
	std::int32_t VideoImageQualityLevel = 200;
	std::string ForwardTo;
	std::string BusyForwardTo;
	bool AGC = true;
	bool AEC = true;
	bool VAD = false;
	bool CNG = false;
	bool ANS = true;
	std::string recordFolder;
	std::string ARPath;
	std::string ARName;
	std::string VRPath;
	std::string VRName;
	std::int32_t DTMFMode = 0;
	std::int32_t DTMFPayload = 101;
	std::int32_t DTMFDuration = 160;
	std::int32_t JitBuffer = 4;
	std::int32_t AudioInputDeviceId = 0;
	std::int32_t AudioOutputDeviceId = 0;
	std::int32_t VideoDeviceId = 0;
	bool KeepLive = true;
	std::string AutoLoginSIPUri;
	std::string EnableAudioCodec1, EnableAudioCodec2, EnableAudioCodec3, EnableAudioCodec4, EnableAudioCodec5,
	    EnableAudioCodec6, EnableAudioCodec7, EnableAudioCodec8, EnableAudioCodec9, EnableAudioCodec10,
	    EnableAudioCodec11;
	std::string DisableAudioCodec1, DisableAudioCodec2, DisableAudioCodec3, DisableAudioCodec4, DisableAudioCodec5,
	    DisableAudioCodec6, DisableAudioCodec7, DisableAudioCodec8, DisableAudioCodec9, DisableAudioCodec10,
	    DisableAudioCodec11;
	std::string EnableVideoCodec1, EnableVideoCodec2, EnableVideoCodec3;
	std::string DisableVideoCodec1, DisableVideoCodec2, DisableVideoCodec3;
	std::string NetworkInterface;
	bool DisableCABAC = false;
	std::string NoAnswerForwardTo;
	std::int32_t NoAnwerWaitSeconds = 0;
	std::string VoicemailNum;
	bool MonitorClip = false;
	std::int32_t ClipMin = 6;
	std::int32_t ClipMax = 16;
	std::int32_t AudioRtpMiniPort = 0;
	std::int32_t AudioRtpMaxPort = 0;
	std::int32_t VideoRtpMiniPort = 0;
	std::int32_t VideoRtpMaxPort = 0;
	std::string Language;
	bool RtpKeepLive = true;
	bool EnableMwi = false;
	std::string LastLoginUri;
	bool AutoUpgrade = true;
	bool AutoSendVideo = true;
	std::int32_t VideoResolution = 1;
	std::int32_t SessionTimerTime = 0;
	std::int32_t AudioDSCP = 0;
	std::int32_t AudioServiceType = 0;
	std::int32_t VideoDSCP = 0;
	std::int32_t VideoServiceType = 0;
	std::int32_t logLevel = -1;
	std::string logPath;
	std::int32_t RtpKeepAlivePayload = 126;
	std::int32_t DeltaTransmitTimeMS = 0;
	std::int32_t Priority = 0;
	bool callImmediately = true;
	bool showTimeStamp = true;
	bool displayIdle = true;
	bool defaultSoftphone = true;

	bool operator==(const OptionsInfo &) const = default;

	// The numbered codec lists in order, for code that walks them (entry 0 is codec 1).
	static const std::array<std::string OptionsInfo::*, 11> EnableAudioCodecs;
	static const std::array<std::string OptionsInfo::*, 11> DisableAudioCodecs;
	static const std::array<std::string OptionsInfo::*, 3> EnableVideoCodecs;
	static const std::array<std::string OptionsInfo::*, 3> DisableVideoCodecs;

	// How a column of the row becomes its field.
	enum class Rule {
		Integer,     // the decimal value, atoi-style; no digits give 0
		FlagNotZero, // true when the integer is not 0
		FlagIsOne,   // true only when the integer is exactly 1
		Text,        // copied
		Base64Url,   // decoded (either alphabet), the bytes taken as ANSI text
	};
	// Fills the field whose column matches the name without regard to case. A null value (SQL NULL) or a name
	// that matches no field leaves everything unchanged; the result says whether a field was set.
	bool LoadColumn(const char *name, const char *value);
};
