// Codecs, media settings and sound devices.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"

#include "PulseLocking.h"
#include "PulsePlayback.h"
#include "SoundFallback.h"

#include <linphone/core.h>
#include <linphone/core_utils.h>

#include <algorithm>
#include <cmath>

using namespace tavrel_linphone;

// --- media settings ----------------------------------------------------------------------------------------

namespace {

// Finds the kCodecs entry for a payload number. Entries with a 90000 Hz clock count as video and
// all others as audio, so one number can name a codec of each kind.
const CodecName *knownCodec(bool video, int payload)
{
	for (const auto &c : kCodecs)
		if (c.payload == payload && (c.rate == 90000) == video)
			return &c;
	return nullptr;
}

// Names are compared without regard to case; the clock rate must match too, but only for audio.
bool isCodec(const LinphonePayloadType *pt, const CodecName &c, bool video)
{
	return strcasecmp(linphone_payload_type_get_mime_type(pt), c.mime) == 0 &&
	       (video || linphone_payload_type_get_clock_rate(pt) == c.rate);
}

// The list returned is adopted and freed with the reference; the payload types in it belong to the
// stack.
PayloadTypeListRef payloadTypes(LinphoneCore *core, bool video)
{
	return PayloadTypeListRef::adopt(video ? linphone_core_get_video_payload_types(core)
	                                       : linphone_core_get_audio_payload_types(core));
}

// Hands the stack its payload order; items points at types the stack's own lists hold.
void setPayloadOrder(LinphoneCore *core, bool video, bctbx_list_t *items)
{
	// ordered frees only the list's cells once the stack has been handed the order.
	const ListRef ordered = ListRef::adopt(items);
	if (video)
		linphone_core_set_video_payload_types(core, ordered.get());
	else
		linphone_core_set_audio_payload_types(core, ordered.get());
}

} // namespace

// True when the payload number is in kCodecs and the stack has a type of that name, and for audio
// that rate, whether enabled or not.
bool LinphoneBackEnd::HasCodec(bool video, int payload) const
{
	const CodecName *known = knownCodec(video, payload);
	if (!known)
		return false;
	const PayloadTypeListRef types = payloadTypes(m_core, video);
	for (bctbx_list_t *it = types.get(); it; it = bctbx_list_next(it))
		if (isCodec(static_cast<LinphonePayloadType *>(bctbx_list_get_data(it)), *known, video))
			return true;
	return false;
}

// With the order emptied, ApplyAudioCodecOrder puts back the stack's codecs as they were first
// seen.
int LinphoneBackEnd::ClearCodecs(bool video)
{
	(video ? m_videoOrder : m_audioOrder).clear();
	(video ? m_videoCleared : m_audioCleared) = true;
	ApplyAudioCodecOrder(video);
	return 0;
}

int LinphoneBackEnd::AddCodec(bool video, int payload)
{
	if (!video && payload == 101)
		return 0; // telephone-event is always offered
	if (!HasCodec(video, payload))
		return -1;
	auto &order = video ? m_videoOrder : m_audioOrder;
	// A payload added twice keeps its first place.
	if (std::find(order.begin(), order.end(), payload) == order.end())
		order.push_back(payload);
	ApplyAudioCodecOrder(video);
	return 0;
}

// Takes, once per kind, a picture of the stack's codecs before any order from here touches them:
// name, rate and whether enabled. An empty order later restores exactly this.
void LinphoneBackEnd::KeepStackCodecs()
{
	for (const bool video : {false, true}) {
		auto &kept = video ? m_stackVideo : m_stackAudio;
		if (!kept.empty())
			continue;
		const PayloadTypeListRef types = payloadTypes(m_core, video);
		for (bctbx_list_t *it = types.get(); it; it = bctbx_list_next(it)) {
			auto *pt = static_cast<LinphonePayloadType *>(bctbx_list_get_data(it));
			kept.push_back({text(linphone_payload_type_get_mime_type(pt)), linphone_payload_type_get_clock_rate(pt),
			                linphone_payload_type_enabled(pt) != 0});
		}
	}
}

