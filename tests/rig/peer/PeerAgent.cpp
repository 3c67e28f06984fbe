/*
 * Runs one scripted SIP peer for the test rig on a Linphone core: text commands come in through
 * command, and events go out as text lines through the Emit callback. A caller constructs the
 * agent, calls start once, then calls iterate repeatedly (callbacks fire from inside it) and
 * passes each input line to command until it returns false. The static core callbacks find the
 * agent through g_agent and translate call, registration, DTMF, message, presence, transfer and
 * NOTIFY events into lines. The agent holds its own references to calls, friends, chat messages,
 * its account and its player callbacks, and releases them in the destructor.
 */
#include "PeerAgent.h"

#include "ToneFile.h"
#include "rig/PeerText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// Constructing a second agent replaces this pointer, and destroying either agent clears it.
PeerAgent *g_agent = nullptr;        // one agent per process; the core callbacks find it here
// With a whole-number hz, 60 s hold a whole number of periods (440 Hz gives 26400), so the end of
// the file meets its start in phase.
constexpr int kSteadyToneMs = 60000; // the player loops it: one join a minute

void silentLog(const char *, BctbxLogLevel, const char *, va_list) {}

// Strips prefix only when text begins with it; a text of LinphoneCallEnd would become End. A null
// text gives an empty string.
std::string withoutPrefix(const char *text, const char *prefix)
{
	if (!text)
		return "";
	const size_t n = std::strlen(prefix);
	return std::strncmp(text, prefix, n) == 0 ? std::string(text + n) : std::string(text);
}

// The library's string is copied and then freed; a null address gives an empty string.
std::string uriOnly(const LinphoneAddress *address)
{
	if (!address)
		return "";
	char *s = linphone_address_as_string_uri_only(address);
	std::string out = s ? s : "";
	bctbx_free(s);
	return out;
}

// A missing or closed model reads as offline; an open one without an activity reads as online.
// Activity types are folded into four words, with other for anything not listed.
std::string presenceWord(const LinphonePresenceModel *model)
{
	if (!model || linphone_presence_model_get_basic_status(model) == LinphonePresenceBasicStatusClosed)
		return "offline";
	const LinphonePresenceActivity *activity = linphone_presence_model_get_activity(model);
	if (!activity)
		return "online";
	switch (linphone_presence_activity_get_type(activity)) {
	case LinphonePresenceActivityAway:
	case LinphonePresenceActivityPermanentAbsence:
	case LinphonePresenceActivityVacation:
		return "away";
	case LinphonePresenceActivityBusy:
	case LinphonePresenceActivityMeeting:
	case LinphonePresenceActivityAppointment:
		return "busy";
	case LinphonePresenceActivityOnThePhone:
		return "on-the-phone";
	default:
		return "other";
	}
}

// Takes the next space-separated word out of rest and leaves rest after the single space that
// ended it. For instance, "  call sip:a b" returns "call" and leaves "sip:a b". Any further spaces
// stay in rest, which commands pass on as free text.
std::string firstWord(std::string &rest)
{
	const size_t start = rest.find_first_not_of(' ');
	if (start == std::string::npos) {
		rest.clear();
		return "";
	}
	const size_t end = rest.find(' ', start);
	std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
	rest = end == std::string::npos ? "" : rest.substr(end + 1);
	return word;
}

} // namespace

PeerAgent::PeerAgent(Options options, Emit emit) : m_options(std::move(options)), m_emit(std::move(emit))
{
	g_agent = this;
}

// The calls, friends and messages are released while the core is still alive, and only then is the
// core stopped. The account and player callbacks are released after it.
PeerAgent::~PeerAgent()
{
	if (m_core) {
		for (LinphoneCall *call : m_calls)
			linphone_call_unref(call);
		m_calls.clear();
		for (LinphoneFriend *fr : m_friends)
			linphone_friend_unref(fr);
		m_friends.clear();
		for (LinphoneChatMessage *m : m_messages)
			linphone_chat_message_unref(m);
		m_messages.clear();
		linphone_core_stop(m_core);
		linphone_core_unref(m_core);
		m_core = nullptr;
	}
	if (m_account)
		linphone_account_unref(m_account);
	if (m_playerCbs)
		linphone_player_cbs_unref(m_playerCbs);
	g_agent = nullptr;
}

// The core argument is ignored: there is one agent per process.
PeerAgent *PeerAgent::self(LinphoneCore *) { return g_agent; }

