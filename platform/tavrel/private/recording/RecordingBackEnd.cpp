// The recording back end: a log of calls and scripted results, no SIP at all.
#include "tavrel/TavrelRecording.h"
#include "tavrel/private/TextCopy.h"

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Shared by every function here and guarded by mutex: the call log, the scripted results, the fake
// device lists and the one live handle with its dispatcher.
struct State {
	std::mutex mutex;
	// Every logged call in order, Tavrel_initialize and Tavrel_unInitialize included;
	// Tavrel_prepare goes to preparations instead.
	std::vector<TavrelRecording::Call> calls;
	std::vector<TavrelRecording::Call> preparations;
	// Sticky results by function name, returned on every call until Reset; the queue below is
	// consumed first.
	std::map<std::string, int> results;
	// One-shot results by function name, taken front first, one per call; e.g. pushing 5 then 6
	// for Tavrel_hold gives 5, then 6, then the sticky or fallback result.
	std::map<std::string, std::deque<int>> queued;
	// Written to errorCode by a Tavrel_initialize that succeeds, so a handle can come back
	// together with a non-zero code.
	int initializeErrorWithHandle = 0;
	std::vector<std::string> playout, recording;
	std::vector<std::pair<std::string, std::string>> cameras;
	std::vector<std::pair<int, int>> missingCodecs; // (video, payload)
	// The only handle that counts as valid; null between Tavrel_unInitialize (or Reset) and the
	// next successful Tavrel_initialize.
	TAVREL_HANDLE current = nullptr;
	Tavrel::AbstractCallbackDispatcher *dispatcher = nullptr;
	// Handles are made from this counter (0x1000, 0x1010, 0x1020, ...). Reset does not rewind it,
	// so a handle from an earlier run never matches a later one.
	std::uintptr_t nextHandle = 0x1000;
	// Session ids handed out by a successful Tavrel_call or Tavrel_acceptRefer, counting up from
	// 1; Reset leaves it running.
	int nextSession = 1;
};

State &state()
{
	// Allocated once and never freed, so calls that arrive while statics are being destroyed still
	// find it.
	static auto *s = new State;
	return *s;
}

// The arg overloads turn each argument into the text kept in the log; a null string is logged as
// empty.
std::string arg(int value) { return std::to_string(value); }
std::string arg(const char *text) { return text ? text : ""; }
// A window is logged as "0" when null, else in hex, e.g. handle 0x1a2b as "hwnd:1a2b".
std::string arg(HWND window)
{
	if (!window)
		return "0";
	char text[32];
	std::snprintf(text, sizeof text, "hwnd:%llx",
	              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
	return text;
}
// Output buffers are logged by size only, e.g. a 64-byte buffer as "buf:64", since their contents
// are written after the call is logged.
std::string buf(int size) { return "buf:" + std::to_string(size); }

// Logs the call; gives the scripted result if there is one, else fallback (failure for a stale handle).
template <typename... Args> int record(const char *function, TAVREL_HANDLE handle, int fallback, const Args &...args)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.calls.push_back({function, handle, {arg(args)...}});
	// The queued result wins over the sticky one, and both win over the handle check, so a script
	// can make a call succeed even with a stale handle.
	auto q = s.queued.find(function);
	if (q != s.queued.end() && !q->second.empty()) {
		const int r = q->second.front();
		q->second.pop_front();
		return r;
	}
	auto r = s.results.find(function);
	if (r != s.results.end())
		return r->second;
	// A null or stale handle gives -1 whatever fallback says; only the current handle reaches the
	// function's own default.
	if (!handle || handle != s.current)
		return -1;
	return fallback;
}

bool valid(TAVREL_HANDLE handle)
{
	std::lock_guard lock(state().mutex);
	return handle && handle == state().current;
}

int newSession()
{
	std::lock_guard lock(state().mutex);
	return state().nextSession++;
}

} // namespace

