// One SDK instance over liblinphone. Every method runs on the SDK thread, which owns the core; the flat
// functions reach it through Run. Events are queued while the stack calls back and handed to the dispatcher
// from the thread's loop, so a dispatcher may call back into the SDK.
//
// The methods are written in one file per topic: LinphoneBackEnd.cpp (the core's life, the thread, events and
// sessions), LinphoneBackEndAccount.cpp, LinphoneBackEndCalls.cpp, LinphoneBackEndCallStates.cpp (the stack's
// call states), LinphoneBackEndConference.cpp (and recording), LinphoneBackEndPresence.cpp (and messages) and
// LinphoneBackEndMedia.cpp (codecs and devices).
#pragma once

#include "LinphoneShared.h"
#include "LinphoneTestAccess.h"
#include "RegistrationWatch.h"
#include "SdkThread.h"
#include "SubscriptionPlan.h"
#include "tavrel/Tavrel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct _LinphoneCore;
struct _LinphoneCall;
struct _LinphoneFriend;
struct _LinphoneAccount;
struct _LinphoneFriendList;
struct _LinphoneEvent;
struct _LinphoneConference;
struct _LinphoneCallParams;

class LinphoneBackEnd {
public:
	struct Options {
		int transport = 0;
		int logLevel = 0;
		std::string logPath;
		int maxLines = 5;
		std::string userAgent;
		bool operator==(const Options &) const = default;
	};

	LinphoneBackEnd(Tavrel::AbstractCallbackDispatcher *dispatcher, const Options &options);
	~LinphoneBackEnd();
	LinphoneBackEnd(const LinphoneBackEnd &) = delete;
	LinphoneBackEnd &operator=(const LinphoneBackEnd &) = delete;

	// Whether an address given to a call, transfer, message, subscription or forwarding is one the stack takes
	// whole: within its address text and accepted by its parser. Others are refused before the stack sees them.
	bool TakesWhole(const std::string &address) const;
	// Only the length limits of TakesWhole: a text check that needs no stack, so any thread may ask.
	bool FitsStackLimits(const std::string &address) const;

	// Starts the SDK thread and the stack on it; false when the stack cannot start.
	bool Start();
	// Ends calls and subscriptions, drops undelivered events, stops the thread. Not on the SDK thread.
	void Stop();
	// Runs task on the SDK thread and gives its result, or fallback once stopped.
	int Run(int fallback, const std::function<int()> &task);
	bool IsSdkThread() const { return m_thread.IsCurrent(); }
	// From now on no event reaches the dispatcher.
	void Silence();
	// An instance made ready without a dispatcher (Tavrel_prepare) gets the one of the initialise that takes it.
	void UseDispatcher(Tavrel::AbstractCallbackDispatcher *dispatcher);
	bool MadeWith(const Options &options) const { return m_options == options; }

	// --- account
	int SetUser(const std::string &user, const std::string &displayName, const std::string &authName,
	            const std::string &password, const std::string &localIp, int localPort, const std::string &domain,
	            const std::string &proxy, int proxyPort, const std::string &stun, int stunPort,
	            const std::string &outbound, int outboundPort);
	int Register(int expires);
	int Unregister();
	int EnableMwi(bool on);

	// --- calls
	int Call(const std::string &callee, bool video);
	int Answer(int session, bool video);
	int Reject(int session, int code);
	int HangUp(int session);
	int Hold(int session, bool hold);
	int Refer(int session, const std::string &target);
	int AcceptRefer(int referId);
	int RejectRefer(int referId);
	int SendDtmf(int session, int method, int code);
	int StartRecord(int session, const std::string &folder, const std::string &fileName);
	int StopRecord(int session);
	int CreateConference();
	int JoinConference(int session);
	int DestroyConference();

	// --- video (LinphoneBackEndVideo.cpp)
	int SendVideo(int session, bool on);
	// The windows are handed decoded pictures (VideoSurface.h), the peer's and the local camera's.
	int SetRemoteVideoWindow(int session, HWND window);
	int SetLocalVideoWindow(HWND window);
	int DisplayLocalVideo(bool on);
	int SetVideoResolution(int width, int height);
	int TakeVideoSnapshot(int session, const std::string &file);
	void OnVideoFrameDecoded(_LinphoneCall *call);

	// --- messages and presence
	int SendMessage(const std::string &to, const std::string &body);
	// From any thread, without waiting: the SDK thread starts the watch later (SubscriptionPlan.h).
	int AskSubscribe(const std::string &uri);
	int AcceptSubscribe(int subscribeId);
	int RejectSubscribe(int subscribeId);
	int PublishStatus(const std::string &status, bool online);

	// --- media settings
	int ClearCodecs(bool video);
	int AddCodec(bool video, int payload);
	// Whether this build has the codec of payload (its number in the layer's codec table).
	bool HasCodec(bool video, int payload) const;
	int SetEchoCancellation(bool on);
	int SetGainControl(bool on);
	int SetComfortNoise(bool on);
	int SetVideoBitrate(int kbps);
	int SetDscp(bool video, int dscp);
	int SetPortRange(int audioMin, int audioMax, int videoMin, int videoMax);
	int SetSessionTimer(int seconds, int refresher);
	int SetSrtpPolicy(int policy);
	int SetForward(int mode, const std::string &target);