void PeerAgent::writeTones()
{
	// A two-note chime with a pause, looped by the player for as long as the call lasts.
	m_toneFile = m_options.runDir + "/tone.wav";
	ToneFile::write(m_toneFile, {{523.25, 0, 300}, {0, 0, 80}, {659.25, 0, 300}, {0, 0, 900}});
	// The names must match the ones playDigit builds, since both go through PeerText::digitName.
	for (char digit : std::string("0123456789*#ABCD"))
		ToneFile::write(m_options.runDir + "/dtmf-" + PeerText::digitName(digit) + ".wav",
		                {ToneFile::dtmf(digit, 250), {0, 0, 50}});
}

// The order matters: the directory and tone files first, the log handler before any core exists,
// then the factory directories, config, core, callbacks and files, and only then starting the
// core. "ready" is the last step, so a driver sees it only when every step succeeded. On failure
// error says which step failed; a core already created stays in m_core for the destructor.
bool PeerAgent::start(std::string &error)
{
	const std::string &dir = m_options.runDir;
	std::error_code ec;
	std::filesystem::create_directories(dir, ec);
	if (ec) {
		error = "cannot create " + dir;
		return false;
	}
	writeTones();

	// The deprecated handler is the only way to keep the core from printing every SIP message to stdout,
	// which carries our protocol; it must be set before the first core exists.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
	linphone_core_set_log_handler(silentLog);
#pragma GCC diagnostic pop
	linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelFatal);

	LinphoneFactory *f = linphone_factory_get();
	// These directories live under runDir, so peers with different run directories keep separate
	// data.
	linphone_factory_set_data_dir(f, (dir + "/factory-data").c_str());
	linphone_factory_set_config_dir(f, (dir + "/factory-config").c_str());
	linphone_factory_set_download_dir(f, (dir + "/factory-dl").c_str());

	// rtpBase 20000 gives audio ports 20000-20009 and video ports 20010-20019. Peers on one
	// machine need bases at least 20 apart.
	const int rtp = m_options.rtpBase;
	// The stack's network watch takes a network without a route off the machine (the rig's namespaces hold only
	// the loopback) for down 5 s after the start: it then drops the registration and every watch, and answers
	// later NOTIFYs 481. The peer only ever talks to addresses on the loopback, so the network counts as there.
	std::ostringstream rc;
	rc << "[sip]\nsip_port=" << m_options.sipPort << "\nsip_tcp_port=0\nsip_tls_port=0\nbind_address=127.0.0.1\n"
	   << "use_ipv6=0\nguess_hostname=0\nauto_net_state_mon=0\n"
	   << "[rtp]\nbind_address=127.0.0.1\naudio_rtp_port=" << rtp << "-" << rtp + 9 << "\nvideo_rtp_port=" << rtp + 10
	   << "-" << rtp + 19 << "\n"
	   << "[sound]\nechocancellation=0\n"
	   << "[video]\nautomatically_initiate=0\nautomatically_accept=0\n"
	   << "[storage]\nuri=" << dir << "/linphone.db\ncall_logs_db_uri=" << dir
	   << "/call-history.db\nzrtp_secrets_db_uri=null\n";
	LinphoneConfig *cfg = linphone_factory_create_config_from_string(f, rc.str().c_str());
	m_core = linphone_factory_create_core_with_config_3(f, cfg, nullptr);
	linphone_config_unref(cfg);
	if (!m_core) {
		error = "cannot create the core";
		return false;
	}
	// The core gets the callbacks; the local reference is dropped once they are added.
	LinphoneCoreCbs *cbs = linphone_factory_create_core_cbs(f);
	linphone_core_cbs_set_call_state_changed(cbs, onCallState);
	linphone_core_cbs_set_account_registration_state_changed(cbs, onRegistration);
	linphone_core_cbs_set_dtmf_received(cbs, onDtmf);
	linphone_core_cbs_set_message_received(cbs, onMessage);
	linphone_core_cbs_set_notify_presence_received(cbs, onPresence);
	linphone_core_cbs_set_new_subscription_requested(cbs, onSubscriptionRequest);
	linphone_core_cbs_set_transfer_state_changed(cbs, onTransferState);
	linphone_core_cbs_set_notify_received(cbs, onNotify);
	linphone_core_add_callbacks(m_core, cbs);
	linphone_core_cbs_unref(cbs);

	// Kept in the member, because playDigit attaches it later to each call's player.
	m_playerCbs = linphone_factory_create_player_cbs(f);
	linphone_player_cbs_set_eof_reached(m_playerCbs, onToneEnd);
	// The core uses files instead of sound devices: it plays m_toneFile to the other side and
	// records what arrives to incoming-audio.wav.
	linphone_core_set_use_files(m_core, TRUE);
	linphone_core_set_play_file(m_core, m_toneFile.c_str());
	linphone_core_set_record_file(m_core, (dir + "/incoming-audio.wav").c_str());
	linphone_core_enable_video_capture(m_core, FALSE);
	linphone_core_enable_video_display(m_core, FALSE);
	linphone_core_enable_dns_srv(m_core, FALSE);
	const std::string contact = "sip:" + m_options.name + "@127.0.0.1:" + std::to_string(m_options.sipPort);
	linphone_core_set_primary_contact(m_core, contact.c_str());
	if (linphone_core_start(m_core) != 0) {
		error = "cannot start the core";
		return false;
	}
	linphone_core_set_network_reachable(m_core, TRUE); // with the watch off, the stack waits to be told
	emit("ready " + std::to_string(m_options.sipPort));
	return true;
}