namespace TavrelRecording {

// Joins the arguments without the handle, e.g. Tavrel_hangUp with args {"3"} gives
// "Tavrel_hangUp(3)".
std::string Call::Text() const
{
	std::string text = function + "(";
	for (size_t i = 0; i < args.size(); ++i)
		text += (i ? ", " : "") + args[i];
	return text + ")";
}

// Clears the logs, scripts, devices, codecs and live handle, but not nextHandle or nextSession, so
// ids keep counting across resets.
void Reset()
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.calls.clear();
	s.preparations.clear();
	s.results.clear();
	s.queued.clear();
	s.initializeErrorWithHandle = 0;
	s.playout.clear();
	s.recording.clear();
	s.cameras.clear();
	s.missingCodecs.clear();
	s.current = nullptr;
	s.dispatcher = nullptr;
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep calling.
std::vector<Call> Calls()
{
	std::lock_guard lock(state().mutex);
	return state().calls;
}

// Each entry is formatted by Call::Text, so handles do not appear.
std::vector<std::string> CallTexts()
{
	std::vector<std::string> texts;
	for (const Call &c : Calls())
		texts.push_back(c.Text());
	return texts;
}

std::vector<Call> CallsOf(const std::string &function)
{
	std::vector<Call> out;
	for (const Call &c : Calls())
		if (c.function == function)
			out.push_back(c);
	return out;
}

std::vector<Call> Preparations()
{
	std::lock_guard lock(state().mutex);
	return state().preparations;
}

// Empties both logs but keeps the scripted results, devices and the live handle.
void ClearCalls()
{
	std::lock_guard lock(state().mutex);
	state().calls.clear();
	state().preparations.clear();
}

void SetResult(const std::string &function, int result)
{
	std::lock_guard lock(state().mutex);
	state().results[function] = result;
}

// Each pushed result serves exactly one call of that function before falling back to SetResult or
// the default.
void PushResult(const std::string &function, int result)
{
	std::lock_guard lock(state().mutex);
	state().queued[function].push_back(result);
}

void SetInitializeErrorWithHandle(int errorCode)
{
	std::lock_guard lock(state().mutex);
	state().initializeErrorWithHandle = errorCode;
}

void SetPlayoutDevices(const std::vector<std::string> &names)
{
	std::lock_guard lock(state().mutex);
	state().playout = names;
}

void SetRecordingDevices(const std::vector<std::string> &names)
{
	std::lock_guard lock(state().mutex);
	state().recording = names;
}

void SetVideoCaptureDevices(const std::vector<std::pair<std::string, std::string>> &idAndName)
{
	std::lock_guard lock(state().mutex);
	state().cameras = idAndName;
}

void SetMissingCodecs(const std::vector<std::pair<int, int>> &videoAndPayload)
{
	std::lock_guard lock(state().mutex);
	state().missingCodecs = videoAndPayload;
}

TAVREL_HANDLE CurrentHandle()
{
	std::lock_guard lock(state().mutex);
	return state().current;
}

// The dispatcher is read under the lock but called outside it, so a handler that calls back into
// these functions does not block on the non-recursive mutex. False when no handle is live.
bool RaiseEvent(const TavrelEventFields &fields)
{
	Tavrel::AbstractCallbackDispatcher *dispatcher;
	{
		std::lock_guard lock(state().mutex);
		dispatcher = state().dispatcher;
	}
	if (!dispatcher)
		return false;
	dispatcher->OnEvent(SdkEvent::Create(fields));
	return true;
}

// Delivers the event on a new thread and waits for it, so the handler sees a thread other than the
// caller's; capturing by reference holds because join returns before the locals go.
bool RaiseEventFromThread(const TavrelEventFields &fields)
{
	bool raised = false;
	std::thread t([&] { raised = RaiseEvent(fields); });
	t.join();
	return raised;
}

} // namespace TavrelRecording