	// --- devices
	std::vector<std::string> Devices(int kind) const; // 0 playout, 1 recording, 2 camera
	int SetAudioDevices(int recordingIndex, int playoutIndex);
	int SetCamera(int index);
	int Volume(bool mic) const;
	int SetVolume(bool mic, int volume);
	int Mute(bool mic, bool mute);
	int Loopback(bool on);

	// What the stack itself holds of the media settings, for tests (LinphoneTestAccess.h).
	LinphoneTestAccess::StackState ReadStackState() const;

	// Called from the stack's callbacks (plain functions in the source file).
	void OnCallState(_LinphoneCall *call, int state);
	void OnRegistration(_LinphoneAccount *account, int state);
	void OnTransferState(_LinphoneCall *call, int state);
	void OnMessage(const std::string &from, const std::string &displayName, const std::string &body);
	void OnSubscriptionRequest(_LinphoneFriend *fr, const char *url);
	void OnPresence(_LinphoneFriend *fr);
	void OnNotify(_LinphoneEvent *event, const char *name, const std::string &body);
	void OnSubscribeReceived(_LinphoneEvent *event, const char *name);
	void OnConferenceState(_LinphoneConference *conference, int state);

private:
	struct Session {
		int id = 0;
		tavrel_linphone::CallRef call;
		bool outgoing = false;
		bool localEnd = false; // hung up or rejected here: no 8 or 12
		bool failed = false;
		bool trying = false;
		int ringing = 0; // 0 none, 1 ringing, 2 early media
		bool answered = false;
		bool remoteHeld = false;
		bool released = false;
		bool recordPending = false;
		bool resumePending = false;
		bool holdPending = false;
		bool conferenceHeld = false; // joined, and out of the mix while on hold
		bool joinPending = false;
		std::string referPending;                           // a transfer asked for before the media ran
		std::string referSent;                              // the target of the last REFER sent
		bool referRetried = false;                          // a REFER answered 491 went again once
		std::chrono::steady_clock::time_point referRetryAt; // when it goes again; referPending holds it till then
		std::string recordFile;                             // where the stack records this call
		std::string recordTarget;                           // where the running recording goes when it stops
		int referId = 0; // a call the stack placed for a transfer request: events wait for the answer
		bool hidden = false;
		std::vector<TavrelEventFields> held;
		int videoPending = 0;        // 1 start sending video, 2 stop, once the media runs
		HWND remoteWindow = nullptr; // where the peer's picture goes
		bool watchingFrames = false; // the call's video runs: its pictures are asked for
		bool framesDecoded = false;  // the first picture of the peer was decoded
		std::chrono::steady_clock::time_point nextPicture;
	};
	struct PendingRefer {
		int session = 0;
		std::string referTo;
		int placedSession = 0;
	};

	// The call states, one handler each (LinphoneBackEndCallStates.cpp).
	void OnIncomingCall(_LinphoneCall *call);
	void FailUnforwardedCall(Session &s);
	void OnOutgoingCallStarted(_LinphoneCall *call);
	void OnOutgoingProgress(Session &s);
	void OnOutgoingRinging(Session &s, bool earlyMedia);
	void OnConnected(Session &s);
	void OnStreamsRunning(Session &s);
	void OnPaused(Session &s);
	void OnPausedByRemote(Session &s);
	void OnReferred(Session &s);
	void OnCallError(Session &s);
	void OnCallEnd(Session &s);
	void OnCallReleased(Session &s);
	bool RetryAfterRequestPending(Session &s);