// Every callback, and so every event line, is produced from inside this call, on the caller's
// thread.
void PeerAgent::iterate()
{
	if (m_core)
		linphone_core_iterate(m_core);
}

// m_calls is in the order the calls were first seen, so the search from the back finds the newest
// call that is not ended, released or failed.
LinphoneCall *PeerAgent::currentCall() const
{
	for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
		const LinphoneCallState s = linphone_call_get_state(*it);
		if (s != LinphoneCallStateEnd && s != LinphoneCallStateReleased && s != LinphoneCallStateError)
			return *it;
	}
	return nullptr;
}

// Missing params, or params with video disabled, read as off.
std::string PeerAgent::videoDirection(const LinphoneCallParams *params)
{
	if (!params || !linphone_call_params_video_enabled(params))
		return "off";
	switch (linphone_call_params_get_video_direction(params)) {
	case LinphoneMediaDirectionSendRecv:
		return "sendrecv";
	case LinphoneMediaDirectionSendOnly:
		return "sendonly";
	case LinphoneMediaDirectionRecvOnly:
		return "recvonly";
	default:
		return "inactive";
	}
}

// m_video only affects calls set up after this, through answer and doCall. On takes the first
// device whose name begins with StaticImage and that the core accepts; an empty picture keeps the
// stack's own image.
bool PeerAgent::useVideo(bool on, const std::string &picture, std::string &error)
{
	m_video = on;
	linphone_core_enable_video_capture(m_core, on ? TRUE : FALSE);
	linphone_core_enable_video_display(m_core, on ? TRUE : FALSE);
	if (!on)
		return true;
	// No window: decoded frames are taken and dropped; the camera is the stack's still picture.
	linphone_core_set_video_display_filter(m_core, "MSExtDisplay");
	const bctbx_list_t *devices = linphone_core_get_video_devices_list(m_core);
	bool found = false;
	for (const bctbx_list_t *d = devices; d && !found; d = bctbx_list_next(d)) {
		const std::string name = static_cast<const char *>(bctbx_list_get_data(d));
		if (name.rfind("StaticImage", 0) == 0)
			found = linphone_core_set_video_device(m_core, name.c_str()) == 0;
	}
	// Frees the list cells returned by the device query.
	bctbx_list_free(const_cast<bctbx_list_t *>(devices));
	if (!found) {
		error = "no still-picture camera";
		return false;
	}
	if (!picture.empty() && linphone_core_set_static_picture(m_core, picture.c_str()) != 0) {
		error = "bad picture";
		return false;
	}
	return true;
}

// The call's own params are kept, except that video follows m_video.
void PeerAgent::answer(LinphoneCall *call)
{
	LinphoneCallParams *p = linphone_core_create_call_params(m_core, call);
	linphone_call_params_enable_video(p, m_video ? TRUE : FALSE);
	linphone_call_accept_with_params(call, p);
	linphone_call_params_unref(p);
}

// Closing first stops whatever the player was playing, so a second key cuts the first one's tone
// short. "tone" is emitted, and the digit remembered for onToneEnd, only when both open and start
// succeed.
void PeerAgent::playDigit(LinphoneCall *call, char digit)
{
	LinphonePlayer *player = linphone_call_get_player(call);
	if (!player)
		return;
	linphone_player_close(player);
	// The call keeps one player; its user data marks that our callbacks are on it already.
	if (linphone_player_get_user_data(player) != this) {
		linphone_player_add_callbacks(player, m_playerCbs);
		linphone_player_set_user_data(player, this);
	}
	const std::string file = m_options.runDir + "/dtmf-" + PeerText::digitName(digit) + ".wav";
	if (linphone_player_open(player, file.c_str()) == 0 && linphone_player_start(player) == 0) {
		m_playingDigit = digit;
		emit(std::string("tone ") + digit);
	}
}

