// Video: a camera (a still picture where there is none), calls that receive video and send it only when asked,
// the drawing targets, and the pictures handed to windows that have no native window to draw into.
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
// Drawing into a native window (X11); with none, decoded frames are consumed without a window.
constexpr const char *kNativeDisplay = "MSX11Video";
constexpr const char *kWindowlessDisplay = "MSExtDisplay";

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

int LinphoneBackEnd::SetRemoteVideoWindow(int session, HWND window, std::uintptr_t native)
{
	Session *s = FindSession(session);
	if (!s || !s->call)
		return -1;
	if (s->remoteWindow && s->remoteWindow != window && !s->remoteNative)
		orvane::win::ShowVideoPicture(s->remoteWindow, "");
	s->remoteWindow = window;
	s->remoteNative = native;
	if (native) {
		linphone_core_set_video_display_filter(m_core, kNativeDisplay);
		linphone_call_set_native_video_window_id(s->call.get(), reinterpret_cast<void *>(native));
	}
	return 0;
}

int LinphoneBackEnd::SetLocalVideoWindow(std::uintptr_t native)
{
	linphone_core_set_native_preview_window_id(m_core, native ? reinterpret_cast<void *>(native) : nullptr);
	return 0;
}

int LinphoneBackEnd::DisplayLocalVideo(bool on)
{
	if (on && !HasCamera())
		return -1;
	linphone_core_enable_video_preview(m_core, on ? TRUE : FALSE);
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

std::string LinphoneBackEnd::PictureFile(const Session &s, bool shown)
{
	return dataFolder() + "/video-" + std::to_string(::getpid()) + "-" + std::to_string(s.id) +
	       (shown ? "-shown.jpg" : ".jpg");
}

// A window without a native window gets the newest decoded picture: the snapshot the stack wrote last time
// moves aside (so the next one cannot overwrite it while it is read) and goes to the window.
void LinphoneBackEnd::RefreshPictures()
{
	const auto now = std::chrono::steady_clock::now();
	for (auto &[id, s] : m_sessions) {
		if (s.released || !s.call || !s.remoteWindow || s.remoteNative || !s.watchingFrames || now < s.nextPicture)
			continue;
		s.nextPicture = now + kPicturePeriod;
		std::error_code ec;
		const std::string written = PictureFile(s, false);
		const std::string shown = PictureFile(s, true);
		if (std::filesystem::file_size(written, ec) > 0 && !ec) {
			std::filesystem::rename(written, shown, ec);
			if (!ec)
				orvane::win::ShowVideoPicture(s.remoteWindow, shown);
		}
		linphone_call_take_video_snapshot(s.call.get(), written.c_str());
	}
}

void LinphoneBackEnd::EndVideo(Session &s)
{
	if (s.remoteWindow && !s.remoteNative && s.watchingFrames)
		orvane::win::ShowVideoPicture(s.remoteWindow, "");
	std::error_code ec;
	std::filesystem::remove(PictureFile(s, false), ec);
	std::filesystem::remove(PictureFile(s, true), ec);
}
