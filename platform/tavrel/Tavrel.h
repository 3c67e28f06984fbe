// The VoIP SDK: flat functions over one SDK instance, a callback object that receives the SDK's events, and the
// event object read through its accessors.
//
// Conventions every function keeps:
// - The handle comes from Tavrel_initialize; 0 means none. Every function accepts 0 or a handle that has been
//   un-initialised: it does nothing and gives its failure result (-1 for int results, 0 for counts and volumes).
// - Integers are 32-bit, flags 0/1, texts NUL-terminated narrow strings; a null text is taken as "".
// - Texts passed in: the display name, message bodies and the recording folder and file name in UTF-8; all others
//   (user and authorisation names, password, URIs, numbers, server names, forwarding targets) in ANSI.
//   Texts handed back: display names, message bodies and device names in UTF-8, all others as ANSI.
//   SIP itself carries UTF-8, so ANSI texts are passed through unchanged (URIs and SIP tokens are plain ASCII).
// - Session ids are > 0 and never reused within a process; refer ids and subscribe ids likewise.
// - A setting the stack has no switch for gives TAVREL_NOT_SUPPORTED (Tavrel_hasSetting tells beforehand).
// - Every call runs to completion before it returns; events arrive on the SDK's own thread, one at a time, in the
//   order the SDK raised them (for one call, in SIP order).
#pragma once

#include "win/WinTypes.h"

#include <cstdint>
#include <string>

// The event types (GetType), each with the accessors that carry something for it.
#define TAVREL_EVENT_TYPES(X) \
	X(TAVREL_REGISTER_SUCCESS, 1)        /* the account became registered (not on refreshes) */ \
	X(TAVREL_REGISTER_FAILURE, 2)        /* registration failed: status code and text */ \
	X(TAVREL_INVITE_INCOMING, 3)         /* session id, display name, remote URI, video flag */ \
	X(TAVREL_INVITE_TRYING, 4)           /* an outgoing call is under way: session id */ \
	X(TAVREL_INVITE_SESSION_PROGRESS, 5) /* (not raised) */ \
	X(TAVREL_INVITE_RINGING, 6)          /* the remote party rings: session id, early-media flag */ \
	X(TAVREL_INVITE_ANSWERED, 7)         /* a call this side placed was answered: session id, video flag */ \
	X(TAVREL_INVITE_FAILURE, 8)          /* a call failed: session id, status code and text */ \
	X(TAVREL_INVITE_CLOSED, 12)          /* the remote party ended the call: session id */ \
	X(TAVREL_REMOTE_HOLD, 13)            /* the remote party put the call on hold */ \
	X(TAVREL_REMOTE_UNHOLD, 14)          /* the remote party took the call off hold */ \
	X(TAVREL_RECEIVED_REFER, 15)         /* transfer request: session id, refer id, refer-to, signalling text */ \
	X(TAVREL_TRANSFER_TRYING, 18)        /* our transfer was accepted by the peer: session id, refer-to */ \
	X(TAVREL_TRANSFER_RINGING, 19)       /* the transfer target is being called: session id */ \
	X(TAVREL_TRANSFER_SUCCESS, 20)       /* the transfer target answered: session id */ \
	X(TAVREL_TRANSFER_FAILURE, 21)       /* the transfer failed: session id, status code and text */ \
	X(TAVREL_WAITING_MESSAGE, 24)        /* message waiting indication: count of new messages */ \
	X(TAVREL_RECEIVED_MESSAGE, 28)       /* out-of-dialog MESSAGE: remote URI, display name, body */ \
	X(TAVREL_SEND_MESSAGE_SUCCESS, 31)   /* (not raised) */ \
	X(TAVREL_SEND_MESSAGE_FAILURE, 32)   /* (not raised) */ \
	X(TAVREL_PRESENCE_SUBSCRIBE, 33)     /* a watcher asks for our status: subscribe id, remote URI, subject */ \
	X(TAVREL_PRESENCE_ONLINE, 34)        /* a watched contact's status: remote URI, status text */ \
	X(TAVREL_PRESENCE_OFFLINE, 35)       /* a watched contact is offline: remote URI, status text */

enum TavrelEventType : int {
#define TAVREL_EVENT_ENUM(name, value) name = value,
	TAVREL_EVENT_TYPES(TAVREL_EVENT_ENUM)
#undef TAVREL_EVENT_ENUM
};