// The end of file is reported for the digit last started, once: with no digit pending nothing is
// emitted.
void PeerAgent::onToneEnd(LinphonePlayer *)
{
	if (g_agent && g_agent->m_playingDigit) {
		g_agent->emit(std::string("tone-done ") + g_agent->m_playingDigit);
		g_agent->m_playingDigit = 0;
	}
}

// Each call gets one reference of ours on its first callback and loses it on Released. Lines go
// out in the order incoming or referred, then call-state, then codecs, and only then does the
// agent answer or decline.
void PeerAgent::onCallState(LinphoneCore *lc, LinphoneCall *call, LinphoneCallState state, const char *)
{
	PeerAgent *a = self(lc);
	if (!a)
		return;
	// A call first seen in its Released state is not added, since no later callback would remove
	// it.
	if (std::find(a->m_calls.begin(), a->m_calls.end(), call) == a->m_calls.end() && state != LinphoneCallStateReleased)
		a->m_calls.push_back(linphone_call_ref(call));

	if (state == LinphoneCallStateIncomingReceived) {
		const LinphoneAddress *from = linphone_call_get_remote_address(call);
		const char *display = from ? linphone_address_get_display_name(from) : nullptr;
		a->emit("incoming " + uriOnly(from) + " " + PeerText::escape(display ? display : ""));
	}
	if (state == LinphoneCallStateReferred) {
		const char *to = linphone_call_get_refer_to(call);
		a->emit(std::string("referred ") + (to ? to : ""));
	}
	// For End or Error a nonzero protocol code is appended, such as 486 after a busy decline.
	std::string line = "call-state " + withoutPrefix(linphone_call_state_to_string(state), "LinphoneCall");
	if (state == LinphoneCallStateError || state == LinphoneCallStateEnd) {
		// Copied at once: the error info is refilled by the next query on this call.
		const LinphoneErrorInfo *ei = linphone_call_get_error_info(call);
		const int code = ei ? linphone_error_info_get_protocol_code(ei) : 0;
		if (code)
			line += " " + std::to_string(code);
	}
	a->emit(line);
	// The audio line carries MIME type and clock rate, for instance "audio-codec PCMU 8000"; the
	// video lines only appear while video is on.
	if (state == LinphoneCallStateStreamsRunning) {
		const LinphoneCallParams *current = linphone_call_get_current_params(call);
		const LinphonePayloadType *pt = current ? linphone_call_params_get_used_audio_payload_type(current) : nullptr;
		if (pt)
			a->emit(std::string("audio-codec ") + linphone_payload_type_get_mime_type(pt) + " " +
			        std::to_string(linphone_payload_type_get_clock_rate(pt)));
		if (a->m_video) {
			a->emit("video-direction " + videoDirection(current));
			if (const LinphonePayloadType *video =
			        current ? linphone_call_params_get_used_video_payload_type(current) : nullptr)
				a->emit(std::string("video-codec ") + linphone_payload_type_get_mime_type(video));
		}
	}

	// Demo mode answers whatever the incoming mode is. Reject486 declines as busy, and RingOnly
	// leaves the call ringing until an answer command.
	if (state == LinphoneCallStateIncomingReceived) {
		if (a->m_demo || a->m_mode == IncomingMode::Answer)
			a->answer(call);
		else if (a->m_mode == IncomingMode::Reject486)
			linphone_call_decline(call, LinphoneReasonBusy);
	}
	if (state == LinphoneCallStateReleased) {
		auto it = std::find(a->m_calls.begin(), a->m_calls.end(), call);
		if (it != a->m_calls.end()) {
			linphone_call_unref(*it);
			a->m_calls.erase(it);
		}
	}
}

// Events for any account other than the one doRegister created are ignored. A failure reports code
// 0 when there is no error info, and prefers the error info's phrase to the callback's message.
void PeerAgent::onRegistration(LinphoneCore *lc, LinphoneAccount *account, LinphoneRegistrationState state,
                               const char *message)
{
	PeerAgent *a = self(lc);
	if (!a || account != a->m_account)
		return;
	const LinphoneAccountParams *params = linphone_account_get_params(account);
	const LinphoneAddress *identity = linphone_account_params_get_identity_address(params);
	const char *user = identity ? linphone_address_get_username(identity) : nullptr;
	switch (state) {
	case LinphoneRegistrationOk:
		a->emit(std::string("registered ") + (user ? user : ""));
		break;
	case LinphoneRegistrationFailed: {
		const LinphoneErrorInfo *ei = linphone_account_get_error_info(account);
		const int code = ei ? linphone_error_info_get_protocol_code(ei) : 0;
		const char *phrase = ei ? linphone_error_info_get_phrase(ei) : nullptr;
		a->emit("registration-failed " + std::to_string(code) + " " +
		        PeerText::escape(phrase ? phrase : (message ? message : "")));
		break;
	}
	case LinphoneRegistrationCleared:
		a->emit("unregistered");
		break;
	default:
		break;
	}
}

