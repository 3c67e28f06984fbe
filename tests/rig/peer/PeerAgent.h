// A scriptable SIP user agent on liblinphone: reads commands from a line stream and reports what happens as
// one event line each (see PeerMain.cpp for the protocol).
#pragma once

#include <linphone/core.h>

#include <functional>
#include <string>
#include <vector>

class PeerAgent {
public:
	struct Options {
		std::string name = "peer";
		int sipPort = 0;
		int rtpBase = 0;    // audio ports rtpBase..rtpBase+9, video the next ten
		std::string runDir; // databases, tones and the received audio go here
		std::string proxy = "sip:127.0.0.1:5099;transport=udp";
	};
	using Emit = std::function<void(const std::string &line)>;

	PeerAgent(Options options, Emit emit);
	~PeerAgent();
	PeerAgent(const PeerAgent &) = delete;
	PeerAgent &operator=(const PeerAgent &) = delete;

	bool start(std::string &error);
	void iterate();
	// Runs one command line; false once "quit" was read.
	bool command(const std::string &line);

private:
	enum class IncomingMode { RingOnly, Answer, Reject486 };

	static PeerAgent *self(LinphoneCore *lc);
	static void onCallState(LinphoneCore *lc, LinphoneCall *call, LinphoneCallState state, const char *message);
	static void onRegistration(LinphoneCore *lc, LinphoneAccount *account, LinphoneRegistrationState state,
	                           const char *message);
	static void onDtmf(LinphoneCore *lc, LinphoneCall *call, int dtmf);
	static void onMessage(LinphoneCore *lc, LinphoneChatRoom *room, LinphoneChatMessage *message);
	static void onPresence(LinphoneCore *lc, LinphoneFriend *fr);
	static void onSubscriptionRequest(LinphoneCore *lc, LinphoneFriend *fr, const char *url);
	static void onTransferState(LinphoneCore *lc, LinphoneCall *call, LinphoneCallState state);
	static void onNotify(LinphoneCore *lc, LinphoneEvent *event, const char *name, const LinphoneContent *body);
	static void onToneEnd(LinphonePlayer *player);
	static void onMessageState(LinphoneChatMessage *message, LinphoneChatMessageState state);

	void emit(const std::string &line) { m_emit(line); }
	LinphoneCall *currentCall() const;
	void answer(LinphoneCall *call);
	static std::string videoDirection(const LinphoneCallParams *params);
	bool useVideo(bool on, const std::string &picture, std::string &error);
	void playDigit(LinphoneCall *call, char digit);
	void doRegister(const std::string &user, const std::string &password, const std::string &display);
	void doUnregister();
	bool doCall(const std::string &uri, std::string &error);
	bool doMessage(const std::string &uri, const std::string &text, std::string &error);
	bool doSubscribe(const std::string &uri, std::string &error);
	bool doUnsubscribe(const std::string &uri, std::string &error);
	bool doPublish(const std::string &status, const std::string &note, std::string &error);
	void writeTones();

	Options m_options;
	Emit m_emit;
	LinphoneCore *m_core = nullptr;
	LinphoneAccount *m_account = nullptr;
	std::vector<LinphoneCall *> m_calls;           // referenced, newest last
	std::vector<LinphoneFriend *> m_friends;       // referenced: our subscriptions and the watchers we answered
	std::vector<LinphoneChatMessage *> m_messages; // sent, referenced
	IncomingMode m_mode = IncomingMode::RingOnly;
	bool m_demo = false;
	bool m_video = false;
	bool m_acceptSubscriptions = true;
	bool m_unregistering = false;
	int m_registrationExpires = 0; // 0: the stack's default
	std::string m_toneFile;
	LinphonePlayerCbs *m_playerCbs = nullptr;
	char m_playingDigit = 0;
};