// The enumerator's name of an event type ("TAVREL_INVITE_TRYING"), for logs and test messages; nullptr for a
// number that is no event type.
constexpr const char *TavrelEventName(int type)
{
	switch (type) {
#define TAVREL_EVENT_NAME(name, value) \
	case value: \
		return #name;
		TAVREL_EVENT_TYPES(TAVREL_EVENT_NAME)
#undef TAVREL_EVENT_NAME
	}
	return nullptr;
}

// Transports for Tavrel_initialize. PERS (a proprietary tunnel) has no equivalent here and is sent as UDP.
enum TavrelTransport : int {
	TAVREL_TRANSPORT_UDP = 0,
	TAVREL_TRANSPORT_TLS = 1,
	TAVREL_TRANSPORT_TCP = 2,
	TAVREL_TRANSPORT_PERS = 3
};

// DTMF methods for Tavrel_sendDtmf; codes 0-9 are the digits, 10 is '*', 11 is '#'.
enum TavrelDtmfMethod : int { TAVREL_DTMF_RFC2833 = 0, TAVREL_DTMF_INFO = 1, TAVREL_DTMF_INBAND = 2 };

// SRTP policies for Tavrel_setSrtpPolicy.
enum TavrelSrtpPolicy : int { TAVREL_SRTP_NONE = 0, TAVREL_SRTP_PREFER = 1, TAVREL_SRTP_FORCE = 2 };

// The result of a setting the stack cannot take: it has no switch for it.
constexpr int TAVREL_NOT_SUPPORTED = -2;

// The settings whose switch the stack may lack (Tavrel_hasSetting).
enum TavrelSetting : int {
	TAVREL_SETTING_AGC = 0,
	TAVREL_SETTING_VAD = 1,
	TAVREL_SETTING_RTP_KEEPALIVE = 2,
	TAVREL_SETTING_CAMERA_DIALOG = 3,
};

// Buffer sizes the callers use with the accessors.
constexpr int TAVREL_TEXT_SIZE = 512;
constexpr int TAVREL_LONG_TEXT_SIZE = 65536;

// What an event carries. The back ends build events from it; a test can build one with any values.
struct TavrelEventFields {
	int type = 0;
	int sessionId = 0;
	std::string displayName; // UTF-8
	std::string remoteUri;   // the address without "sip:"
	bool earlyMedia = false;
	int statusCode = 0;
	std::string statusText;
	int referId = 0;
	std::string referTo;
	std::string messageBody;      // UTF-8, may hold any bytes
	std::string signalingMessage; // the SIP request that caused the event, as text
	bool video = false;
	std::string subscribeText;
	int waitingMessageCount = 0;
	int subscribeId = 0;
};

// The event object. It belongs to whoever the dispatcher hands it to and stays valid, also after
// Tavrel_unInitialize, until Tavrel_delCallbackParameters frees it. Text accessors copy at most size - 1 bytes
// (never splitting a UTF-8 sequence), always terminate the buffer when size > 0, and give the bytes copied.
class SdkEvent final {
public:
	int GetType() const;
	int GetSessionId() const;
	int GetDisplayName(char *buffer, int size) const;
	int GetRemoteUri(char *buffer, int size) const;
	bool IsEarlyMedia() const;
	int GetStatusCode() const;
	int GetStatusText(char *buffer, int size) const;
	int GetReferId() const;
	int GetReferTo(char *buffer, int size) const;
	// *size: in, the buffer's size; out, the bytes copied (without the terminating NUL).
	int GetMessageBody(char *buffer, int *size) const;
	int GetSignalingMessage(char *buffer, int size) const;
	bool HasVideo() const;
	int GetSubscribeText(char *buffer, int size) const;
	int GetWaitingMessageCount() const;
	int GetSubscribeId() const;

	// For the back ends and tests: a new event (free it with Tavrel_delCallbackParameters).
	static SdkEvent *Create(const TavrelEventFields &fields);
	const TavrelEventFields &Fields() const { return m_fields; }
	// Events created and not yet freed, in this process.
	static int LiveCount();

private:
	explicit SdkEvent(const TavrelEventFields &fields) : m_fields(fields) {}
	~SdkEvent() = default;
	friend void Tavrel_delCallbackParameters(SdkEvent *event);
	TavrelEventFields m_fields;
};

