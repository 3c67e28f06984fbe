// The flat functions of the linphone back end: find the instance by its handle and run the call on its thread.
#include "DetachedStops.h"
#include "LinphoneBackEnd.h"
#include "tavrel/private/TextCopy.h"

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// Guards g_instance and g_handle together, so at most one instance is live and only its current
// handle finds it.
std::mutex g_mutex;
std::shared_ptr<LinphoneBackEnd> g_instance;
TAVREL_HANDLE g_handle = nullptr;
// Handles are counted from this value and never reused.
std::uintptr_t g_nextHandle = 0x7a00;

// A handle from before Tavrel_unInitialize, or any other handle, gets null. The returned
// shared_ptr keeps the instance alive for the caller even if it is swapped out meanwhile.
std::shared_ptr<LinphoneBackEnd> instance(TAVREL_HANDLE handle)
{
	std::lock_guard lock(g_mutex);
	if (!handle || handle != g_handle)
		return nullptr;
	return g_instance;
}

// An unknown handle returns the fallback without touching any thread. The fallback is also passed
// to Run along with the task.
template <typename F> int with(TAVREL_HANDLE handle, int fallback, F &&task)
{
	auto sdk = instance(handle);
	if (!sdk)
		return fallback;
	return sdk->Run(fallback, [&] { return task(*sdk); });
}

// A null C string becomes an empty string, so no back-end method receives null text.
std::string str(const char *s) { return s ? s : ""; }

// The instance Tavrel_prepare made ready for the next initialise; the lock is held while one is being made, so
// the initialise waits for it rather than making a second.
std::mutex g_spareMutex;
std::shared_ptr<LinphoneBackEnd> g_spare;

// Used by both initialise and prepare, so the same arguments build equal options on both paths.
LinphoneBackEnd::Options optionsOf(int transport, int logLevel, const char *logPath, int maxLines,
                                   const char *userAgent)
{
	LinphoneBackEnd::Options options;
	// The PERS transport is run as UDP.
	options.transport = transport == TAVREL_TRANSPORT_PERS ? TAVREL_TRANSPORT_UDP : transport;
	options.logLevel = logLevel;
	options.logPath = str(logPath);
	// A maxLines of zero or less becomes 5.
	options.maxLines = maxLines > 0 ? maxLines : 5;
	options.userAgent = str(userAgent);
	return options;
}

// The ready instance when it was made with these options; any other is stopped (its port freed for the new one).
// The caller holds g_spareMutex.
std::shared_ptr<LinphoneBackEnd> takeSpare(const LinphoneBackEnd::Options &options)
{
	std::shared_ptr<LinphoneBackEnd> spare;
	// The swap empties g_spare, so a spare is handed out at most once.
	spare.swap(g_spare);
	if (spare && !spare->MadeWith(options)) {
		spare->Stop();
		spare.reset();
	}
	return spare;
}

// Takes the spare under the lock and stops it outside the lock, so the stop never runs with
// g_spareMutex held.
void stopSpareAtExit()
{
	std::shared_ptr<LinphoneBackEnd> spare;
	{
		std::lock_guard lock(g_spareMutex);
		spare.swap(g_spare);
	}
	if (spare)
		spare->Stop();
}

} // namespace

