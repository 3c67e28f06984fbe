/*
 * Maps each column of the Options row to an OptionsInfo field through one table of entries, each
 * holding a column name, a conversion rule and a member pointer. LoadColumn scans that table for
 * the first name matching without regard to case, converts the text by the entry's rule and stores
 * it through the pointer. The static codec arrays list the numbered codec fields in order for code
 * that walks them.
 */
#include "core/OptionsInfo.h"

#include "core/DecimalText.h"
#include "core/TavUtility.h"

#include <variant>

namespace {

using O = OptionsInfo;
using Rule = OptionsInfo::Rule;
using Field = std::variant<bool O::*, std::int32_t O::*, std::string O::*>;

// The first entry whose column matches wins, so a name repeated in the table would only ever reach
// its first field.
struct Binding {
	const char *column;
	Rule rule;
	Field field;
};

// Column names as the program's statements spell them; JitBuffer is declared "Jitbuffer", which matches too.
const Binding bindings[] = {
    {"ReverseLocalVideo", Rule::FlagNotZero, &O::ReverseLocalVideo},
    {"ReverseReceivedVideo", Rule::FlagNotZero, &O::ReverseReceivedVideo},
    {"ReverseSendingVideo", Rule::FlagNotZero, &O::ReverseSendingVideo},
    {"VideoImageQualityLevel", Rule::Integer, &O::VideoImageQualityLevel},
    {"ForwardTo", Rule::Text, &O::ForwardTo},
    {"BusyForwardTo", Rule::Text, &O::BusyForwardTo},
    {"AGC", Rule::FlagNotZero, &O::AGC},
    {"AEC", Rule::FlagNotZero, &O::AEC},
    {"VAD", Rule::FlagNotZero, &O::VAD},
    {"CNG", Rule::FlagNotZero, &O::CNG},
    {"ANS", Rule::FlagNotZero, &O::ANS},
    {"recordFolder", Rule::Base64Url, &O::recordFolder},
    {"ARPath", Rule::Base64Url, &O::ARPath},
    {"ARName", Rule::Base64Url, &O::ARName},
    {"VRPath", Rule::Base64Url, &O::VRPath},
    {"VRName", Rule::Base64Url, &O::VRName},
    {"DTMFMode", Rule::Integer, &O::DTMFMode},
    {"DTMFPayload", Rule::Integer, &O::DTMFPayload},
    {"DTMFDuration", Rule::Integer, &O::DTMFDuration},
    {"JitBuffer", Rule::Integer, &O::JitBuffer},
    {"AudioInputDeviceId", Rule::Integer, &O::AudioInputDeviceId},
    {"AudioOutputDeviceId", Rule::Integer, &O::AudioOutputDeviceId},
    {"VideoDeviceId", Rule::Integer, &O::VideoDeviceId},
    {"KeepLive", Rule::FlagNotZero, &O::KeepLive},
    {"AutoLoginSIPUri", Rule::Text, &O::AutoLoginSIPUri},
    {"EnableAudioCodec1", Rule::Text, &O::EnableAudioCodec1},
    {"EnableAudioCodec2", Rule::Text, &O::EnableAudioCodec2},
    {"EnableAudioCodec3", Rule::Text, &O::EnableAudioCodec3},
    {"EnableAudioCodec4", Rule::Text, &O::EnableAudioCodec4},
    {"EnableAudioCodec5", Rule::Text, &O::EnableAudioCodec5},
    {"EnableAudioCodec6", Rule::Text, &O::EnableAudioCodec6},
    {"EnableAudioCodec7", Rule::Text, &O::EnableAudioCodec7},
    {"EnableAudioCodec8", Rule::Text, &O::EnableAudioCodec8},
    {"EnableAudioCodec9", Rule::Text, &O::EnableAudioCodec9},
    {"EnableAudioCodec10", Rule::Text, &O::EnableAudioCodec10},
    {"EnableAudioCodec11", Rule::Text, &O::EnableAudioCodec11},
    {"DisableAudioCodec1", Rule::Text, &O::DisableAudioCodec1},
    {"DisableAudioCodec2", Rule::Text, &O::DisableAudioCodec2},
    {"DisableAudioCodec3", Rule::Text, &O::DisableAudioCodec3},
    {"DisableAudioCodec4", Rule::Text, &O::DisableAudioCodec4},
    {"DisableAudioCodec5", Rule::Text, &O::DisableAudioCodec5},
    {"DisableAudioCodec6", Rule::Text, &O::DisableAudioCodec6},
    {"DisableAudioCodec7", Rule::Text, &O::DisableAudioCodec7},
    {"DisableAudioCodec8", Rule::Text, &O::DisableAudioCodec8},
    {"DisableAudioCodec9", Rule::Text, &O::DisableAudioCodec9},
    {"DisableAudioCodec10", Rule::Text, &O::DisableAudioCodec10},
    {"DisableAudioCodec11", Rule::Text, &O::DisableAudioCodec11},
    {"EnableVideoCodec1", Rule::Text, &O::EnableVideoCodec1},
    {"EnableVideoCodec2", Rule::Text, &O::EnableVideoCodec2},
    {"EnableVideoCodec3", Rule::Text, &O::EnableVideoCodec3},
    {"DisableVideoCodec1", Rule::Text, &O::DisableVideoCodec1},
    {"DisableVideoCodec2", Rule::Text, &O::DisableVideoCodec2},
    {"DisableVideoCodec3", Rule::Text, &O::DisableVideoCodec3},
    {"NetworkInterface", Rule::Text, &O::NetworkInterface},
    {"DisableCABAC", Rule::FlagNotZero, &O::DisableCABAC},
    {"NoAnswerForwardTo", Rule::Text, &O::NoAnswerForwardTo},
    {"NoAnwerWaitSeconds", Rule::Integer, &O::NoAnwerWaitSeconds},
    {"VoicemailNum", Rule::Text, &O::VoicemailNum},
    {"MonitorClip", Rule::FlagNotZero, &O::MonitorClip},
    {"ClipMin", Rule::Integer, &O::ClipMin},
    {"ClipMax", Rule::Integer, &O::ClipMax},
    {"AudioRtpMiniPort", Rule::Integer, &O::AudioRtpMiniPort},
    {"AudioRtpMaxPort", Rule::Integer, &O::AudioRtpMaxPort},
    {"VideoRtpMiniPort", Rule::Integer, &O::VideoRtpMiniPort},
    {"VideoRtpMaxPort", Rule::Integer, &O::VideoRtpMaxPort},
    {"Language", Rule::Text, &O::Language},
    {"RtpKeepLive", Rule::FlagIsOne, &O::RtpKeepLive},
    {"EnableMwi", Rule::FlagIsOne, &O::EnableMwi},
    {"LastLoginUri", Rule::Text, &O::LastLoginUri},
    {"AutoUpgrade", Rule::FlagIsOne, &O::AutoUpgrade},
    {"AutoSendVideo", Rule::FlagIsOne, &O::AutoSendVideo},
    {"VideoResolution", Rule::Integer, &O::VideoResolution},
    {"SessionTimerTime", Rule::Integer, &O::SessionTimerTime},
    {"AudioDSCP", Rule::Integer, &O::AudioDSCP},
    {"AudioServiceType", Rule::Integer, &O::AudioServiceType},
    {"VideoDSCP", Rule::Integer, &O::VideoDSCP},
    {"VideoServiceType", Rule::Integer, &O::VideoServiceType},
    {"logLevel", Rule::Integer, &O::logLevel},
    {"logPath", Rule::Base64Url, &O::logPath},
    {"RtpKeepAlivePayload", Rule::Integer, &O::RtpKeepAlivePayload},
    {"DeltaTransmitTimeMS", Rule::Integer, &O::DeltaTransmitTimeMS},
    {"Priority", Rule::Integer, &O::Priority},
    {"callImmediately", Rule::FlagNotZero, &O::callImmediately},
    {"showTimeStamp", Rule::FlagNotZero, &O::showTimeStamp},
    {"displayIdle", Rule::FlagNotZero, &O::displayIdle},
    {"defaultSoftphone", Rule::FlagNotZero, &O::defaultSoftphone},
};

} // namespace