void LinphoneBackEnd::ApplyAudioCodecOrder(bool video)
{
	KeepStackCodecs();
	const auto &order = video ? m_videoOrder : m_audioOrder;
	// With none of the chosen codecs in this build the stack's own choice stands: a call is never offered
	// without a codec, which the peer would refuse (488).
	if (order.empty()) {
		// The snapshot's order and enabled flags come back; a type the snapshot lacks is not
		// passed on, and a snapshot entry the stack no longer has is skipped.
		const auto &kept = video ? m_stackVideo : m_stackAudio;
		bctbx_list_t *items = nullptr;
		const PayloadTypeListRef types = payloadTypes(m_core, video);
		for (const StackCodec &codec : kept)
			for (bctbx_list_t *it = types.get(); it; it = bctbx_list_next(it)) {
				auto *pt = static_cast<LinphonePayloadType *>(bctbx_list_get_data(it));
				if (codec.mime == text(linphone_payload_type_get_mime_type(pt)) &&
				    codec.rate == linphone_payload_type_get_clock_rate(pt)) {
					linphone_payload_type_enable(pt, codec.enabled);
					items = bctbx_list_append(items, pt);
				}
			}
		setPayloadOrder(m_core, video, items);
		return;
	}
	const PayloadTypeListRef types = payloadTypes(m_core, video);
	// enabled has one slot per chosen payload, filled by position; every other type goes to rest.
	// Example: order {A, B} with the stack listing C, B, A gives the list A, B, C, with C
	// disabled.
	std::vector<LinphonePayloadType *> enabled(order.size(), nullptr), rest;
	for (bctbx_list_t *it = types.get(); it; it = bctbx_list_next(it)) {
		auto *pt = static_cast<LinphonePayloadType *>(bctbx_list_get_data(it));
		int index = -1;
		// A type that matches several chosen payloads takes the slot of the last one.
		for (size_t i = 0; i < order.size(); ++i)
			if (const CodecName *c = knownCodec(video, order[i]); c && isCodec(pt, *c, video))
				index = int(i);
		linphone_payload_type_enable(pt, index >= 0);
		// A second type matching a filled slot stays enabled but goes after the chosen ones.
		if (index >= 0 && !enabled[size_t(index)])
			enabled[size_t(index)] = pt;
		else
			rest.push_back(pt);
	}
	bctbx_list_t *items = nullptr; // the types' own list holds them
	for (auto *pt : enabled)
		if (pt)
			items = bctbx_list_append(items, pt);
	for (auto *pt : rest)
		items = bctbx_list_append(items, pt);
	setPayloadOrder(m_core, video, items);
}

int LinphoneBackEnd::SetGainControl(bool on)
{
	linphone_core_enable_agc(m_core, on);
	return 0;
}

// Sets the core's upload bandwidth and every video type's normal bitrate to the same kbps; zero or
// less changes nothing and gives -1.
int LinphoneBackEnd::SetVideoBitrate(int kbps)
{
	if (kbps <= 0)
		return -1;
	linphone_core_set_upload_bandwidth(m_core, kbps);
	const PayloadTypeListRef types = payloadTypes(m_core, true);
	for (bctbx_list_t *it = types.get(); it; it = bctbx_list_next(it))
		linphone_payload_type_set_normal_bitrate(static_cast<LinphonePayloadType *>(bctbx_list_get_data(it)), kbps);
	return 0;
}