TAVREL_HANDLE Tavrel_initialize(Tavrel::AbstractCallbackDispatcher *dispatcher, int transport, int logLevel,
                                const char *logPath, int maxLines, const char *userAgent, int, int, int *errorCode)
{
	int dummy = 0;
	// errorCode may be null; results are then written to a local and dropped. The codes are 1 for
	// bad arguments, 2 when an instance exists already, 3 when the stack does not start, and 0 for
	// success.
	int &error = errorCode ? *errorCode : dummy;
	// The transport must be 0 to 3.
	if (!dispatcher || transport < 0 || transport > 3) {
		error = 1;
		return nullptr;
	}
	const LinphoneBackEnd::Options options = optionsOf(transport, logLevel, logPath, maxLines, userAgent);
	{
		// An early check, so no stack is built while one is already live.
		std::lock_guard lock(g_mutex);
		if (g_instance) {
			error = 2;
			return nullptr;
		}
	}
	// Held until the instance is in place: a preparation that runs late then finds it and makes none, so two
	// stacks are never being made at once (the stack's start-up is not safe against itself).
	std::lock_guard spareLock(g_spareMutex);
	std::shared_ptr<LinphoneBackEnd> sdk = takeSpare(options);
	if (sdk) {
		// A spare is built without a dispatcher, so it is given this one here.
		sdk->UseDispatcher(dispatcher);
	} else {
		sdk = std::make_shared<LinphoneBackEnd>(dispatcher, options);
		if (!sdk->Start()) {
			error = 3;
			return nullptr;
		}
	}
	std::lock_guard lock(g_mutex);
	// Checked again: g_mutex was released since the first check, and another initialise may have
	// finished in between.
	if (g_instance) {
		error = 2;
		return nullptr;
	}
	error = 0;
	g_instance = sdk;
	g_handle = reinterpret_cast<TAVREL_HANDLE>(g_nextHandle);
	// The step keeps an old handle from ever matching a newer instance.
	g_nextHandle += 0x10; // never the same handle twice
	return g_handle;
}

void Tavrel_unInitialize(TAVREL_HANDLE handle)
{
	std::shared_ptr<LinphoneBackEnd> sdk;
	{
		std::lock_guard lock(g_mutex);
		if (!handle || handle != g_handle)
			return;
		// From here on, instance() returns null for this handle, so new calls get their fallback.
		sdk.swap(g_instance);
		g_handle = nullptr;
	}
	// The SDK thread gets here when the dispatcher calls in. It calls Silence and then hands the
	// Stop to a detached task.
	if (sdk->IsSdkThread()) {
		// Called from the dispatcher: the thread cannot join itself, so another one ends it.
		sdk->Silence();
		DetachedStops::Start([sdk = std::move(sdk)] { sdk->Stop(); });
		return;
	}
	// From any other thread, Stop runs here before the call returns.
	sdk->Stop();
}

void Tavrel_prepare(int transport, int logLevel, const char *logPath, int maxLines, const char *userAgent)
{
	// An out-of-range transport is ignored without a report; initialise reports it as error 1.
	if (transport < 0 || transport > 3)
		return;
	const LinphoneBackEnd::Options options = optionsOf(transport, logLevel, logPath, maxLines, userAgent);
	// Held for the whole preparation, so Tavrel_awaitPrepared and initialise wait until it ends.
	std::lock_guard spareLock(g_spareMutex);
	{
		std::lock_guard lock(g_mutex);
		if (g_instance)
			return; // signed in already: nothing to get ready for
	}
	// A spare made with the same options is kept as it is. One made with other options is stopped
	// first, which frees its port.
	if (g_spare && g_spare->MadeWith(options))
		return;
	if (g_spare) {
		g_spare->Stop();
		g_spare.reset();
	}
	// A stack that cannot start is left to the initialise, which reports it.
	auto spare = std::make_shared<LinphoneBackEnd>(nullptr, options);
	if (!spare->Start())
		return;
	g_spare = std::move(spare);
	// Registered after the stack's own exit handlers, so it runs before them.
	static const bool stopAtExit = std::atexit(stopSpareAtExit) == 0;
	(void)stopAtExit;
}

// Taking and releasing the lock returns only once no preparation holds it.
void Tavrel_awaitPrepared(void)
{
	// A preparation holds the lock while it makes its instance.
	std::lock_guard spareLock(g_spareMutex);
}

int Tavrel_setUser(TAVREL_HANDLE h, const char *userName, const char *displayName, const char *authName,
                   const char *password, const char *localIp, int localSipPort, const char *userDomain,
                   const char *proxyServer, int proxyPort, const char *stunServer, int stunServerPort,
                   const char *outboundServer, int outboundPort)
{
	return with(h, -1, [&](LinphoneBackEnd &s) {
		// Null text arguments reach SetUser as empty strings.
		return s.SetUser(str(userName), str(displayName), str(authName), str(password), str(localIp), localSipPort,
		                 str(userDomain), str(proxyServer), proxyPort, str(stunServer), stunServerPort,
		                 str(outboundServer), outboundPort);
	});
}