void PeerAgent::onDtmf(LinphoneCore *lc, LinphoneCall *call, int dtmf)
{
	PeerAgent *a = self(lc);
	if (!a)
		return;
	// The library passes the key as an int character code.
	a->emit(std::string("dtmf ") + char(dtmf));
	if (a->m_demo)
		a->playDigit(call, char(dtmf));
}

void PeerAgent::onMessage(LinphoneCore *lc, LinphoneChatRoom *, LinphoneChatMessage *message)
{
	PeerAgent *a = self(lc);
	if (!a)
		return;
	const char *text = linphone_chat_message_get_utf8_text(message);
	a->emit("message " + uriOnly(linphone_chat_message_get_from_address(message)) + " " +
	        PeerText::escape(text ? text : ""));
}

// Attached to each sent message in doMessage; the callback gets no core, so it reaches the agent
// through g_agent.
void PeerAgent::onMessageState(LinphoneChatMessage *, LinphoneChatMessageState state)
{
	if (g_agent)
		g_agent->emit("message-state " +
		              withoutPrefix(linphone_chat_message_state_to_string(state), "LinphoneChatMessageState"));
}

void PeerAgent::onPresence(LinphoneCore *lc, LinphoneFriend *fr)
{
	PeerAgent *a = self(lc);
	if (!a)
		return;
	const LinphonePresenceModel *model = linphone_friend_get_presence_model(fr);
	std::string note;
	if (model) {
		// The note is the model's note for no particular language; with none the line ends in an
		// empty escaped note.
		LinphonePresenceNote *n = linphone_presence_model_get_note(model, nullptr);
		if (n) {
			const char *content = linphone_presence_note_get_content(n);
			note = content ? content : "";
		}
	}
	a->emit("presence " + uriOnly(linphone_friend_get_address(fr)) + " " + presenceWord(model) + " " +
	        PeerText::escape(note));
}

// The watcher's friend is kept in m_friends with its subscriptions off, so doUnsubscribe, which
// needs them on, never picks it. Accepting adds it to the default friend list; refusing rejects
// the subscriber and commits the change with edit and done.
void PeerAgent::onSubscriptionRequest(LinphoneCore *lc, LinphoneFriend *fr, const char *url)
{
	PeerAgent *a = self(lc);
	if (!a)
		return;
	const LinphoneAddress *address = linphone_friend_get_address(fr);
	a->emit("subscription-request " + (address ? uriOnly(address) : std::string(url ? url : "")));
	a->m_friends.push_back(linphone_friend_ref(fr));
	// Answering a watcher must not make us subscribe back to it.
	linphone_friend_enable_subscribes(fr, FALSE);
	if (a->m_acceptSubscriptions) {
		linphone_friend_list_add_friend(linphone_core_get_default_friend_list(lc), fr);
	} else {
		linphone_core_reject_subscriber(lc, fr);
		linphone_friend_edit(fr);
		linphone_friend_done(fr);
	}
}

void PeerAgent::onTransferState(LinphoneCore *lc, LinphoneCall *, LinphoneCallState state)
{
	if (PeerAgent *a = self(lc))
		a->emit("transfer-state " + withoutPrefix(linphone_call_state_to_string(state), "LinphoneCall"));
}

void PeerAgent::onNotify(LinphoneCore *lc, LinphoneEvent *, const char *name, const LinphoneContent *body)
{
	PeerAgent *a = self(lc);
	if (!a)
		return;
	const char *text = body ? linphone_content_get_utf8_text(body) : nullptr;
	a->emit(std::string("notify ") + (name ? name : "") + " " + PeerText::escape(text ? text : ""));
}

// Any earlier account and all stored credentials are cleared first, so the core holds one account
// and one password. The expiry is set only after a registration-expires command. The outcome
// arrives later through onRegistration.
void PeerAgent::doRegister(const std::string &user, const std::string &password, const std::string &display)
{
	LinphoneFactory *f = linphone_factory_get();
	if (m_account) {
		linphone_core_clear_accounts(m_core);
		linphone_account_unref(m_account);
		m_account = nullptr;
	}
	linphone_core_clear_all_auth_info(m_core);
	LinphoneAccountParams *ap = linphone_core_create_account_params(m_core);
	LinphoneAddress *identity = linphone_factory_create_address(f, ("sip:" + user + "@127.0.0.1").c_str());
	if (!display.empty())
		linphone_address_set_display_name(identity, display.c_str());
	linphone_account_params_set_identity_address(ap, identity);
	linphone_address_unref(identity);
	linphone_account_params_set_server_addr(ap, m_options.proxy.c_str());
	linphone_account_params_set_outbound_proxy_enabled(ap, TRUE);
	linphone_account_params_set_register_enabled(ap, TRUE);
	linphone_account_params_set_publish_enabled(ap, FALSE);
	if (m_registrationExpires > 0)
		linphone_account_params_set_expires(ap, m_registrationExpires);
	m_account = linphone_core_create_account(m_core, ap);
	linphone_account_params_unref(ap);
	LinphoneAuthInfo *ai =
	    linphone_factory_create_auth_info(f, user.c_str(), nullptr, password.c_str(), nullptr, nullptr, "127.0.0.1");
	linphone_core_add_auth_info(m_core, ai);
	linphone_auth_info_unref(ai);
	linphone_core_add_account(m_core, m_account);
	linphone_core_set_default_account(m_core, m_account);
}