namespace Tavrel {

// Receives every event on the SDK's thread. The implementation owns the event from the call on.
class AbstractCallbackDispatcher {
public:
	virtual void OnEvent(SdkEvent *event) = 0;

protected:
	~AbstractCallbackDispatcher() = default;
};

} // namespace Tavrel

using TAVREL_HANDLE = struct TavrelInstance *;

// Frees an event once. A null pointer, or one already freed, is ignored.
void Tavrel_delCallbackParameters(SdkEvent *event);

// --- Instance -------------------------------------------------------------------------------------------------

// Creates the one SDK instance. transport: TavrelTransport. logLevel: 0 none, 1 errors, 2 warnings, 3 all.
// logPath: folder of the SDK log file "tavrel.log" (ANSI; empty = no log file). maxLines: calls at a time (> 0).
// audioDeviceLayer, videoDeviceLayer: 0 (the system's devices). Gives 0 and a non-zero *errorCode on failure:
// 1 bad arguments, 2 an instance already exists, 3 the SIP stack could not start (port in use).
TAVREL_HANDLE Tavrel_initialize(Tavrel::AbstractCallbackDispatcher *dispatcher, int transport, int logLevel,
                                const char *logPath, int maxLines, const char *userAgent, int audioDeviceLayer,
                                int videoDeviceLayer, int *errorCode);
// Ends every call and subscription and destroys the instance; no event is raised after it returns. Events
// already handed out stay valid.
void Tavrel_unInitialize(TAVREL_HANDLE handle);
// Returns at once and gets the stack ready, on a thread of its own, for a Tavrel_initialize with the same
// arguments, which then waits only for what is not ready yet. The instance made ready sends nothing and raises
// nothing before that initialise; an initialise with other arguments makes its own and drops it.
void Tavrel_prepare(int transport, int logLevel, const char *logPath, int maxLines, const char *userAgent);
// Returns once no Tavrel_prepare is under way any more (at once when none is). The program calls it before it
// exits: the stack must not be got ready while the process takes its libraries down.
void Tavrel_awaitPrepared(void);

// The account. displayName in UTF-8. localIp: "", "0.0.0.0" or "::" = the local address that reaches the server
// (or the outbound server); localSipPort: 0 picks a free port. userDomain "" = the proxy server. Outbound server
// "" or port 0 = none; STUN server "" = none. Gives 0, or -1 for a missing user name or proxy server.
int Tavrel_setUser(TAVREL_HANDLE handle, const char *userName, const char *displayName, const char *authName,
                   const char *password, const char *localIp, int localSipPort, const char *userDomain,
                   const char *proxyServer, int proxyPort, const char *stunServer, int stunServerPort,
                   const char *outboundServer, int outboundPort);
// Sends REGISTER with digest authentication; expires in seconds (> 0, else 3600). retryTimes: 0 = the SDK's own
// policy. Gives 0 when the request was sent (the outcome comes as event 1 or 2), -1 without a user. A server that
// gives no answer within half the expiry (at most 15 s) is reported once as event 2 with 408 "Request Timeout";
// the stack keeps trying, and a later success still comes as event 1.
int Tavrel_registerServer(TAVREL_HANDLE handle, int expires, int retryTimes);
// Un-registers (REGISTER with expires 0). Raises no event.
int Tavrel_unRegisterServer(TAVREL_HANDLE handle);
// 1: subscribes to message-summary of the account after registration; counts arrive as event 24.
int Tavrel_enableCheckMwi(TAVREL_HANDLE handle, int enable);

// --- Calls ----------------------------------------------------------------------------------------------------