// Reads everything back from the stack, not from fields here. The codec lists hold enabled types
// only, as "mime/rate", while the bitrates cover every video type.
LinphoneTestAccess::StackState LinphoneBackEnd::ReadStackState() const
{
	LinphoneTestAccess::StackState state;
	state.gainControl = linphone_core_agc_enabled(m_core) != 0;
	state.echoCancellation = linphone_core_echo_cancellation_enabled(m_core) != 0;
	state.comfortNoise = linphone_core_generic_comfort_noise_enabled(m_core) != 0;
	for (const bool video : {false, true}) {
		const PayloadTypeListRef types = payloadTypes(m_core, video);
		for (bctbx_list_t *it = types.get(); it; it = bctbx_list_next(it)) {
			auto *pt = static_cast<LinphonePayloadType *>(bctbx_list_get_data(it));
			if (video)
				state.videoNormalBitrates.push_back(linphone_payload_type_get_normal_bitrate(pt));
			if (linphone_payload_type_enabled(pt))
				(video ? state.videoCodecs : state.audioCodecs)
				    .push_back(text(linphone_payload_type_get_mime_type(pt)) + "/" +
				               std::to_string(linphone_payload_type_get_clock_rate(pt)));
		}
	}
	state.uploadBandwidth = linphone_core_get_upload_bandwidth(m_core);
	state.audioDscp = linphone_core_get_audio_dscp(m_core);
	state.videoDscp = linphone_core_get_video_dscp(m_core);
	linphone_core_get_audio_port_range(m_core, &state.audioPorts[0], &state.audioPorts[1]);
	linphone_core_get_video_port_range(m_core, &state.videoPorts[0], &state.videoPorts[1]);
	state.sessionTimer = linphone_core_session_expires_enabled(m_core) != 0;
	state.sessionSeconds = linphone_core_get_session_expires_value(m_core);
	if (const LinphoneVideoDefinition *definition = linphone_core_get_preferred_video_definition(m_core)) {
		state.videoWidth = int(linphone_video_definition_get_width(definition));
		state.videoHeight = int(linphone_video_definition_get_height(definition));
	}
	state.captureDevice = text(linphone_core_get_capture_device(m_core));
	state.playbackDevice = text(linphone_core_get_playback_device(m_core));
	state.ringerDevice = text(linphone_core_get_ringer_device(m_core));
	// With no current call, the call's codec names stay empty.
	LinphoneCall *call = linphone_core_get_current_call(m_core);
	const LinphoneCallParams *current = call ? linphone_call_get_current_params(call) : nullptr;
	const auto name = [](const LinphonePayloadType *pt) {
		return pt ? text(linphone_payload_type_get_mime_type(pt)) + "/" +
		                std::to_string(linphone_payload_type_get_clock_rate(pt))
		          : std::string();
	};
	if (current) {
		state.callAudioCodec = name(linphone_call_params_get_used_audio_payload_type(current));
		state.callVideoCodec = name(linphone_call_params_get_used_video_payload_type(current));
	}
	return state;
}

int LinphoneBackEnd::SetEchoCancellation(bool on)
{
	linphone_core_enable_echo_cancellation(m_core, on);
	return 0;
}

int LinphoneBackEnd::SetComfortNoise(bool on)
{
	linphone_core_enable_generic_comfort_noise(m_core, on);
	return 0;
}

int LinphoneBackEnd::SetDscp(bool video, int dscp)
{
	// DSCP is a six-bit field, so values are held to 0 to 63: -5 becomes 0 and 100 becomes 63.
	dscp = std::clamp(dscp, 0, 63);
	if (video)
		linphone_core_set_video_dscp(m_core, dscp);
	else
		linphone_core_set_audio_dscp(m_core, dscp);
	return 0;
}

int LinphoneBackEnd::SetPortRange(int audioMin, int audioMax, int videoMin, int videoMax)
{
	// A range is applied only when its minimum is above zero and its maximum not below it;
	// otherwise it is left as it was, and 0 is returned either way.
	if (audioMin > 0 && audioMax >= audioMin)
		linphone_core_set_audio_port_range(m_core, audioMin, audioMax);
	if (videoMin > 0 && videoMax >= videoMin)
		linphone_core_set_video_port_range(m_core, videoMin, videoMax);
	return 0;
}