// Logged with a null handle; the dispatcher is logged only as "dispatcher" or "0".
TAVREL_HANDLE Tavrel_initialize(Tavrel::AbstractCallbackDispatcher *dispatcher, int transport, int logLevel,
                                const char *logPath, int maxLines, const char *userAgent, int audioDeviceLayer,
                                int videoDeviceLayer, int *errorCode)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.calls.push_back({"Tavrel_initialize",
	                   nullptr,
	                   {dispatcher ? "dispatcher" : "0", arg(transport), arg(logLevel), arg(logPath), arg(maxLines),
	                    arg(userAgent), arg(audioDeviceLayer), arg(videoDeviceLayer)}});
	// Error choice in order: queued result, sticky result, 1 for a null dispatcher, 2 while a
	// handle is live. A scripted 0 therefore succeeds even in those cases and replaces the live
	// handle.
	int error = 0;
	auto q = s.queued.find("Tavrel_initialize");
	if (q != s.queued.end() && !q->second.empty()) {
		error = q->second.front();
		q->second.pop_front();
	} else if (auto r = s.results.find("Tavrel_initialize"); r != s.results.end()) {
		error = r->second;
	} else if (!dispatcher) {
		error = 1;
	} else if (s.current) {
		error = 2;
	}
	if (errorCode)
		*errorCode = error ? error : s.initializeErrorWithHandle;
	if (error)
		return nullptr;
	s.current = reinterpret_cast<TAVREL_HANDLE>(s.nextHandle);
	s.nextHandle += 0x10;
	s.dispatcher = dispatcher;
	return s.current;
}

// Kept in its own log, so ClearCalls and CallsOf on the main log do not see it; it has no result
// to script.
void Tavrel_prepare(int transport, int logLevel, const char *logPath, int maxLines, const char *userAgent)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.preparations.push_back(
	    {"Tavrel_prepare", nullptr, {arg(transport), arg(logLevel), arg(logPath), arg(maxLines), arg(userAgent)}});
}

// Neither logged nor scripted.
void Tavrel_awaitPrepared(void) {}

// Always logged; only the live handle clears the handle and dispatcher, so events raised
// afterwards report false.
void Tavrel_unInitialize(TAVREL_HANDLE handle)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.calls.push_back({"Tavrel_unInitialize", handle, {}});
	if (handle && handle == s.current) {
		s.current = nullptr;
		s.dispatcher = nullptr;
	}
}

int Tavrel_setUser(TAVREL_HANDLE h, const char *userName, const char *displayName, const char *authName,
                   const char *password, const char *localIp, int localSipPort, const char *userDomain,
                   const char *proxyServer, int proxyPort, const char *stunServer, int stunServerPort,
                   const char *outboundServer, int outboundPort)
{
	return record("Tavrel_setUser", h, 0, userName, displayName, authName, password, localIp, localSipPort, userDomain,
	              proxyServer, proxyPort, stunServer, stunServerPort, outboundServer, outboundPort);
}

int Tavrel_registerServer(TAVREL_HANDLE h, int expires, int retryTimes)
{
	return record("Tavrel_registerServer", h, 0, expires, retryTimes);
}
int Tavrel_unRegisterServer(TAVREL_HANDLE h) { return record("Tavrel_unRegisterServer", h, 0); }
int Tavrel_enableCheckMwi(TAVREL_HANDLE h, int enable) { return record("Tavrel_enableCheckMwi", h, 0, enable); }

int Tavrel_call(TAVREL_HANDLE h, const char *callee, int sendSdp, int videoCall)
{
	const int r = record("Tavrel_call", h, 0, callee, sendSdp, videoCall);
	// Only a success on the live handle gets a new session id; a scripted non-zero value comes
	// back as it stands, so a test can script the session id directly.
	return r == 0 && valid(h) ? newSession() : r;
}

int Tavrel_answerCall(TAVREL_HANDLE h, int sessionId, int videoCall)
{
	return record("Tavrel_answerCall", h, 0, sessionId, videoCall);
}
int Tavrel_rejectCall(TAVREL_HANDLE h, int sessionId, int code)
{
	return record("Tavrel_rejectCall", h, 0, sessionId, code);
}
int Tavrel_hangUp(TAVREL_HANDLE h, int sessionId) { return record("Tavrel_hangUp", h, 0, sessionId); }
int Tavrel_hold(TAVREL_HANDLE h, int sessionId) { return record("Tavrel_hold", h, 0, sessionId); }
int Tavrel_unHold(TAVREL_HANDLE h, int sessionId) { return record("Tavrel_unHold", h, 0, sessionId); }
int Tavrel_refer(TAVREL_HANDLE h, int sessionId, const char *target)
{
	return record("Tavrel_refer", h, 0, sessionId, target);
}

int Tavrel_acceptRefer(TAVREL_HANDLE h, int referId, const char *signalingMessage)
{
	// Same rule as Tavrel_call: success on the live handle opens a new session.
	const int r = record("Tavrel_acceptRefer", h, 0, referId, signalingMessage);
	return r == 0 && valid(h) ? newSession() : r;
}