int Tavrel_registerServer(TAVREL_HANDLE h, int expires, int)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Register(expires); });
}
int Tavrel_unRegisterServer(TAVREL_HANDLE h)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Unregister(); });
}
int Tavrel_enableCheckMwi(TAVREL_HANDLE h, int enable)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.EnableMwi(enable != 0); });
}

int Tavrel_call(TAVREL_HANDLE h, const char *callee, int, int videoCall)
{
	return with(h, -1, [&](LinphoneBackEnd &s) {
		// Only a callee that TakesWhole accepts is called; any other gets -1.
		return s.TakesWhole(str(callee)) ? s.Call(str(callee), videoCall != 0) : -1;
	});
}
int Tavrel_answerCall(TAVREL_HANDLE h, int sessionId, int videoCall)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Answer(sessionId, videoCall != 0); });
}
int Tavrel_rejectCall(TAVREL_HANDLE h, int sessionId, int code)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Reject(sessionId, code); });
}
int Tavrel_hangUp(TAVREL_HANDLE h, int sessionId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.HangUp(sessionId); });
}
int Tavrel_hold(TAVREL_HANDLE h, int sessionId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Hold(sessionId, true); });
}
int Tavrel_unHold(TAVREL_HANDLE h, int sessionId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Hold(sessionId, false); });
}
int Tavrel_refer(TAVREL_HANDLE h, int sessionId, const char *target)
{
	return with(h, -1,
	            [&](LinphoneBackEnd &s) { return s.TakesWhole(str(target)) ? s.Refer(sessionId, str(target)) : -1; });
}
int Tavrel_acceptRefer(TAVREL_HANDLE h, int referId, const char *)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.AcceptRefer(referId); });
}
int Tavrel_rejectRefer(TAVREL_HANDLE h, int referId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.RejectRefer(referId); });
}
int Tavrel_sendDtmf(TAVREL_HANDLE h, int sessionId, int method, int code, int, int)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SendDtmf(sessionId, method, code); });
}

int Tavrel_setRemoteVideoWindow(TAVREL_HANDLE h, int sessionId, HWND window)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetRemoteVideoWindow(sessionId, window); });
}
int Tavrel_setLocalVideoWindow(TAVREL_HANDLE h, HWND window)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetLocalVideoWindow(window); });
}
int Tavrel_displayLocalVideo(TAVREL_HANDLE h, int on)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.DisplayLocalVideo(on != 0); });
}
int Tavrel_sendVideo(TAVREL_HANDLE h, int sessionId, int on)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SendVideo(sessionId, on != 0); });
}
int Tavrel_setVideoResolution(TAVREL_HANDLE h, int width, int height)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetVideoResolution(width, height); });
}
int Tavrel_takeVideoSnapshot(TAVREL_HANDLE h, int sessionId, const char *file)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.TakeVideoSnapshot(sessionId, str(file)); });
}
int Tavrel_setVideoBitrate(TAVREL_HANDLE h, int kbps)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetVideoBitrate(kbps); });
}
int Tavrel_showVideoCaptureSettingsDialogBox(TAVREL_HANDLE h, const char *, int, const char *, HWND, int, int)
{
	return with(h, -1, [](LinphoneBackEnd &) { return TAVREL_NOT_SUPPORTED; });
}

int Tavrel_createConference(TAVREL_HANDLE h, HWND, int, int, int)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.CreateConference(); });
}
int Tavrel_joinToConference(TAVREL_HANDLE h, int sessionId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.JoinConference(sessionId); });
}
int Tavrel_destroyConference(TAVREL_HANDLE h)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.DestroyConference(); });
}

int Tavrel_startRecord(TAVREL_HANDLE h, int sessionId, const char *folder, const char *fileName, int, int, int, int,
                       int)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.StartRecord(sessionId, str(folder), str(fileName)); });
}
int Tavrel_stopRecord(TAVREL_HANDLE h, int sessionId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.StopRecord(sessionId); });
}