// The account is kept with registration turned off; onRegistration reports "unregistered" when the
// server confirms.
void PeerAgent::doUnregister()
{
	if (!m_account)
		return;
	LinphoneAccountParams *np = linphone_account_params_clone(linphone_account_get_params(m_account));
	linphone_account_params_set_register_enabled(np, FALSE);
	linphone_account_set_params(m_account, np);
	linphone_account_params_unref(np);
}

// Success means the INVITE was started, not answered; the call reaches m_calls through
// onCallState.
bool PeerAgent::doCall(const std::string &uri, std::string &error)
{
	LinphoneAddress *to = linphone_factory_create_address(linphone_factory_get(), uri.c_str());
	if (!to) {
		error = "bad uri";
		return false;
	}
	LinphoneCallParams *p = linphone_core_create_call_params(m_core, nullptr);
	linphone_call_params_enable_video(p, m_video ? TRUE : FALSE);
	LinphoneCall *call = linphone_core_invite_address_with_params(m_core, to, p);
	linphone_call_params_unref(p);
	linphone_address_unref(to);
	if (!call) {
		error = "invite failed";
		return false;
	}
	return true;
}

bool PeerAgent::doMessage(const std::string &uri, const std::string &text, std::string &error)
{
	LinphoneAddress *peer = linphone_factory_create_address(linphone_factory_get(), uri.c_str());
	if (!peer) {
		error = "bad uri";
		return false;
	}
	LinphoneChatRoomParams *prm = linphone_core_create_default_chat_room_params(m_core);
	linphone_chat_room_params_set_backend(prm, LinphoneChatRoomBackendBasic);
	linphone_chat_room_params_enable_group(prm, FALSE);
	linphone_chat_room_params_enable_encryption(prm, FALSE);
	bctbx_list_t *parts = bctbx_list_append(nullptr, peer);
	// A basic, one-to-one, unencrypted room; it is borrowed, so it is not released here.
	LinphoneChatRoom *room = linphone_core_create_chat_room_6(m_core, prm, nullptr, parts); // borrowed
	bctbx_list_free(parts);
	linphone_chat_room_params_unref(prm);
	linphone_address_unref(peer);
	if (!room) {
		error = "no chat room";
		return false;
	}
	LinphoneChatMessage *m = linphone_chat_room_create_message_from_utf8(room, text.c_str());
	LinphoneChatMessageCbs *cbs = linphone_factory_create_chat_message_cbs(linphone_factory_get());
	linphone_chat_message_cbs_set_msg_state_changed(cbs, onMessageState);
	linphone_chat_message_add_callbacks(m, cbs);
	linphone_chat_message_cbs_unref(cbs);
	linphone_chat_message_send(m);
	// Held until the destructor, so the message-state lines keep coming for as long as the agent
	// lives.
	m_messages.push_back(m); // kept: its state callbacks go with the object
	return true;
}

// Our reference from creation goes into m_friends. Subscribing twice to one URI adds two entries.
bool PeerAgent::doSubscribe(const std::string &uri, std::string &error)
{
	LinphoneFriend *fr = linphone_core_create_friend_with_address(m_core, uri.c_str());
	if (!fr) {
		error = "bad uri";
		return false;
	}
	linphone_friend_enable_subscribes(fr, TRUE);
	linphone_friend_list_add_friend(linphone_core_get_default_friend_list(m_core), fr);
	m_friends.push_back(fr);
	return true;
}