// Places a call. callee: a number or user ("100"), "user@host" or a "sip:" URI (ANSI), white space ignored; a
// callee without a host goes to the account's domain. sendSdp: 1 (an offer in the INVITE). videoCall: 1 offers
// video too (received; sent once Tavrel_sendVideo asks). Gives the new session id (> 0), or -1. Events 4, 6, 7
// or 8 follow.
int Tavrel_call(TAVREL_HANDLE handle, const char *callee, int sendSdp, int videoCall);
// Answers an incoming call (event 3); videoCall: 1 = with video when offered and a camera exists.
int Tavrel_answerCall(TAVREL_HANDLE handle, int sessionId, int videoCall);
// Rejects an incoming call with a final response code (486 busy, 480, 603; other codes are sent as 486).
// No event 8 or 12 follows for it.
int Tavrel_rejectCall(TAVREL_HANDLE handle, int sessionId, int code);
// Ends a call in any state (CANCEL or BYE). No event 8 or 12 follows for it.
int Tavrel_hangUp(TAVREL_HANDLE handle, int sessionId);
// Holds (re-INVITE a=sendonly) and resumes a call.
int Tavrel_hold(TAVREL_HANDLE handle, int sessionId);
int Tavrel_unHold(TAVREL_HANDLE handle, int sessionId);
// Blind transfer: sends REFER to the peer of the call. target: as for Tavrel_call. Gives 0 when sent; progress
// follows as events 18, 19, then 20 or 21.
int Tavrel_refer(TAVREL_HANDLE handle, int sessionId, const char *target);
// Accepts a transfer request (event 15) later and gives the session id (> 0) of the call to the refer-to
// target, or -1 when the request is unknown. The stack starts calling the target as soon as the REFER
// arrives; that call's events are held back until the request is accepted (and the call is ended if it is
// rejected). signalingMessage: the event's text.
int Tavrel_acceptRefer(TAVREL_HANDLE handle, int referId, const char *signalingMessage);
// Refuses a transfer request; the call that carried it goes on.
int Tavrel_rejectRefer(TAVREL_HANDLE handle, int referId);
// Sends one DTMF tone. method: TavrelDtmfMethod. code: 0-9 digits, 10 '*', 11 '#'. durationMs: tone length
// (the stack's own length is used). playTone: 1 also plays it locally (no effect without a sound device).
int Tavrel_sendDtmf(TAVREL_HANDLE handle, int sessionId, int method, int code, int durationMs, int playTone);

// --- Video ----------------------------------------------------------------------------------------------------

// Video calls receive the peer's video and send their own only once Tavrel_sendVideo switches it on. The camera
// is the one chosen (Tavrel_setVideoDeviceId), else a still picture of the stack's.
// Drawing targets: where the platform gives the window a native window (X11) the stack draws into it; where it
// does not (the offscreen platform) the window is handed the newest decoded picture a few times a second.
// The remote window of a call (-1 for an unknown call); the local picture's window; the local picture on or off
// (-1 for on without a camera).
int Tavrel_setRemoteVideoWindow(TAVREL_HANDLE handle, int sessionId, HWND window);
int Tavrel_setLocalVideoWindow(TAVREL_HANDLE handle, HWND window);
int Tavrel_displayLocalVideo(TAVREL_HANDLE handle, int on);
// Starts (1) or stops (0) sending video on a call (a re-INVITE, sent once the call's media runs): 0 when it is
// under way, -1 for an unknown call or for 1 without a camera.
int Tavrel_sendVideo(TAVREL_HANDLE handle, int sessionId, int on);
// The resolution video is sent at; -1 for a size that is not positive.
int Tavrel_setVideoResolution(TAVREL_HANDLE handle, int width, int height);
// Writes the call's newest decoded picture of the peer to file as a JPEG, a moment later (the stack writes it
// on its media thread). Gives 0 when asked, -1 for an unknown call or a call without video.
int Tavrel_takeVideoSnapshot(TAVREL_HANDLE handle, int sessionId, const char *file);
// The bit rate video is sent at, in kbit/s (> 0, else -1): the encoders of every video codec aim at it, and it
// bounds what the calls send in all (the stack's upload bandwidth, which audio shares).
int Tavrel_setVideoBitrate(TAVREL_HANDLE handle, int kbps);
// The camera driver's own settings dialog: there is none here (Tavrel_hasSetting says so), so this does nothing
// and gives TAVREL_NOT_SUPPORTED.
int Tavrel_showVideoCaptureSettingsDialogBox(TAVREL_HANDLE handle, const char *uniqueId, int uniqueIdLength,
                                             const char *caption, HWND parent, int x, int y);

// --- Conference -----------------------------------------------------------------------------------------------