int Tavrel_sendOutOfDialogMessage(TAVREL_HANDLE h, const char *to, const char *, const char *, const char *body,
                                  int length)
{
	// Checked before the handle is looked up, so a null body or negative length gives -1 even for
	// a live handle.
	if (!body || length < 0)
		return -1;
	// Built from the exact length, so zero bytes inside the body are kept and a length of 0 sends
	// empty text.
	const std::string text(body, size_t(length));
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.TakesWhole(str(to)) ? s.SendMessage(str(to), text) : -1; });
}
int Tavrel_presenceSubscribeContact(TAVREL_HANDLE h, const char *uri, const char *)
{
	// Not passed through Run: AskSubscribe is called on the caller's thread.
	const auto sdk = instance(h);
	return sdk ? sdk->AskSubscribe(str(uri)) : -1;
}
int Tavrel_presenceAcceptSubscribe(TAVREL_HANDLE h, int subscribeId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.AcceptSubscribe(subscribeId); });
}
int Tavrel_presenceRejectSubscribe(TAVREL_HANDLE h, int subscribeId)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.RejectSubscribe(subscribeId); });
}
int Tavrel_presenceOnline(TAVREL_HANDLE h, int, const char *statusText)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.PublishStatus(str(statusText), true); });
}
int Tavrel_presenceOffline(TAVREL_HANDLE h, int)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.PublishStatus("", false); });
}

int Tavrel_clearAudioCodec(TAVREL_HANDLE h)
{
	return with(h, -1, [](LinphoneBackEnd &s) { return s.ClearCodecs(false); });
}
int Tavrel_addAudioCodec(TAVREL_HANDLE h, int payload)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.AddCodec(false, payload); });
}
int Tavrel_clearVideoCodec(TAVREL_HANDLE h)
{
	return with(h, -1, [](LinphoneBackEnd &s) { return s.ClearCodecs(true); });
}
int Tavrel_addVideoCodec(TAVREL_HANDLE h, int payload)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.AddCodec(true, payload); });
}
int Tavrel_isCodecAvailable(TAVREL_HANDLE h, int video, int payload)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.HasCodec(video != 0, payload) ? 1 : 0; });
}
int Tavrel_hasSetting(TAVREL_HANDLE h, int setting)
{
	// Only AGC is reported as present; every other setting gives 0, and an unknown handle gives
	// -1.
	return with(h, -1, [&](LinphoneBackEnd &) { return setting == TAVREL_SETTING_AGC ? 1 : 0; });
}
int Tavrel_enableAEC(TAVREL_HANDLE h, int on)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetEchoCancellation(on != 0); });
}
int Tavrel_enableAGC(TAVREL_HANDLE h, int on)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetGainControl(on != 0); });
}
// The stack's only silence detection belongs to its comfort noise (Tavrel_enableCNG).
int Tavrel_enableVAD(TAVREL_HANDLE h, int)
{
	return with(h, -1, [](LinphoneBackEnd &) { return TAVREL_NOT_SUPPORTED; });
}
int Tavrel_enableCNG(TAVREL_HANDLE h, int on)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetComfortNoise(on != 0); });
}
int Tavrel_setAudioQos(TAVREL_HANDLE h, int enable, int dscp, int)
{
	// When disabled, DSCP 0 is passed.
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetDscp(false, enable ? dscp : 0); });
}
int Tavrel_setVideoQos(TAVREL_HANDLE h, int enable, int dscp)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetDscp(true, enable ? dscp : 0); });
}
int Tavrel_setRtpPortRange(TAVREL_HANDLE h, int audioMin, int audioMax, int videoMin, int videoMax)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetPortRange(audioMin, audioMax, videoMin, videoMax); });
}
int Tavrel_enableSessionTimer(TAVREL_HANDLE h, int seconds, int refresher)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetSessionTimer(seconds, refresher); });
}
// The stack's keep-alive is the SIP one; it has none for RTP.
int Tavrel_setRtpKeepAlive(TAVREL_HANDLE h, int, int, int)
{
	return with(h, -1, [](LinphoneBackEnd &) { return TAVREL_NOT_SUPPORTED; });
}
int Tavrel_setSrtpPolicy(TAVREL_HANDLE h, int policy)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetSrtpPolicy(policy); });
}
int Tavrel_enableCallForward(TAVREL_HANDLE h, int busy, const char *target)
{
	// Only the stack's length limits here: a target its parser refuses is kept, and an incoming call then fails
	// on a line with 480 rather than ringing as if nothing were forwarded.
	return with(h, -1, [&](LinphoneBackEnd &s) {
		// busy is reduced to 1 or 0. Tavrel_disableCallForward passes -1 with an empty target.
		return s.FitsStackLimits(str(target)) ? s.SetForward(busy ? 1 : 0, str(target)) : -1;
	});
}
int Tavrel_disableCallForward(TAVREL_HANDLE h)
{
	return with(h, -1, [](LinphoneBackEnd &s) { return s.SetForward(-1, ""); });
}