int LinphoneBackEnd::SetSessionTimer(int seconds, int refresher)
{
	// Zero or less switches session timers off.
	const bool on = seconds > 0;
	linphone_core_enable_session_expires(m_core, on);
	if (on) {
		// The interval is at least 90 s, so 30 becomes 90. A refresher of 0 picks the UAC as
		// refresher, and any other value picks the UAS.
		linphone_core_set_session_expires_value(m_core, std::max(seconds, 90));
		linphone_core_set_session_expires_refresher_value(m_core, refresher == 0 ? LinphoneSessionExpiresRefresherUAC
		                                                                         : LinphoneSessionExpiresRefresherUAS);
	}
	return 0;
}

int LinphoneBackEnd::SetSrtpPolicy(int policy)
{
	// Every policy but TAVREL_SRTP_NONE offers SRTP, and only TAVREL_SRTP_FORCE makes it
	// mandatory; -1 when the stack refuses the encryption.
	const LinphoneMediaEncryption encryption =
	    policy == TAVREL_SRTP_NONE ? LinphoneMediaEncryptionNone : LinphoneMediaEncryptionSRTP;
	if (linphone_core_set_media_encryption(m_core, encryption) != 0)
		return -1;
	linphone_core_set_media_encryption_mandatory(m_core, policy == TAVREL_SRTP_FORCE);
	return 0;
}

int LinphoneBackEnd::SetForward(int mode, const std::string &target)
{
	// An empty target stores mode -1, which is neither of the modes OnIncomingCall forwards on.
	m_forwardMode = target.empty() ? -1 : mode;
	m_forwardTarget = target;
	return 0;
}

// --- devices -----------------------------------------------------------------------------------------------

std::vector<std::string> LinphoneBackEnd::Devices(int kind) const
{
	std::vector<std::string> names;
	// Kind 2 lists cameras, 1 capture devices, and any other value playback devices.
	if (kind == 2) {
		const ListRef list = ListRef::adopt(linphone_core_get_video_devices_list(m_core)); // the names are the stack's
		for (bctbx_list_t *it = list.get(); it; it = bctbx_list_next(it)) {
			const std::string name = text(static_cast<const char *>(bctbx_list_get_data(it)));
			if (name.rfind("StaticImage", 0) != 0) // a still picture, not a camera
				names.push_back(name);
		}
		return names;
	}
	const ListRef list = ListRef::adopt(linphone_core_get_sound_devices_list(m_core));
	for (bctbx_list_t *it = list.get(); it; it = bctbx_list_next(it)) {
		const char *name = static_cast<const char *>(bctbx_list_get_data(it));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
		// The stack's names are filtered with its capability checks, which are deprecated, hence
		// the silenced warnings.
		const bool fits = kind == 1 ? linphone_core_sound_device_can_capture(m_core, name)
		                            : linphone_core_sound_device_can_playback(m_core, name);
#pragma GCC diagnostic pop
		if (fits)
			names.push_back(text(name));
	}
	// An empty sound list gets one placeholder name, so there is always a first entry; no camera
	// placeholder is added.
	if (names.empty())
		names.push_back(kind == 1 ? "Silence (no microphone)" : "Silence (no speaker)");
	return names;
}

int LinphoneBackEnd::SetAudioDevices(int recordingIndex, int playoutIndex)
{
	// Indices refer to the lists Devices returns, filtered the same way; an index out of range
	// leaves that device unchanged, and 0 is returned anyway.
	const auto capture = Devices(1), playback = Devices(0);
	if (recordingIndex >= 0 && size_t(recordingIndex) < capture.size())
		linphone_core_set_capture_device(m_core, capture[size_t(recordingIndex)].c_str());
	if (playoutIndex >= 0 && size_t(playoutIndex) < playback.size()) {
		// Calls ring where they are heard.
		linphone_core_set_playback_device(m_core, playback[size_t(playoutIndex)].c_str());
		linphone_core_set_ringer_device(m_core, playback[size_t(playoutIndex)].c_str());
	}
	return 0;
}