bool PeerAgent::doUnsubscribe(const std::string &uri, std::string &error)
{
	for (auto it = m_friends.begin(); it != m_friends.end(); ++it) {
		// The URI must be written exactly as uriOnly renders the friend's address; the first
		// subscribed match is removed.
		if (uriOnly(linphone_friend_get_address(*it)) != uri || !linphone_friend_subscribes_enabled(*it))
			continue;
		// edit/done sends the un-SUBSCRIBE; removing the friend alone would leave the dialog up.
		linphone_friend_edit(*it);
		linphone_friend_enable_subscribes(*it, FALSE);
		linphone_friend_done(*it);
		linphone_friend_list_remove_friend(linphone_core_get_default_friend_list(m_core), *it);
		linphone_friend_unref(*it);
		m_friends.erase(it);
		return true;
	}
	error = "not subscribed";
	return false;
}

// online and offline set the basic status; busy, away and on-the-phone set an activity. Either
// kind carries the note in English when there is one. An unknown status publishes nothing.
bool PeerAgent::doPublish(const std::string &status, const std::string &note, std::string &error)
{
	LinphonePresenceModel *model = nullptr;
	const char *noteText = note.empty() ? nullptr : note.c_str();
	if (status == "online" || status == "offline") {
		model = linphone_core_create_presence_model(m_core);
		linphone_presence_model_set_basic_status(model, status == "online" ? LinphonePresenceBasicStatusOpen
		                                                                   : LinphonePresenceBasicStatusClosed);
		if (noteText)
			linphone_presence_model_add_note(model, noteText, "en");
	} else {
		LinphonePresenceActivityType type;
		if (status == "busy")
			type = LinphonePresenceActivityBusy;
		else if (status == "away")
			type = LinphonePresenceActivityAway;
		else if (status == "on-the-phone")
			type = LinphonePresenceActivityOnThePhone;
		else {
			error = "unknown status";
			return false;
		}
		model = linphone_core_create_presence_model_with_activity_and_note(m_core, type, nullptr, noteText, "en");
	}
	linphone_core_set_presence_model(m_core, model);
	linphone_presence_model_unref(model);
	return true;
}