// A local audio conference: the joined calls are mixed together with the microphone. window, width, height: the
// video area (video is not mixed). videoConference: 0. Gives 0 on success; creating it again keeps the one there.
int Tavrel_createConference(TAVREL_HANDLE handle, HWND window, int width, int height, int videoConference);
// Joins an answered call, taking it off hold. Gives 0, or -1 without a conference or for an unknown or unanswered
// call. Holding a joined call takes it out of the mix until it is taken off hold. When a single call is left the
// stack turns it back into a plain call; the next join brings it in again.
int Tavrel_joinToConference(TAVREL_HANDLE handle, int sessionId);
// Ends the conference; its calls stay up, held. Gives -1 when there is none.
int Tavrel_destroyConference(TAVREL_HANDLE handle);

// --- Recording ------------------------------------------------------------------------------------------------

// Records both directions of a call to a WAV file in folder (UTF-8, created if missing). The file name is
// fileName, "_", the session id, "_", the date and time, and ".wav"; a number is added when that file exists,
// so no recording overwrites an earlier one. appendTimestamp, recordAudio, audioFormat (3 = WAV),
// videoCodec (125 = H.264), recordVideo: only audio to WAV is recorded here, whatever the flags say.
int Tavrel_startRecord(TAVREL_HANDLE handle, int sessionId, const char *folder, const char *fileName,
                       int appendTimestamp, int recordAudio, int audioFormat, int videoCodec, int recordVideo);
int Tavrel_stopRecord(TAVREL_HANDLE handle, int sessionId);

// --- Messages and presence ------------------------------------------------------------------------------------

// Out-of-dialog MESSAGE. to: "sip:" URI or "user@host" (ANSI); mimeType/subType "text"/"plain"; body UTF-8 of
// length bytes. Gives 0 when sent.
int Tavrel_sendOutOfDialogMessage(TAVREL_HANDLE handle, const char *to, const char *mimeType, const char *subType,
                                  const char *body, int length);
// Watches a contact (SUBSCRIBE presence): its status arrives as events 34 and 35 with the URI as given, without
// "sip:". subject: the stack has no way to send it; a watcher's request (event 33) thus has an empty subject.
// Returns at once: the watch is queued and starts later on the SDK thread (a long list leaves a few at a time),
// so the answer only says whether it was queued; whether it runs is known from the events. A contact has one
// watch per instance: asking again while it runs changes nothing, while it is down starts it again. A watch the
// server refuses or does not answer is tried again after a back-off that doubles up to half an hour.
// Gives 0 (queued), or -1 (no instance, or an empty URI).
int Tavrel_presenceSubscribeContact(TAVREL_HANDLE handle, const char *uri, const char *subject);
// Answers a watcher's request (event 33, by its subscribe id).
int Tavrel_presenceAcceptSubscribe(TAVREL_HANDLE handle, int subscribeId);
int Tavrel_presenceRejectSubscribe(TAVREL_HANDLE handle, int subscribeId);
// Sends the status word to the watchers (NOTIFY, the word as the note of an open status): "Available", "Busy",
// "Away", "Be right back", "In call", or any other text. The stack keeps one status for all watchers, so the
// subscribe id only says who asked: every accepted watcher gets the new status. The status already sent sends
// nothing again (a watcher accepted since is told the current status by the stack).
int Tavrel_presenceOnline(TAVREL_HANDLE handle, int subscribeId, const char *statusText);
// Tells the watchers that this side is offline.
int Tavrel_presenceOffline(TAVREL_HANDLE handle, int subscribeId);

// --- Media settings -------------------------------------------------------------------------------------------