// Entry i points to codec i + 1; loading goes only through the bindings table, so a new numbered
// field needs an entry there as well as here.
const std::array<std::string OptionsInfo::*, 11> OptionsInfo::EnableAudioCodecs = {
    &O::EnableAudioCodec1, &O::EnableAudioCodec2,  &O::EnableAudioCodec3, &O::EnableAudioCodec4,
    &O::EnableAudioCodec5, &O::EnableAudioCodec6,  &O::EnableAudioCodec7, &O::EnableAudioCodec8,
    &O::EnableAudioCodec9, &O::EnableAudioCodec10, &O::EnableAudioCodec11};
const std::array<std::string OptionsInfo::*, 11> OptionsInfo::DisableAudioCodecs = {
    &O::DisableAudioCodec1, &O::DisableAudioCodec2,  &O::DisableAudioCodec3, &O::DisableAudioCodec4,
    &O::DisableAudioCodec5, &O::DisableAudioCodec6,  &O::DisableAudioCodec7, &O::DisableAudioCodec8,
    &O::DisableAudioCodec9, &O::DisableAudioCodec10, &O::DisableAudioCodec11};
const std::array<std::string OptionsInfo::*, 3> OptionsInfo::EnableVideoCodecs = {
    &O::EnableVideoCodec1, &O::EnableVideoCodec2, &O::EnableVideoCodec3};
const std::array<std::string OptionsInfo::*, 3> OptionsInfo::DisableVideoCodecs = {
    &O::DisableVideoCodec1, &O::DisableVideoCodec2, &O::DisableVideoCodec3};

bool OptionsInfo::LoadColumn(const char *name, const char *value)
{
	// A SQL NULL arrives as a null value; returning before the scan keeps the construction default
	// or the value loaded earlier.
	if (!name || !value)
		return false;
	TavUtility utility;
	// Every column costs a linear scan with one name comparison per entry until a match.
	for (const Binding &binding : bindings) {
		if (utility.CompareNoCase(name, binding.column) != 0)
			continue;
		switch (binding.rule) {
		case Rule::Integer:
			// Examples: " 42x" gives 42, "abc" and "" give 0, and a value past the int32 range
			// saturates.
			this->*std::get<std::int32_t O::*>(binding.field) = DecimalValue(value);
			break;
		case Rule::FlagNotZero:
			// "2" and "-1" give true; only text reading as 0, including empty or non-numeric text,
			// gives false.
			this->*std::get<bool O::*>(binding.field) = DecimalValue(value) != 0;
			break;
		case Rule::FlagIsOne:
			// Stricter than FlagNotZero: "2" gives false, while "1" and "01" give true.
			this->*std::get<bool O::*>(binding.field) = DecimalValue(value) == 1;
			break;
		case Rule::Text:
			// The column text is stored as given, with no conversion.
			this->*std::get<std::string O::*>(binding.field) = value;
			break;
		case Rule::Base64Url:
			// The field receives Base64Decode's result, never the column text itself.
			this->*std::get<std::string O::*>(binding.field) = utility.Base64Decode(value);
			break;
		}
		// Stops at the first match, so no later entry is compared once a column is found.
		return true;
	}
	// No entry matched, and the object is unchanged.
	return false;
}