int Tavrel_rejectRefer(TAVREL_HANDLE h, int referId) { return record("Tavrel_rejectRefer", h, 0, referId); }
int Tavrel_sendDtmf(TAVREL_HANDLE h, int sessionId, int method, int code, int durationMs, int playTone)
{
	return record("Tavrel_sendDtmf", h, 0, sessionId, method, code, durationMs, playTone);
}

int Tavrel_setRemoteVideoWindow(TAVREL_HANDLE h, int sessionId, HWND window)
{
	return record("Tavrel_setRemoteVideoWindow", h, 0, sessionId, window);
}
int Tavrel_setLocalVideoWindow(TAVREL_HANDLE h, HWND window)
{
	return record("Tavrel_setLocalVideoWindow", h, 0, window);
}
int Tavrel_displayLocalVideo(TAVREL_HANDLE h, int on) { return record("Tavrel_displayLocalVideo", h, 0, on); }
int Tavrel_sendVideo(TAVREL_HANDLE h, int sessionId, int on) { return record("Tavrel_sendVideo", h, 0, sessionId, on); }
int Tavrel_setVideoResolution(TAVREL_HANDLE h, int width, int height)
{
	return record("Tavrel_setVideoResolution", h, 0, width, height);
}
int Tavrel_takeVideoSnapshot(TAVREL_HANDLE h, int sessionId, const char *file)
{
	return record("Tavrel_takeVideoSnapshot", h, 0, sessionId, file);
}
int Tavrel_setVideoBitrate(TAVREL_HANDLE h, int kbps) { return record("Tavrel_setVideoBitrate", h, 0, kbps); }
int Tavrel_showVideoCaptureSettingsDialogBox(TAVREL_HANDLE h, const char *uniqueId, int uniqueIdLength,
                                             const char *caption, HWND parent, int x, int y)
{
	// Defaults to -1, so even on the live handle this fails unless a result is scripted.
	return record("Tavrel_showVideoCaptureSettingsDialogBox", h, -1, uniqueId, uniqueIdLength, caption, parent, x, y);
}

int Tavrel_createConference(TAVREL_HANDLE h, HWND window, int width, int height, int videoConference)
{
	return record("Tavrel_createConference", h, 0, window, width, height, videoConference);
}
int Tavrel_joinToConference(TAVREL_HANDLE h, int sessionId)
{
	return record("Tavrel_joinToConference", h, 0, sessionId);
}
int Tavrel_destroyConference(TAVREL_HANDLE h) { return record("Tavrel_destroyConference", h, 0); }

int Tavrel_startRecord(TAVREL_HANDLE h, int sessionId, const char *folder, const char *fileName, int appendTimestamp,
                       int recordAudio, int audioFormat, int videoCodec, int recordVideo)
{
	return record("Tavrel_startRecord", h, 0, sessionId, folder, fileName, appendTimestamp, recordAudio, audioFormat,
	              videoCodec, recordVideo);
}
int Tavrel_stopRecord(TAVREL_HANDLE h, int sessionId) { return record("Tavrel_stopRecord", h, 0, sessionId); }

int Tavrel_sendOutOfDialogMessage(TAVREL_HANDLE h, const char *to, const char *mimeType, const char *subType,
                                  const char *body, int length)
{
	return record("Tavrel_sendOutOfDialogMessage", h, 0, to, mimeType, subType, body, length);
}
int Tavrel_presenceSubscribeContact(TAVREL_HANDLE h, const char *uri, const char *subject)
{
	return record("Tavrel_presenceSubscribeContact", h, 0, uri, subject);
}
int Tavrel_presenceAcceptSubscribe(TAVREL_HANDLE h, int subscribeId)
{
	return record("Tavrel_presenceAcceptSubscribe", h, 0, subscribeId);
}
int Tavrel_presenceRejectSubscribe(TAVREL_HANDLE h, int subscribeId)
{
	return record("Tavrel_presenceRejectSubscribe", h, 0, subscribeId);
}
int Tavrel_presenceOnline(TAVREL_HANDLE h, int subscribeId, const char *statusText)
{
	return record("Tavrel_presenceOnline", h, 0, subscribeId, statusText);
}
int Tavrel_presenceOffline(TAVREL_HANDLE h, int subscribeId)
{
	return record("Tavrel_presenceOffline", h, 0, subscribeId);
}

