// Video: a camera (a still picture where there is none), calls that receive video and send it only when asked,
// and the pictures handed to the windows: the peer's newest decoded one and the local camera's.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"

#include "win/layers_only/VideoSurface.h"

#include <linphone/core.h>

#include <filesystem>

#include <unistd.h>

using namespace tavrel_linphone;

namespace {

// A stack built in only has the still-picture "camera"; it stands in when there is no real one.
constexpr const char *kStillPicturePrefix = "StaticImage";
// Pictures go to the windows at this pace (the stack writes each one on its media thread).
constexpr std::chrono::milliseconds kPicturePeriod{250};
// How long a snapshot asked for through the SDK has the stack's snapshot to itself.
constexpr std::chrono::milliseconds kSnapshotQuiet{1500};
// The stack draws nowhere itself: its display takes the decoded frames, and the windows get snapshots of them.
constexpr const char *kWindowlessDisplay = "MSExtDisplay";
constexpr const char *kLocalPictureName = "local";

void frameDecoded(LinphoneCall *call)
{
	auto *self = static_cast<LinphoneBackEnd *>(linphone_core_get_user_data(linphone_call_get_core(call)));
	if (self)
		self->OnVideoFrameDecoded(call);
}

} // namespace

void LinphoneBackEnd::SetUpVideo()
{
	linphone_core_enable_video_capture(m_core, TRUE);
	linphone_core_enable_video_display(m_core, TRUE);
	linphone_core_set_video_display_filter(m_core, kWindowlessDisplay);
	if (!Devices(2).empty())
		return;
	const ListRef list = ListRef::adopt(linphone_core_get_video_devices_list(m_core));
	for (const bctbx_list_t *item = list.get(); item; item = bctbx_list_next(item)) {
		const char *name = static_cast<const char *>(bctbx_list_get_data(item));
		if (name && std::string(name).rfind(kStillPicturePrefix, 0) == 0) {
			linphone_core_set_video_device(m_core, name);
			return;
		}
	}
}

bool LinphoneBackEnd::HasCamera() const
{
	const char *device = linphone_core_get_video_device(m_core);
	return device && *device;
}

void LinphoneBackEnd::UseVideo(LinphoneCallParams *params, bool video)
{
	const bool on = video && HasCamera();
	linphone_call_params_enable_video(params, on ? TRUE : FALSE);
	// A video call receives; sending waits for the user's switch (Tavrel_sendVideo).
	if (on)
		linphone_call_params_set_video_direction(params, LinphoneMediaDirectionRecvOnly);
}

int LinphoneBackEnd::SendVideo(int session, bool on)
{
	Session *s = FindSession(session);
	if (!s || !s->call || (on && !HasCamera()))
		return -1;
	s->videoPending = on ? 1 : 2;
	if (linphone_call_get_state(s->call.get()) == LinphoneCallStateStreamsRunning)
		return ApplyPendingVideo(*s) ? 0 : -1;
	return 0; // goes once the media runs
}

bool LinphoneBackEnd::ApplyPendingVideo(Session &s)
{
	if (!s.videoPending)
		return true;
	const bool on = s.videoPending == 1;
	s.videoPending = 0;
	// Only a change goes to the peer: an update it does not need can cross its own request (a transfer, a hold)
	// and make the peer's fail. A call whose answer took no video has nothing to send or stop.
	const LinphoneCallParams *current = linphone_call_get_current_params(s.call.get());
	if (!current || !linphone_call_params_video_enabled(current))
		return !on;
	const LinphoneMediaDirection direction = linphone_call_params_get_video_direction(current);
	if ((direction == LinphoneMediaDirectionSendRecv || direction == LinphoneMediaDirectionSendOnly) == on)
		return true;
	const CallParamsRef params = CallParamsRef::adopt(linphone_core_create_call_params(m_core, s.call.get()));
	linphone_call_params_enable_video(params.get(), TRUE);
	linphone_call_params_set_video_direction(params.get(),
	                                         on ? LinphoneMediaDirectionSendRecv : LinphoneMediaDirectionRecvOnly);
	return linphone_call_update(s.call.get(), params.get()) == 0;
}

int LinphoneBackEnd::SetRemoteVideoWindow(int session, HWND window)
{
	Session *s = FindSession(session);
	if (!s || !s->call)
		return -1;
	if (s->remoteWindow && s->remoteWindow != window && s->watchingFrames)
		orvane::win::ShowVideoPicture(s->remoteWindow, "");
	s->remoteWindow = window;
	return 0;
}

int LinphoneBackEnd::SetLocalVideoWindow(HWND window)
{
	if (m_localWindow != window)
		EndLocalPicture();
	m_localWindow = window;
	return 0;
}

int LinphoneBackEnd::DisplayLocalVideo(bool on)
{
	if (on && !HasCamera())
		return -1;
	linphone_core_enable_video_preview(m_core, on ? TRUE : FALSE);
	if (!on)
		EndLocalPicture();
	m_localShown = on;
	return 0;
}