// Codecs by RTP payload number, enabled in the order they are added. Audio: 0 PCMU (G.711 u-law), 3 GSM,
// 8 PCMA (G.711 a-law), 9 G.722, 18 G.729, 97 iLBC, 98 AMR, 99 AMR-WB, 100 SPEEX, 101 telephone-event (DTMF),
// 102 SPEEX-WB, 121 G.722.1. Video: 34 H.263, 115 H.263+, 125 H.264 (and VP8 as 96). A number this build lacks
// is skipped (gives -1; Tavrel_isCodecAvailable tells beforehand). While no audio codec of this build is added
// after a clear, the stack's own audio codecs stay on, so a call is never offered without one; likewise video.
int Tavrel_clearAudioCodec(TAVREL_HANDLE handle);
int Tavrel_addAudioCodec(TAVREL_HANDLE handle, int payload);
int Tavrel_clearVideoCodec(TAVREL_HANDLE handle);
int Tavrel_addVideoCodec(TAVREL_HANDLE handle, int payload);
// 1 when this build has the codec of payload (video: 1 for the video numbers above), 0 when it lacks it or the
// number names none; -1 for no instance.
int Tavrel_isCodecAvailable(TAVREL_HANDLE handle, int video, int payload);
// 1 when the stack has a switch for setting (TavrelSetting), else 0; -1 for no instance.
int Tavrel_hasSetting(TAVREL_HANDLE handle, int setting);
// Echo cancellation, gain control of the microphone and comfort noise (which sends comfort-noise packets in
// the silences when the peer takes them). Voice activity detection has no switch of its own in the stack (its
// silence detection is the comfort-noise switch's): Tavrel_enableVAD does nothing and gives TAVREL_NOT_SUPPORTED.
int Tavrel_enableAEC(TAVREL_HANDLE handle, int on);
int Tavrel_enableAGC(TAVREL_HANDLE handle, int on);
int Tavrel_enableVAD(TAVREL_HANDLE handle, int on);
int Tavrel_enableCNG(TAVREL_HANDLE handle, int on);
// DSCP marks (0-63) for the media streams; priority (802.1p) has no equivalent here and is ignored.
int Tavrel_setAudioQos(TAVREL_HANDLE handle, int enable, int dscp, int priority);
int Tavrel_setVideoQos(TAVREL_HANDLE handle, int enable, int dscp);
int Tavrel_setRtpPortRange(TAVREL_HANDLE handle, int audioMin, int audioMax, int videoMin, int videoMax);
// Session timer in seconds; refresher: 0 = ours (uac). The stack refreshes with re-INVITE/UPDATE.
int Tavrel_enableSessionTimer(TAVREL_HANDLE handle, int seconds, int refresher);
// RTP keep-alive: the stack has no switch for it (its keep-alive is the SIP one), so this does nothing and gives
// TAVREL_NOT_SUPPORTED.
int Tavrel_setRtpKeepAlive(TAVREL_HANDLE handle, int enable, int payload, int deltaMs);
int Tavrel_setSrtpPolicy(TAVREL_HANDLE handle, int policy);
// Forwards incoming calls with 302 to target: busy 0 = always, 1 = only when a call is already up.
int Tavrel_enableCallForward(TAVREL_HANDLE handle, int busy, const char *target);
int Tavrel_disableCallForward(TAVREL_HANDLE handle);

// --- Devices and volumes --------------------------------------------------------------------------------------

// Device lists; names in UTF-8, copied as the accessors do. Without a sound card the lists hold the silent
// devices the stack falls back to.
int Tavrel_getNumOfPlayoutDevices(TAVREL_HANDLE handle);
int Tavrel_getPlayoutDeviceName(TAVREL_HANDLE handle, int index, char *name, int size);
int Tavrel_getNumOfRecordingDevices(TAVREL_HANDLE handle);
int Tavrel_getRecordingDeviceName(TAVREL_HANDLE handle, int index, char *name, int size);
int Tavrel_getNumOfVideoCaptureDevices(TAVREL_HANDLE handle);
// uniqueId: the text that identifies the camera; name: the name shown (the stack has one text for both).
int Tavrel_getVideoCaptureDeviceName(TAVREL_HANDLE handle, int index, char *uniqueId, int uniqueIdSize, char *name,
                                     int nameSize);
// Index into the lists above; -1 keeps the current device. Cameras: the list holds real cameras only (none here).
int Tavrel_setAudioDeviceId(TAVREL_HANDLE handle, int recordingIndex, int playoutIndex);
int Tavrel_setVideoDeviceId(TAVREL_HANDLE handle, int index);
// Volumes 0-255 (mapped to the stack's gain); values outside are clamped.
int Tavrel_getMicVolume(TAVREL_HANDLE handle);
int Tavrel_setMicVolume(TAVREL_HANDLE handle, int volume);
int Tavrel_getSpeakerVolume(TAVREL_HANDLE handle);
int Tavrel_setSpeakerVolume(TAVREL_HANDLE handle, int volume);
int Tavrel_muteMicrophone(TAVREL_HANDLE handle, int mute);
int Tavrel_muteSpeaker(TAVREL_HANDLE handle, int mute);
// Plays the microphone back on the speaker (1) until stopped (0).
int Tavrel_audioPlayLoopbackTest(TAVREL_HANDLE handle, int on);