int Tavrel_clearAudioCodec(TAVREL_HANDLE h) { return record("Tavrel_clearAudioCodec", h, 0); }
int Tavrel_addAudioCodec(TAVREL_HANDLE h, int payload) { return record("Tavrel_addAudioCodec", h, 0, payload); }
int Tavrel_clearVideoCodec(TAVREL_HANDLE h) { return record("Tavrel_clearVideoCodec", h, 0); }
int Tavrel_addVideoCodec(TAVREL_HANDLE h, int payload) { return record("Tavrel_addVideoCodec", h, 0, payload); }
int Tavrel_isCodecAvailable(TAVREL_HANDLE h, int video, int payload)
{
	// The missing list is read and the lock released before record, which takes the same lock
	// again.
	bool missing = false;
	{
		std::lock_guard lock(state().mutex);
		for (const auto &[v, p] : state().missingCodecs)
			missing = missing || (v == (video != 0) && p == payload);
	}
	// 0 for a listed codec, 1 otherwise, unless a result is scripted or the handle is stale.
	return record("Tavrel_isCodecAvailable", h, missing ? 0 : 1, video, payload);
}
// Defaults to 1, so every setting reads as present on the live handle.
int Tavrel_hasSetting(TAVREL_HANDLE h, int setting) { return record("Tavrel_hasSetting", h, 1, setting); }
int Tavrel_enableAEC(TAVREL_HANDLE h, int on) { return record("Tavrel_enableAEC", h, 0, on); }
int Tavrel_enableAGC(TAVREL_HANDLE h, int on) { return record("Tavrel_enableAGC", h, 0, on); }
int Tavrel_enableVAD(TAVREL_HANDLE h, int on) { return record("Tavrel_enableVAD", h, 0, on); }
int Tavrel_enableCNG(TAVREL_HANDLE h, int on) { return record("Tavrel_enableCNG", h, 0, on); }
int Tavrel_setAudioQos(TAVREL_HANDLE h, int enable, int dscp, int priority)
{
	return record("Tavrel_setAudioQos", h, 0, enable, dscp, priority);
}
int Tavrel_setVideoQos(TAVREL_HANDLE h, int enable, int dscp)
{
	return record("Tavrel_setVideoQos", h, 0, enable, dscp);
}
int Tavrel_setRtpPortRange(TAVREL_HANDLE h, int audioMin, int audioMax, int videoMin, int videoMax)
{
	return record("Tavrel_setRtpPortRange", h, 0, audioMin, audioMax, videoMin, videoMax);
}
int Tavrel_enableSessionTimer(TAVREL_HANDLE h, int seconds, int refresher)
{
	return record("Tavrel_enableSessionTimer", h, 0, seconds, refresher);
}
int Tavrel_setRtpKeepAlive(TAVREL_HANDLE h, int enable, int payload, int deltaMs)
{
	return record("Tavrel_setRtpKeepAlive", h, 0, enable, payload, deltaMs);
}
int Tavrel_setSrtpPolicy(TAVREL_HANDLE h, int policy) { return record("Tavrel_setSrtpPolicy", h, 0, policy); }
int Tavrel_enableCallForward(TAVREL_HANDLE h, int busy, const char *target)
{
	return record("Tavrel_enableCallForward", h, 0, busy, target);
}
int Tavrel_disableCallForward(TAVREL_HANDLE h) { return record("Tavrel_disableCallForward", h, 0); }

namespace {

// -2 marks the live handle with nothing scripted, which then reads the list size. A stale handle's
// -1 or any scripted negative becomes a count of 0; a scripted count is returned as given.
int deviceCount(const char *function, TAVREL_HANDLE h, const std::vector<std::string> State::*list)
{
	const int r = record(function, h, -2);
	if (r != -2)
		return r < 0 ? 0 : r;
	std::lock_guard lock(state().mutex);
	return int((state().*list).size());
}

// A scripted result comes back as it stands and the buffer is left untouched; otherwise an index
// outside the list gives -1, and a valid one the result of copying the name into name.
int deviceName(const char *function, TAVREL_HANDLE h, int index, char *name, int size,
               const std::vector<std::string> State::*list)
{
	const int r = record(function, h, -2, index, buf(size).c_str());
	if (r != -2)
		return r;
	std::string text;
	{
		std::lock_guard lock(state().mutex);
		const auto &l = state().*list;
		if (index < 0 || size_t(index) >= l.size())
			return -1;
		text = l[size_t(index)];
	}
	return TavrelText::CopyName(text, name, size);
}

} // namespace