	bool SetUpCore();
	void TearDownCore();
	// With no microphone the stack could open, calls play a file of silence (see SoundFallback.h).
	void UseSilenceWithoutMicrophone();
	void GuardSipPort(int port); // 0: none
	void Tick();
	// How long the thread may sleep before the next tick: short while a call runs (its media events are read at
	// each iteration), otherwise until the next deadline of the layer's own, at most a second.
	std::chrono::milliseconds NextTick() const;
	void Raise(TavrelEventFields fields);
	void RaiseFor(Session &s, TavrelEventFields fields);
	Session *FindSession(int id);
	Session *FindSession(_LinphoneCall *call);
	Session &AddSession(_LinphoneCall *call, bool outgoing);
	std::string ToUri(const std::string &text) const;
	int PlaceCall(const std::string &uri, bool video);
	void ApplyAccount();
	void ApplyAudioCodecOrder(bool video);
	// The stack's own codec choice, as it stood before the first change: what stays on while none is chosen.
	void KeepStackCodecs();
	void CheckRegistrationTimeout();
	void FinishRecording(Session &s);
	bool StartConference();
	bool AddToConference(Session &s);
	// A transfer asked for while the call's media changed goes once it settled (streams running or paused).
	// Sends the REFER, noting its dialog for ReferOrder.
	bool TransferTo(Session &s, const std::string &uri);
	void SendPendingRefer(Session &s);
	void JoinIfPending(Session &s);
	static std::string NewRecordFile();
	// Presence watches (LinphoneBackEndPresence.cpp): the asked and retried ones started, failed ones found.
	void StartDueWatches();
	// False when no SUBSCRIBE went out (an address the stack refuses, a watch already running).
	bool StartWatch(const std::string &asked);
	// Tells the plan which started watches the server has answered, so the next ones may leave.
	void NoteAnsweredWatches();
	void CheckWatches();
	// The model the stack publishes for the status (and whether the user is online).
	tavrel_linphone::PresenceModelRef MakePresenceModel(const std::string &status, bool online) const;
	void StopFailedWatch(_LinphoneFriend *fr, const std::string &asked, std::chrono::steady_clock::time_point now);
	// Video (LinphoneBackEndVideo.cpp).
	void SetUpVideo();
	bool HasCamera() const;
	void UseVideo(_LinphoneCallParams *params, bool video);
	bool ApplyPendingVideo(Session &s);
	void StartVideoWatch(Session &s);
	void RefreshPictures();
	void RefreshLocalPicture(std::chrono::steady_clock::time_point now);
	void EndLocalPicture();
	void EndVideo(Session &s);
	static std::string PictureFile(const std::string &name, bool shown);
	std::string Config() const;

	Tavrel::AbstractCallbackDispatcher *m_dispatcher;
	Options m_options;
	SdkThread m_thread;
	_LinphoneCore *m_core = nullptr;
	tavrel_linphone::AccountRef m_account;
	tavrel_linphone::FriendListRef m_watched;
	std::vector<TavrelEventFields> m_queue;
	bool m_silenced = false;

	std::map<int, Session> m_sessions;
	HWND m_localWindow = nullptr; // where the local camera's picture goes while it is displayed
	bool m_localShown = false;
	std::chrono::steady_clock::time_point m_nextLocalPicture;
	std::map<int, PendingRefer> m_refers;
	std::map<int, tavrel_linphone::FriendRef> m_watchers; // subscribe id -> watcher friend
	std::set<int> m_accepted;
	struct Watched {
		tavrel_linphone::FriendRef fr; // made here for the subscription
		std::string uri;               // the URI the caller gave, without "sip:"
		std::string asked;             // the URI as the caller gave it (the plan's key)
		// Out of the stack's list while its retry waits: the stack looks friends up by a walk of its lists at
		// every answer, so a long list of refused contacts would slow every other watch down.
		bool listed = true;
		bool answered = false; // the stack reported presence since the watch (re)started
		// What the program was last told: nothing yet (it shows a contact offline until told otherwise), offline,
		// or online with the status text. A repeat of the same is not handed over again.
		int reported = 0; // 0 nothing, 1 online, 2 offline
		std::string reportedStatus;
	};
	std::map<_LinphoneFriend *, Watched> m_watchedUris;                // our subscriptions by their friend
	std::unordered_map<std::string, _LinphoneFriend *> m_watchedByUri; // and by Watched::uri
	SubscriptionPlan m_plan;
	std::chrono::steady_clock::time_point m_nextWatchCheck;
	// The status last handed to the stack (it notifies every watcher at each change): 0 none yet, 1 online, 2 offline.
	int m_publishedState = 0;
	std::string m_publishedStatus;
	std::vector<_LinphoneEvent *> m_events;
	int m_placingOwnCall = 0;
	int m_lastRefer = 0;

	struct User {
		std::string user, displayName, authName, password, localIp, domain, proxy, stun, outbound;
		int localPort = 0, proxyPort = 0, stunPort = 0, outboundPort = 0;
		bool set = false;
	} m_user;
	int m_expires = 0;
	int m_regReported = 0; // 0 nothing, 1 registered, 2 failed
	bool m_regWaiting = false;
	std::chrono::steady_clock::time_point m_regDeadline;
	std::unique_ptr<RegistrationWatch> m_regWatch = std::make_unique<RegistrationWatch>();
	bool m_mwi = false;
	tavrel_linphone::EventRef m_mwiEvent;
	std::vector<int> m_audioOrder, m_videoOrder;
	struct StackCodec {
		std::string mime;
		int rate = 0;
		bool enabled = false;
	};
	std::vector<StackCodec> m_stackAudio, m_stackVideo; // in the stack's order; empty until kept
	bool m_audioCleared = false, m_videoCleared = false;
	int m_forwardMode = -1; // -1 none, 0 always, 1 busy
	std::string m_forwardTarget;
	int m_micVolume = 128, m_speakerVolume = 128;
	bool m_speakerMuted = false;
	bool m_conference = false;             // created by the program and not destroyed
	tavrel_linphone::ConferenceRef m_conf; // the stack's conference while it lasts
	std::set<int> m_joined;                // sessions the program joined
	int m_sipPort = 0;
	int m_guardedPort = 0;
};