int LinphoneBackEnd::SetVideoResolution(int width, int height)
{
	if (width <= 0 || height <= 0)
		return -1;
	LinphoneVideoDefinition *definition =
	    linphone_factory_create_video_definition(linphone_factory_get(), unsigned(width), unsigned(height));
	linphone_core_set_preferred_video_definition(m_core, definition);
	linphone_video_definition_unref(definition);
	return 0;
}

int LinphoneBackEnd::TakeVideoSnapshot(int session, const std::string &file)
{
	Session *s = FindSession(session);
	if (!s || !s->call || file.empty())
		return -1;
	// The stack writes one snapshot at a time: the windows' pictures wait until this one is written.
	s->nextPicture = std::chrono::steady_clock::now() + kSnapshotQuiet;
	return linphone_call_take_video_snapshot(s->call.get(), file.c_str()) == 0 ? 0 : -1;
}

void LinphoneBackEnd::StartVideoWatch(Session &s)
{
	const LinphoneCallParams *current = linphone_call_get_current_params(s.call.get());
	if (s.watchingFrames || !current || !linphone_call_params_video_enabled(current))
		return;
	s.watchingFrames = true;
	LinphoneCallCbs *cbs = linphone_factory_create_call_cbs(linphone_factory_get());
	linphone_call_cbs_set_next_video_frame_decoded(cbs, frameDecoded);
	linphone_call_add_callbacks(s.call.get(), cbs);
	linphone_call_cbs_unref(cbs);
	linphone_call_request_notify_next_video_frame_decoded(s.call.get());
}

void LinphoneBackEnd::OnVideoFrameDecoded(LinphoneCall *call)
{
	Session *s = FindSession(call);
	if (!s || s->framesDecoded)
		return;
	s->framesDecoded = true;
	logLine(BCTBX_LOG_MESSAGE, "video: first frame decoded on session " + std::to_string(s->id));
}

std::string LinphoneBackEnd::PictureFile(const std::string &name, bool shown)
{
	return dataFolder() + "/video-" + std::to_string(::getpid()) + "-" + name + (shown ? "-shown.jpg" : ".jpg");
}

namespace {

// The snapshot the stack wrote last time moves aside (so the next one cannot overwrite it while it is read) and
// goes to the window.
void ShowWrittenPicture(HWND window, const std::string &written, const std::string &shown)
{
	std::error_code ec;
	if (std::filesystem::file_size(written, ec) > 0 && !ec) {
		std::filesystem::rename(written, shown, ec);
		if (!ec)
			orvane::win::ShowVideoPicture(window, shown);
	}
}

void RemovePictures(const std::string &written, const std::string &shown)
{
	std::error_code ec;
	std::filesystem::remove(written, ec);
	std::filesystem::remove(shown, ec);
}

} // namespace

void LinphoneBackEnd::RefreshPictures()
{
	const auto now = std::chrono::steady_clock::now();
	for (auto &[id, s] : m_sessions) {
		if (s.released || !s.call || !s.remoteWindow || !s.watchingFrames || now < s.nextPicture)
			continue;
		s.nextPicture = now + kPicturePeriod;
		const std::string written = PictureFile(std::to_string(s.id), false);
		ShowWrittenPicture(s.remoteWindow, written, PictureFile(std::to_string(s.id), true));
		linphone_call_take_video_snapshot(s.call.get(), written.c_str());
	}
	RefreshLocalPicture(now);
}

void LinphoneBackEnd::RefreshLocalPicture(std::chrono::steady_clock::time_point now)
{
	if (!m_localShown || !m_localWindow || now < m_nextLocalPicture)
		return;
	m_nextLocalPicture = now + kPicturePeriod;
	// In a call that sends video the camera runs in the call's stream; with no call, in the stack's own preview;
	// in a call that sends none it does not run, and the area shows nothing.
	LinphoneCall *call = linphone_core_get_current_call(m_core);
	const LinphoneCallParams *current = call ? linphone_call_get_current_params(call) : nullptr;
	const LinphoneMediaDirection direction = current && linphone_call_params_video_enabled(current)
	                                             ? linphone_call_params_get_video_direction(current)
	                                             : LinphoneMediaDirectionInactive;
	const bool callSends = direction == LinphoneMediaDirectionSendRecv || direction == LinphoneMediaDirectionSendOnly;
	if (call && !callSends) {
		EndLocalPicture();
		return;
	}
	const std::string written = PictureFile(kLocalPictureName, false);
	ShowWrittenPicture(m_localWindow, written, PictureFile(kLocalPictureName, true));
	if (callSends)
		linphone_call_take_preview_snapshot(call, written.c_str());
	else
		linphone_core_take_preview_snapshot(m_core, written.c_str());
}

void LinphoneBackEnd::EndLocalPicture()
{
	if (m_localWindow && m_localShown)
		orvane::win::ShowVideoPicture(m_localWindow, "");
	RemovePictures(PictureFile(kLocalPictureName, false), PictureFile(kLocalPictureName, true));
}

void LinphoneBackEnd::EndVideo(Session &s)
{
	if (s.remoteWindow && s.watchingFrames)
		orvane::win::ShowVideoPicture(s.remoteWindow, "");
	RemovePictures(PictureFile(std::to_string(s.id), false), PictureFile(std::to_string(s.id), true));
}