int LinphoneBackEnd::SetCamera(int index)
{
	const auto cameras = Devices(2);
	if (index < 0 || size_t(index) >= cameras.size())
		return -1;
	return linphone_core_set_video_device(m_core, cameras[size_t(index)].c_str()) == 0 ? 0 : -1;
}

int LinphoneBackEnd::Volume(bool mic) const { return mic ? m_micVolume : m_speakerVolume; }

int LinphoneBackEnd::SetVolume(bool mic, int volume)
{
	volume = std::clamp(volume, 0, 255);
	(mic ? m_micVolume : m_speakerVolume) = volume;
	// 128 is the stack's own level; the ends reach -40 dB and +6 dB.
	const float db = volume == 0 ? -40.f : float(20.0 * std::log10(volume / 128.0));
	if (mic)
		linphone_core_set_mic_gain_db(m_core, std::max(db, -40.f));
	else
		linphone_core_set_playback_gain_db(m_core, std::max(db, -40.f));
	return 0;
}

int LinphoneBackEnd::Mute(bool mic, bool mute)
{
	// The microphone mute is one core-wide switch. The speaker mute is kept in m_speakerMuted, set
	// on each live call now, and set by OnStreamsRunning on a call whose media starts later.
	if (mic) {
		linphone_core_enable_mic(m_core, !mute);
		return 0;
	}
	m_speakerMuted = mute;
	for (auto &[id, s] : m_sessions)
		if (!s.released && s.call)
			linphone_call_set_speaker_muted(s.call.get(), mute);
	return 0;
}

int LinphoneBackEnd::Loopback(bool on)
{
	// The stack's echo tester is started with a rate of 8000 Hz; stopping it always returns 0.
	if (on)
		return linphone_core_start_echo_tester(m_core, 8000) == 0 ? 0 : -1;
	linphone_core_stop_echo_tester(m_core);
	return 0;
}

// When some device can capture, only the devices in use are logged. When none can, calls switch to
// file mode and send a generated silence file. Warnings also name sound-server helpers that are
// not active.
void LinphoneBackEnd::UseSilenceWithoutMicrophone()
{
	std::vector<std::string> capture;
	bctbx_list_t *list = linphone_core_get_sound_devices_list(m_core);
	for (bctbx_list_t *it = list; it; it = bctbx_list_next(it)) {
		const char *name = static_cast<const char *>(bctbx_list_get_data(it));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
		if (linphone_core_sound_device_can_capture(m_core, name))
#pragma GCC diagnostic pop
			capture.push_back(text(name));
	}
	// This list is freed by hand, once its names are copied.
	bctbx_list_free(list);
	if (!PulseLocking::Active())
		logLine(BCTBX_LOG_WARNING, "the sound server's streams are not guarded: this build does not export them");
	if (!PulsePlayback::Active())
		logLine(BCTBX_LOG_WARNING, "the sound server's playback keeps the stack's short buffer: this build does not "
		                           "export its connect");
	if (HasUsableCapture(capture)) {
		logLine(BCTBX_LOG_MESSAGE, std::string("sound devices: capture ") +
		                               text(linphone_core_get_capture_device(m_core)) + ", playback " +
		                               text(linphone_core_get_playback_device(m_core)));
		return;
	}
	const std::string silence = dataFolder() + "/silence.wav";
	if (!WriteSilenceFile(silence)) {
		logLine(BCTBX_LOG_ERROR, "no microphone, and " + silence + " cannot be written: calls will send no voice");
		return;
	}
	// Without this a peer that hears nothing ends the call; nothing received can be played either.
	logLine(BCTBX_LOG_WARNING, "no microphone: no sound server runs and ALSA knows no sound card; calls send "
	                           "silence and play nothing");
	linphone_core_set_use_files(m_core, TRUE);
	linphone_core_set_play_file(m_core, silence.c_str());
	linphone_core_set_record_file(m_core, nullptr);
}