int Tavrel_getNumOfPlayoutDevices(TAVREL_HANDLE h)
{
	return deviceCount("Tavrel_getNumOfPlayoutDevices", h, &State::playout);
}
int Tavrel_getPlayoutDeviceName(TAVREL_HANDLE h, int index, char *name, int size)
{
	return deviceName("Tavrel_getPlayoutDeviceName", h, index, name, size, &State::playout);
}
int Tavrel_getNumOfRecordingDevices(TAVREL_HANDLE h)
{
	return deviceCount("Tavrel_getNumOfRecordingDevices", h, &State::recording);
}
int Tavrel_getRecordingDeviceName(TAVREL_HANDLE h, int index, char *name, int size)
{
	return deviceName("Tavrel_getRecordingDeviceName", h, index, name, size, &State::recording);
}

// Same rule as deviceCount, over the camera list.
int Tavrel_getNumOfVideoCaptureDevices(TAVREL_HANDLE h)
{
	const int r = record("Tavrel_getNumOfVideoCaptureDevices", h, -2);
	if (r != -2)
		return r < 0 ? 0 : r;
	std::lock_guard lock(state().mutex);
	return int(state().cameras.size());
}

// With nothing scripted, the unique id and name are both copied and the result is 0 whatever the
// copies report; an index out of range gives -1.
int Tavrel_getVideoCaptureDeviceName(TAVREL_HANDLE h, int index, char *uniqueId, int uniqueIdSize, char *name,
                                     int nameSize)
{
	const int r =
	    record("Tavrel_getVideoCaptureDeviceName", h, -2, index, buf(uniqueIdSize).c_str(), buf(nameSize).c_str());
	if (r != -2)
		return r;
	std::pair<std::string, std::string> camera;
	{
		std::lock_guard lock(state().mutex);
		if (index < 0 || size_t(index) >= state().cameras.size())
			return -1;
		camera = state().cameras[size_t(index)];
	}
	TavrelText::CopyName(camera.first, uniqueId, uniqueIdSize);
	TavrelText::CopyName(camera.second, name, nameSize);
	return 0;
}

int Tavrel_setAudioDeviceId(TAVREL_HANDLE h, int recordingIndex, int playoutIndex)
{
	return record("Tavrel_setAudioDeviceId", h, 0, recordingIndex, playoutIndex);
}
int Tavrel_setVideoDeviceId(TAVREL_HANDLE h, int index) { return record("Tavrel_setVideoDeviceId", h, 0, index); }
// The default is 0, and a stale handle's -1 or a scripted negative also reads as volume 0.
int Tavrel_getMicVolume(TAVREL_HANDLE h)
{
	const int r = record("Tavrel_getMicVolume", h, 0);
	return r < 0 ? 0 : r;
}
int Tavrel_setMicVolume(TAVREL_HANDLE h, int volume) { return record("Tavrel_setMicVolume", h, 0, volume); }
int Tavrel_getSpeakerVolume(TAVREL_HANDLE h)
{
	const int r = record("Tavrel_getSpeakerVolume", h, 0);
	return r < 0 ? 0 : r;
}
int Tavrel_setSpeakerVolume(TAVREL_HANDLE h, int volume) { return record("Tavrel_setSpeakerVolume", h, 0, volume); }
int Tavrel_muteMicrophone(TAVREL_HANDLE h, int mute) { return record("Tavrel_muteMicrophone", h, 0, mute); }
int Tavrel_muteSpeaker(TAVREL_HANDLE h, int mute) { return record("Tavrel_muteSpeaker", h, 0, mute); }
int Tavrel_audioPlayLoopbackTest(TAVREL_HANDLE h, int on) { return record("Tavrel_audioPlayLoopbackTest", h, 0, on); }