// Returns false only for quit. ping answers with pong alone, and an empty line is ignored. Every
// other verb ends in exactly one "ok verb" or "error verb reason" line, with "failed" when no
// reason was set.
bool PeerAgent::command(const std::string &line)
{
	std::string rest = line;
	const std::string verb = firstWord(rest);
	if (verb.empty())
		return true;
	std::string error;
	bool ok = true;
	// Taken once, before the verb is looked at: the call-related verbs act on the newest live
	// call.
	LinphoneCall *call = currentCall();
	auto needCall = [&]() {
		if (!call)
			error = "no call";
		return call != nullptr;
	};

	if (verb == "quit") {
		emit("ok quit");
		return false;
	} else if (verb == "ping") {
		emit("pong");
		return true;
	} else if (verb == "register") {
		const std::string user = firstWord(rest);
		const std::string password = firstWord(rest);
		if (user.empty() || password.empty()) {
			error = "usage: register user password [display name]";
			ok = false;
		} else {
			m_unregistering = false;
			doRegister(user, password, PeerText::unescape(rest));
		}
	} else if (verb == "registration-expires") {
		// A missing or non-numeric value gives 0 and the usage error; a good value applies at the
		// next register.
		const int seconds = std::atoi(firstWord(rest).c_str());
		ok = seconds > 0;
		if (ok)
			m_registrationExpires = seconds;
		else
			error = "usage: registration-expires seconds";
	} else if (verb == "unregister") {
		doUnregister();
	} else if (verb == "autoanswer") {
		const std::string arg = firstWord(rest);
		if (arg == "on" || arg == "off")
			m_mode = arg == "on" ? IncomingMode::Answer : IncomingMode::RingOnly;
		else {
			error = "usage: autoanswer on|off";
			ok = false;
		}
	} else if (verb == "ring-only") {
		m_mode = IncomingMode::RingOnly;
	} else if (verb == "reject486") {
		m_mode = IncomingMode::Reject486;
	} else if (verb == "demo") {
		const std::string arg = firstWord(rest);
		if (arg == "on" || arg == "off")
			m_demo = arg == "on";
		else {
			error = "usage: demo on|off";
			ok = false;
		}
	} else if (verb == "call") {
		ok = doCall(firstWord(rest), error);
	} else if (verb == "answer") {
		// Only the newest live call is answered, and only while it is still ringing in.
		ok = needCall() && linphone_call_get_state(call) == LinphoneCallStateIncomingReceived;
		if (ok)
			answer(call);
		else if (error.empty())
			error = "no incoming call";
	} else if (verb == "hangup") {
		ok = needCall() && linphone_call_terminate(call) == 0;
	} else if (verb == "hold") {
		ok = needCall() && linphone_call_pause(call) == 0;
	} else if (verb == "resume") {
		// The call to resume is the newest paused one, not necessarily the newest call.
		LinphoneCall *paused = nullptr;
		// m_calls runs oldest to newest, so the last paused call seen is the newest one.
		for (LinphoneCall *c : m_calls)
			if (linphone_call_get_state(c) == LinphoneCallStatePaused)
				paused = c;
		ok = paused && linphone_call_resume(paused) == 0;
		if (!paused)
			error = "no paused call";
	} else if (verb == "transfer") {
		LinphoneAddress *to = linphone_factory_create_address(linphone_factory_get(), firstWord(rest).c_str());
		// The address is parsed before the call check, so it is freed whether or not the transfer
		// runs.
		ok = needCall() && to && linphone_call_transfer_to(call, to) == 0;
		if (to)
			linphone_address_unref(to);
	} else if (verb == "steady-tone") {
		// One tone for whole seconds (a whole number of periods), so the player's loop joins without a step.
		const int hz = std::atoi(firstWord(rest).c_str());
		m_toneFile = m_options.runDir + "/steady-" + std::to_string(hz) + ".wav";
		// The accepted range is 1 to 3999 Hz.
		ok = hz > 0 && hz < 4000 && ToneFile::write(m_toneFile, {{double(hz), 0, kSteadyToneMs}});
		if (ok)
			linphone_core_set_play_file(m_core, m_toneFile.c_str());
		else
			error = "usage: steady-tone hz (1-3999)";
	} else if (verb == "symmetric-rtp") {
		// Off: RTP goes only to the address and port the other side's SDP names, as many user agents send it.
		const std::string arg = firstWord(rest);
		if (arg == "on" || arg == "off")
			linphone_config_set_int(linphone_core_get_config(m_core), "rtp", "symmetric", arg == "on");
		else {
			error = "usage: symmetric-rtp on|off";
			ok = false;
		}
	} else if (verb == "rtp-stats") {
		// How much voice arrived: a side that sends no RTP shows here, whatever the call's state says.
		ok = needCall();
		if (ok) {
			LinphoneCallStats *stats = linphone_call_get_audio_stats(call);
			const rtp_stats_t *rtp = stats ? linphone_call_stats_get_rtp_stats(stats) : nullptr;
			// Counts RTP packets received on the call's audio stream; with no stats 0 is reported.
			emit("rtp-stats received " + std::to_string(rtp ? rtp->packet_recv : 0));
			if (stats)
				linphone_call_stats_unref(stats);
		}
	} else if (verb == "video") {
		const std::string arg = firstWord(rest);
		// The optional second word is the picture file for the still-picture camera.
		if (arg == "on" || arg == "off")
			ok = useVideo(arg == "on", firstWord(rest), error);
		else {
			error = "usage: video on [picture]|off";
			ok = false;
		}
	} else if (verb == "video-stats") {
		ok = needCall();
		if (ok) {
			LinphoneCallStats *stats = linphone_call_get_video_stats(call);
			const rtp_stats_t *rtp = stats ? linphone_call_stats_get_rtp_stats(stats) : nullptr;
			emit("video-stats " + videoDirection(linphone_call_get_current_params(call)) + " received " +
			     std::to_string(rtp ? rtp->packet_recv : 0));
			if (stats)
				linphone_call_stats_unref(stats);
		}
	} else if (verb == "video-snapshot") {
		ok = needCall() && linphone_call_take_video_snapshot(call, firstWord(rest).c_str()) == 0;
	} else if (verb == "dtmf") {
		const std::string digits = firstWord(rest);
		// The whole word is sent as one string of DTMF keys.
		ok = needCall() && !digits.empty() && linphone_call_send_dtmfs(call, digits.c_str()) == 0;
	} else if (verb == "message") {
		const std::string uri = firstWord(rest);
		// Everything after the URI, unescaped, is the message text.
		ok = doMessage(uri, PeerText::unescape(rest), error);
	} else if (verb == "subscribe") {
		ok = doSubscribe(firstWord(rest), error);
	} else if (verb == "unsubscribe") {
		ok = doUnsubscribe(firstWord(rest), error);
	} else if (verb == "accept-subscriptions") {
		const std::string arg = firstWord(rest);
		if (arg == "on" || arg == "off")
			m_acceptSubscriptions = arg == "on";
		else {
			error = "usage: accept-subscriptions on|off";
			ok = false;
		}
	} else if (verb == "publish") {
		const std::string status = firstWord(rest);
		// Everything after the status, unescaped, is the note.
		ok = doPublish(status, PeerText::unescape(rest), error);
	} else {
		error = "unknown command";
		ok = false;
	}
	if (ok)
		emit("ok " + verb);
	else
		emit("error " + verb + " " + (error.empty() ? std::string("failed") : error));
	return true;
}