namespace {

int deviceCount(TAVREL_HANDLE h, int kind)
{
	// An unknown handle counts as no devices (0), not as -1.
	return with(h, 0, [&](LinphoneBackEnd &s) { return int(s.Devices(kind).size()); });
}

int deviceName(TAVREL_HANDLE h, int kind, int index, char *name, int size)
{
	return with(h, -1, [&](LinphoneBackEnd &s) {
		const auto names = s.Devices(kind);
		// The device list is read again on each call, so an index refers to the list as it stands
		// at that moment.
		if (index < 0 || size_t(index) >= names.size())
			return -1;
		return TavrelText::CopyName(names[size_t(index)], name, size);
	});
}

} // namespace

int Tavrel_getNumOfPlayoutDevices(TAVREL_HANDLE h) { return deviceCount(h, 0); }
int Tavrel_getPlayoutDeviceName(TAVREL_HANDLE h, int index, char *name, int size)
{
	return deviceName(h, 0, index, name, size);
}
int Tavrel_getNumOfRecordingDevices(TAVREL_HANDLE h) { return deviceCount(h, 1); }
int Tavrel_getRecordingDeviceName(TAVREL_HANDLE h, int index, char *name, int size)
{
	return deviceName(h, 1, index, name, size);
}
int Tavrel_getNumOfVideoCaptureDevices(TAVREL_HANDLE h) { return deviceCount(h, 2); }
int Tavrel_getVideoCaptureDeviceName(TAVREL_HANDLE h, int index, char *uniqueId, int uniqueIdSize, char *name,
                                     int nameSize)
{
	// The stack names a camera by one text, which serves as both.
	const int r = deviceName(h, 2, index, uniqueId, uniqueIdSize);
	// The name is fetched only when the first copy returned 0; otherwise the first result is
	// returned.
	return r == 0 ? deviceName(h, 2, index, name, nameSize) : r;
}
int Tavrel_setAudioDeviceId(TAVREL_HANDLE h, int recordingIndex, int playoutIndex)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetAudioDevices(recordingIndex, playoutIndex); });
}
int Tavrel_setVideoDeviceId(TAVREL_HANDLE h, int index)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetCamera(index); });
}
int Tavrel_getMicVolume(TAVREL_HANDLE h)
{
	// An unknown handle reads as volume 0.
	return with(h, 0, [](LinphoneBackEnd &s) { return s.Volume(true); });
}
int Tavrel_setMicVolume(TAVREL_HANDLE h, int volume)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetVolume(true, volume); });
}
int Tavrel_getSpeakerVolume(TAVREL_HANDLE h)
{
	return with(h, 0, [](LinphoneBackEnd &s) { return s.Volume(false); });
}
int Tavrel_setSpeakerVolume(TAVREL_HANDLE h, int volume)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.SetVolume(false, volume); });
}
int Tavrel_muteMicrophone(TAVREL_HANDLE h, int mute)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Mute(true, mute != 0); });
}
int Tavrel_muteSpeaker(TAVREL_HANDLE h, int mute)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Mute(false, mute != 0); });
}
int Tavrel_audioPlayLoopbackTest(TAVREL_HANDLE h, int on)
{
	return with(h, -1, [&](LinphoneBackEnd &s) { return s.Loopback(on != 0); });
}

bool LinphoneTestAccess::ReadStackState(TAVREL_HANDLE h, StackState &state)
{
	// False for an unknown handle, whose -1 fallback is not 0; true once the state has been read.
	return with(h, -1, [&](LinphoneBackEnd &s) {
		       state = s.ReadStackState();
		       return 0;
	       }) == 0;
}
