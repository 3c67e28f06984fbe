#include "LinphoneBackEnd.h"

#include "ExitDrain.h"
#include "LocalAddress.h"
#include "PulseLocking.h"
#include "RegistrationWatch.h"
#include "SdkLogFile.h"
#include "SipReceiveFilter.h"
#include "SoundFallback.h"

#include <linphone/core.h>
#include <linphone/core_utils.h>
#include <linphone/logging.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

LinphoneBackEnd *backEnd(LinphoneCore *core)
{
	return static_cast<LinphoneBackEnd *>(linphone_core_get_user_data(core));
}

std::string text(const char *s) { return s ? s : ""; }

// "sip:bob@127.0.0.1:5071" -> "bob@127.0.0.1:5071": the form the program's addresses take after "sip:".
std::string withoutScheme(const std::string &uri)
{
	if (uri.rfind("sip:", 0) == 0)
		return uri.substr(4);
	if (uri.rfind("sips:", 0) == 0)
		return uri.substr(5);
	return uri;
}

std::string addressText(const LinphoneAddress *address)
{
	if (!address)
		return "";
	char *s = linphone_address_as_string_uri_only(address);
	std::string out = withoutScheme(text(s));
	bctbx_free(s);
	return out;
}

std::string displayName(const LinphoneAddress *address)
{
	return address ? text(linphone_address_get_display_name(address)) : "";
}

void callStateChanged(LinphoneCore *core, LinphoneCall *call, LinphoneCallState state, const char *)
{
	backEnd(core)->OnCallState(call, int(state));
}

void registrationChanged(LinphoneCore *core, LinphoneAccount *account, LinphoneRegistrationState state, const char *)
{
	backEnd(core)->OnRegistration(account, int(state));
}

void transferStateChanged(LinphoneCore *core, LinphoneCall *call, LinphoneCallState state)
{
	backEnd(core)->OnTransferState(call, int(state));
}

void messageReceived(LinphoneCore *core, LinphoneChatRoom *, LinphoneChatMessage *message)
{
	const char *body = linphone_chat_message_get_utf8_text(message);
	if (!body)
		return; // not a text message (file transfer, notification)
	const LinphoneAddress *from = linphone_chat_message_get_from_address(message);
	backEnd(core)->OnMessage(addressText(from), displayName(from), body);
}

void subscriptionRequested(LinphoneCore *core, LinphoneFriend *fr, const char *url)
{
	backEnd(core)->OnSubscriptionRequest(fr, url);
}

void presenceReceived(LinphoneCore *core, LinphoneFriend *fr) { backEnd(core)->OnPresence(fr); }

void conferenceStateChanged(LinphoneCore *core, LinphoneConference *conference, LinphoneConferenceState state)
{
	backEnd(core)->OnConferenceState(conference, int(state));
}

void notifyReceived(LinphoneCore *core, LinphoneEvent *event, const char *name, const LinphoneContent *body)
{
	std::string content;
	if (body && linphone_content_get_buffer(body))
		content.assign(reinterpret_cast<const char *>(linphone_content_get_buffer(body)),
			linphone_content_get_size(body));
	backEnd(core)->OnNotify(event, name, content);
}

void subscribeReceived(LinphoneCore *core, LinphoneEvent *event, const char *name, const LinphoneContent *)
{
	backEnd(core)->OnSubscribeReceived(event, name);
}

void noLog(const char *, BctbxLogLevel, const char *, va_list) {}

// A line of the SDK layer's own in the stack's log.
void logLine(BctbxLogLevel level, const std::string &line) { bctbx_log("tavrel", level, "%s", line.c_str()); }

// The stack logs to the console until a handler is installed before the first core.
void quietConsoleOnce()
{
	static std::once_flag once;
	std::call_once(once, [] {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
		linphone_core_set_log_handler(noLog);
#pragma GCC diagnostic pop
	});
}

std::atomic<int> g_nextSession{1};
std::atomic<int> g_nextRefer{1};
std::atomic<int> g_nextSubscribe{1};

// Dynamic payload types by their usual numbers; static ones carry their number.
struct CodecName {
	int payload;
	const char *mime;
	int rate;
};
const CodecName kCodecs[] = {
	{0, "PCMU", 8000}, {3, "GSM", 8000}, {8, "PCMA", 8000}, {9, "G722", 8000}, {18, "G729", 8000},
	{97, "iLBC", 8000}, {98, "AMR", 8000}, {99, "AMR-WB", 16000}, {100, "speex", 8000},
	{102, "speex", 16000}, {121, "G7221", 16000}, {34, "H263", 90000}, {115, "H263-1998", 90000},
	{125, "H264", 90000}, {96, "VP8", 90000},
};

std::string dataFolder()
{
	const char *xdg = std::getenv("XDG_DATA_HOME");
	std::string base = xdg && *xdg ? xdg : text(std::getenv("HOME")) + "/.local/share";
	return base + "/Orvane/tavrel";
}

// A re-INVITE is under way: the stack refuses to pause or to take the call into a conference meanwhile.
bool isChanging(LinphoneCallState state)
{
	return state == LinphoneCallStatePausing || state == LinphoneCallStateResuming ||
		state == LinphoneCallStateUpdating || state == LinphoneCallStateUpdatedByRemote;
}

const char *kStatusWords[] = {"Available", "Busy", "Away", "Be right back", "In call"};

} // namespace

LinphoneBackEnd::LinphoneBackEnd(Tavrel::AbstractCallbackDispatcher *dispatcher, const Options &options)
	: m_dispatcher(dispatcher), m_options(options)
{
}

LinphoneBackEnd::~LinphoneBackEnd() { Stop(); }

bool LinphoneBackEnd::Start()
{
	return m_thread.Start([this] { return SetUpCore(); }, [this] { Tick(); }, [this] { TearDownCore(); }, 10);
}

void LinphoneBackEnd::Stop()
{
	m_thread.Run([this] {
		m_silenced = true;
		for (auto &[id, s] : m_sessions)
			if (!s.released && s.call) {
				s.localEnd = true;
				linphone_call_terminate(s.call);
			}
		// Whatever came before (a call, a refresh in flight), the contact leaves the registrar.
		if (m_account)
			Unregister();
		ExitDrain::Run(m_core, m_account);
	});
	m_thread.Stop();
}

void LinphoneBackEnd::Silence()
{
	m_thread.Run([this] { m_silenced = true; });
}

int LinphoneBackEnd::Run(int fallback, const std::function<int()> &task)
{
	int result = fallback;
	if (!m_thread.Run([&] { result = task(); }))
		return fallback;
	return result;
}

std::string LinphoneBackEnd::Config() const
{
	const std::string folder = dataFolder();
	const bool tcp = m_options.transport == TAVREL_TRANSPORT_TCP;
	const bool tls = m_options.transport == TAVREL_TRANSPORT_TLS;
	std::string rc;
	rc += "[sip]\n";
	rc += std::string("sip_port=") + (tcp || tls ? "0" : "-1") + "\n";
	rc += std::string("sip_tcp_port=") + (tcp ? "-1" : "0") + "\n";
	rc += std::string("sip_tls_port=") + (tls ? "-1" : "0") + "\n";
	rc += "use_ipv6=0\nguess_hostname=0\nuse_rfc2833_for_dtmf=1\nuse_info_for_dtmf=0\n";
	rc += "[net]\ndns_srv_enabled=0\n";
	rc += "[rtp]\naudio_rtp_port=17000-17999\nvideo_rtp_port=27000-27999\n";
	rc += "[video]\ncapture=0\ndisplay=0\nautomatically_initiate=0\nautomatically_accept=0\n";
	rc += "[sound]\necho_cancellation=0\n";
	rc += "[misc]\nstore_friends=0\n";
	rc += "[storage]\nuri=" + folder + "/linphone.db\ncall_logs_db_uri=null\nzrtp_secrets_db_uri=null\n";
	return rc;
}

bool LinphoneBackEnd::SetUpCore()
{
	quietConsoleOnce();
	LinphoneLoggingService *log = linphone_logging_service_get();
	static const LinphoneLogLevel levels[] = {LinphoneLogLevelFatal, LinphoneLogLevelError, LinphoneLogLevelWarning,
		LinphoneLogLevelMessage};
	linphone_logging_service_set_log_level(log, levels[std::clamp(m_options.logLevel, 0, 3)]);
	SdkLogFile::Attach(m_options.logPath);

	std::error_code ec;
	std::filesystem::create_directories(dataFolder(), ec);
	LinphoneFactory *factory = linphone_factory_get();
	LinphoneConfig *config = linphone_factory_create_config_from_string(factory, Config().c_str());
	RegistrationWatch::KeepNetworkReachable(config);
	m_core = linphone_factory_create_core_with_config_3(factory, config, nullptr);
	linphone_config_unref(config);
	if (!m_core)
		return false;
	linphone_core_set_user_data(m_core, this);
	LinphoneCoreCbs *cbs = linphone_factory_create_core_cbs(factory);
	linphone_core_cbs_set_call_state_changed(cbs, callStateChanged);
	linphone_core_cbs_set_account_registration_state_changed(cbs, registrationChanged);
	linphone_core_cbs_set_transfer_state_changed(cbs, transferStateChanged);
	linphone_core_cbs_set_message_received(cbs, messageReceived);
	linphone_core_cbs_set_new_subscription_requested(cbs, subscriptionRequested);
	linphone_core_cbs_set_notify_presence_received(cbs, presenceReceived);
	linphone_core_cbs_set_notify_received(cbs, notifyReceived);
	linphone_core_cbs_set_subscribe_received(cbs, subscribeReceived);
	linphone_core_cbs_set_conference_state_changed(cbs, conferenceStateChanged);
	linphone_core_add_callbacks(m_core, cbs);
	linphone_core_cbs_unref(cbs);
	// The program's own name in every request, in place of the stack's.
	linphone_core_set_user_agent(m_core, m_options.userAgent.c_str(), nullptr);
	// Plain MESSAGEs only: no delivery or display notifications, which plain peers refuse.
	linphone_im_notif_policy_clear(linphone_core_get_im_notif_policy(m_core));
	linphone_core_enable_video_capture(m_core, FALSE);
	linphone_core_enable_video_display(m_core, FALSE);
	linphone_core_set_max_calls(m_core, std::max(1, m_options.maxLines));
	if (linphone_core_start(m_core) != 0) {
		linphone_core_unref(m_core);
		m_core = nullptr;
		return false;
	}
	UseSilenceWithoutMicrophone();
	RegistrationWatch::NetworkIsThere(m_core);
	m_watched = linphone_core_create_friend_list(m_core);
	linphone_friend_list_set_display_name(m_watched, "watched");
	linphone_core_add_friend_list(m_core, m_watched);
	return true;
}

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
	bctbx_list_free(list);
	if (!PulseLocking::Active())
		logLine(BCTBX_LOG_WARNING, "the sound server's streams are not guarded: this build does not export them");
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

void LinphoneBackEnd::TearDownCore()
{
	GuardSipPort(0);
	m_queue.clear();
	if (!m_core)
		return;
	if (m_conf) {
		linphone_conference_unref(m_conf);
		m_conf = nullptr;
	}
	for (auto &[id, s] : m_sessions)
		if (s.call) {
			linphone_call_unref(s.call);
			s.call = nullptr;
		}
	m_sessions.clear();
	for (auto &[id, fr] : m_watchers)
		linphone_friend_unref(fr);
	m_watchers.clear();
	for (auto &[fr, uri] : m_watchedUris) {
		linphone_friend_edit(fr);
		linphone_friend_enable_subscribes(fr, FALSE);
		linphone_friend_done(fr);
		linphone_friend_unref(fr);
	}
	m_watchedUris.clear();
	if (m_mwiEvent) {
		linphone_event_terminate(m_mwiEvent);
		linphone_event_unref(m_mwiEvent);
		m_mwiEvent = nullptr;
	}
	if (m_watched) {
		linphone_friend_list_unref(m_watched);
		m_watched = nullptr;
	}
	linphone_core_stop(m_core);
	if (m_account) {
		linphone_account_unref(m_account);
		m_account = nullptr;
	}
	linphone_core_set_user_data(m_core, nullptr);
	linphone_core_unref(m_core);
	m_core = nullptr;
}

void LinphoneBackEnd::GuardSipPort(int port)
{
	if (m_guardedPort)
		SipReceiveFilter::Unwatch(m_guardedPort);
	m_guardedPort = port;
	if (port)
		SipReceiveFilter::Watch(port);
}

void LinphoneBackEnd::Tick()
{
	if (!m_core)
		return;
	linphone_core_iterate(m_core);
	CheckRegistrationTimeout();
	// Hand events over after the stack returned, so a dispatcher may call the SDK again.
	while (!m_queue.empty()) {
		std::vector<TavrelEventFields> events;
		events.swap(m_queue);
		for (auto &fields : events)
			if (!m_silenced && m_dispatcher)
				m_dispatcher->OnEvent(SdkEvent::Create(fields));
	}
}

void LinphoneBackEnd::Raise(TavrelEventFields fields)
{
	if (!m_silenced)
		m_queue.push_back(std::move(fields));
}

void LinphoneBackEnd::RaiseFor(Session &s, TavrelEventFields fields)
{
	fields.sessionId = s.id;
	if (s.hidden)
		s.held.push_back(std::move(fields));
	else
		Raise(std::move(fields));
}

LinphoneBackEnd::Session *LinphoneBackEnd::FindSession(int id)
{
	auto it = m_sessions.find(id);
	return it == m_sessions.end() || it->second.released ? nullptr : &it->second;
}

LinphoneBackEnd::Session *LinphoneBackEnd::FindSession(LinphoneCall *call)
{
	for (auto &[id, s] : m_sessions)
		if (s.call == call && !s.released)
			return &s;
	return nullptr;
}

LinphoneBackEnd::Session &LinphoneBackEnd::AddSession(LinphoneCall *call, bool outgoing)
{
	const int id = g_nextSession++;
	Session &s = m_sessions[id];
	s.id = id;
	s.call = linphone_call_ref(call);
	s.outgoing = outgoing;
	return s;
}

// --- account -----------------------------------------------------------------------------------------------

int LinphoneBackEnd::SetUser(const std::string &user, const std::string &displayName, const std::string &authName,
	const std::string &password, const std::string &localIp, int localPort, const std::string &domain,
	const std::string &proxy, int proxyPort, const std::string &stun, int stunPort, const std::string &outbound,
	int outboundPort)
{
	if (user.empty() || proxy.empty())
		return -1;
	m_user = {user, displayName, authName, password, localIp, domain, proxy, stun, outbound, localPort, proxyPort,
		stunPort, outboundPort, true};

	// Bind SIP and RTP where the server reaches us: that address is the one our SDP must name.
	const bool viaOutbound = !outbound.empty() && outboundPort > 0;
	LocalAddress local{localIp, localIp.find(':') != std::string::npos};
	if (local.address.empty())
		local = LocalAddressFor(viaOutbound ? outbound : proxy, viaOutbound ? outboundPort : proxyPort);
	if (local.address.empty())
		logLine(BCTBX_LOG_ERROR, "no route to the SIP server " + proxy + ": the media address is left to the stack");
	const std::string bind = local.address;
	LinphoneConfig *config = linphone_core_get_config(m_core);
	linphone_core_enable_ipv6(m_core, local.ipv6);
	linphone_config_set_string(config, "sip", "bind_address", bind.empty() ? nullptr : bind.c_str());
	linphone_config_set_string(config, "rtp", "bind_address", bind.empty() ? nullptr : bind.c_str());
	LinphoneTransports *transports = linphone_factory_create_transports(linphone_factory_get());
	const int port = localPort > 0 ? localPort : LC_SIP_TRANSPORT_RANDOM;
	const bool tcp = m_options.transport == TAVREL_TRANSPORT_TCP;
	const bool tls = m_options.transport == TAVREL_TRANSPORT_TLS;
	linphone_transports_set_udp_port(transports, tcp || tls ? 0 : port);
	linphone_transports_set_tcp_port(transports, tcp ? port : 0);
	linphone_transports_set_tls_port(transports, tls ? port : 0);
	const int status = linphone_core_set_transports(m_core, transports);
	linphone_transports_unref(transports);
	if (status != 0)
		return -1;
	LinphoneTransports *used = linphone_core_get_transports_used(m_core);
	m_sipPort = tcp ? linphone_transports_get_tcp_port(used)
				: tls ? linphone_transports_get_tls_port(used) : linphone_transports_get_udp_port(used);
	linphone_transports_unref(used);
	GuardSipPort(tcp || tls ? 0 : m_sipPort);
	const std::string host = domain.empty() ? proxy : domain;
	std::string contact = "sip:" + user + "@" + (bind.empty() ? host : local.ipv6 ? "[" + bind + "]" : bind);
	linphone_core_set_primary_contact(m_core, contact.c_str());

	linphone_core_clear_all_auth_info(m_core);
	LinphoneAuthInfo *auth = linphone_factory_create_auth_info(linphone_factory_get(),
		(authName.empty() ? user : authName).c_str(), nullptr, password.c_str(), nullptr, nullptr, nullptr);
	linphone_auth_info_set_username(auth, user.c_str());
	if (!authName.empty())
		linphone_auth_info_set_userid(auth, authName.c_str());
	linphone_core_add_auth_info(m_core, auth);
	linphone_auth_info_unref(auth);

	if (!stun.empty()) {
		LinphoneNatPolicy *nat = linphone_core_create_nat_policy(m_core);
		const std::string server = stun + ":" + std::to_string(stunPort > 0 ? stunPort : 3478);
		linphone_nat_policy_set_stun_server(nat, server.c_str());
		linphone_nat_policy_enable_stun(nat, TRUE);
		linphone_core_set_nat_policy(m_core, nat);
		linphone_nat_policy_unref(nat);
	}
	return 0;
}

void LinphoneBackEnd::ApplyAccount()
{
	const User &u = m_user;
	const std::string host = u.domain.empty() ? u.proxy : u.domain;
	const char *transport = m_options.transport == TAVREL_TRANSPORT_TCP ? "tcp"
							: m_options.transport == TAVREL_TRANSPORT_TLS ? "tls" : "udp";
	const bool viaOutbound = !u.outbound.empty() && u.outboundPort > 0;
	const std::string server = "sip:" + (viaOutbound ? u.outbound : u.proxy) + ":" +
		std::to_string(viaOutbound ? u.outboundPort : (u.proxyPort > 0 ? u.proxyPort : 5060)) +
		";transport=" + transport;
	LinphoneFactory *factory = linphone_factory_get();
	LinphoneAccountParams *params = m_account ? linphone_account_params_clone(linphone_account_get_params(m_account))
											  : linphone_core_create_account_params(m_core);
	LinphoneAddress *identity = linphone_factory_create_address(factory, ("sip:" + u.user + "@" + host).c_str());
	if (identity) {
		if (!u.displayName.empty())
			linphone_address_set_display_name(identity, u.displayName.c_str());
		linphone_account_params_set_identity_address(params, identity);
		linphone_address_unref(identity);
	}
	linphone_account_params_set_server_addr(params, server.c_str());
	// Every request goes through the server: it is the one that knows where the others are.
	linphone_account_params_set_outbound_proxy_enabled(params, TRUE);
	linphone_account_params_set_register_enabled(params, TRUE);
	linphone_account_params_set_publish_enabled(params, FALSE);
	linphone_account_params_set_expires(params, m_expires);
	if (m_account) {
		linphone_account_set_params(m_account, params);
		linphone_account_refresh_register(m_account);
	} else {
		m_account = linphone_core_create_account(m_core, params);
		linphone_core_add_account(m_core, m_account);
		linphone_core_set_default_account(m_core, m_account);
	}
	linphone_account_params_unref(params);
}

int LinphoneBackEnd::Register(int expires)
{
	if (!m_user.set)
		return -1;
	m_expires = expires > 0 ? expires : 3600;
	m_regReported = 0;
	m_regWaiting = true;
	// No answer at all (a dead server over UDP takes the stack 32 s) is reported well within the expiry.
	m_regDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::clamp(m_expires / 2, 1, 15));
	ApplyAccount();
	return 0;
}

int LinphoneBackEnd::Unregister()
{
	if (!m_account)
		return -1;
	m_regWaiting = false;
	LinphoneAccountParams *params = linphone_account_params_clone(linphone_account_get_params(m_account));
	linphone_account_params_set_register_enabled(params, FALSE);
	linphone_account_set_params(m_account, params);
	linphone_account_params_unref(params);
	m_regReported = 0;
	m_regWatch->Ended();
	return 0;
}

void LinphoneBackEnd::CheckRegistrationTimeout()
{
	if (m_regWatch->Lapsed() && m_regReported == 1) {
		m_regReported = 2;
		TavrelEventFields f;
		f.type = TAVREL_REGISTER_FAILURE;
		f.statusCode = 408;
		f.statusText = "Registration expired";
		Raise(f);
	}
	if (!m_regWaiting || std::chrono::steady_clock::now() < m_regDeadline)
		return;
	m_regWaiting = false;
	if (m_regReported == 0) {
		m_regReported = 2;
		TavrelEventFields f;
		f.type = TAVREL_REGISTER_FAILURE;
		f.statusCode = 408;
		f.statusText = "Request Timeout";
		Raise(f);
	}
}

void LinphoneBackEnd::OnRegistration(LinphoneAccount *account, int state)
{
	if (account != m_account)
		return;
	if (state == LinphoneRegistrationOk)
		m_regWatch->Accepted(m_expires);
	else
		m_regWatch->Ended();
	if (state == LinphoneRegistrationOk) {
		m_regWaiting = false;
		if (m_regReported != 1) {
			m_regReported = 1;
			TavrelEventFields f;
			f.type = TAVREL_REGISTER_SUCCESS;
			f.statusCode = 200;
			f.statusText = "OK";
			Raise(f);
			if (m_mwi && !m_mwiEvent)
				EnableMwi(true);
		}
	} else if (state == LinphoneRegistrationFailed) {
		m_regWaiting = false;
		const LinphoneErrorInfo *info = linphone_account_get_error_info(account);
		TavrelEventFields f;
		f.type = TAVREL_REGISTER_FAILURE;
		// Copied at once: the next error-info query reuses the object.
		f.statusCode = info ? linphone_error_info_get_protocol_code(info) : 0;
		f.statusText = info ? text(linphone_error_info_get_phrase(info)) : "";
		if (m_regReported != 2) {
			m_regReported = 2;
			Raise(f);
		}
	}
}

int LinphoneBackEnd::EnableMwi(bool on)
{
	m_mwi = on;
	if (!on) {
		if (m_mwiEvent) {
			linphone_event_terminate(m_mwiEvent);
			linphone_event_unref(m_mwiEvent);
			m_mwiEvent = nullptr;
		}
		return 0;
	}
	if (!m_account || m_regReported != 1 || m_mwiEvent)
		return 0; // subscribed once registered
	const LinphoneAddress *identity = linphone_account_params_get_identity_address(linphone_account_get_params(m_account));
	LinphoneEvent *event = linphone_core_subscribe(m_core, identity, "message-summary", 3600, nullptr);
	if (event)
		m_mwiEvent = linphone_event_ref(event);
	return 0;
}

void LinphoneBackEnd::OnSubscribeReceived(LinphoneEvent *event, const char *name)
{
	// Our own message-summary subscription can come back to us through the server: nobody here serves it.
	if (text(name) == "message-summary")
		linphone_event_deny_subscription(event, LinphoneReasonNotAcceptable);
}

void LinphoneBackEnd::OnNotify(LinphoneEvent *, const char *name, const std::string &body)
{
	if (text(name) != "message-summary")
		return;
	// "Voice-Message: 2/8 (0/0)": new/old. Without counts, "Messages-Waiting: yes" counts as one.
	int count = 0;
	bool waiting = false;
	size_t pos = 0;
	while (pos < body.size()) {
		size_t end = body.find('\n', pos);
		std::string line = body.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
		pos = end == std::string::npos ? body.size() : end + 1;
		const size_t colon = line.find(':');
		if (colon == std::string::npos)
			continue;
		std::string key = line.substr(0, colon);
		std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
		const std::string value = line.substr(colon + 1);
		if (key == "messages-waiting")
			waiting = value.find("yes") != std::string::npos;
		else if (key == "voice-message")
			count += std::atoi(value.c_str());
	}
	TavrelEventFields f;
	f.type = TAVREL_WAITING_MESSAGE;
	f.waitingMessageCount = count > 0 ? count : (waiting ? 1 : 0);
	Raise(f);
}

// --- calls -------------------------------------------------------------------------------------------------

std::string LinphoneBackEnd::ToUri(const std::string &callee) const
{
	std::string c;
	for (char ch : callee)
		if (!std::isspace(static_cast<unsigned char>(ch)))
			c += ch;
	if (c.rfind("sip:", 0) == 0 || c.rfind("sips:", 0) == 0)
		return c;
	if (c.find('@') != std::string::npos)
		return "sip:" + c;
	const std::string host = m_user.domain.empty() ? m_user.proxy : m_user.domain;
	return "sip:" + c + "@" + host;
}

int LinphoneBackEnd::PlaceCall(const std::string &uri, bool)
{
	LinphoneAddress *to = linphone_factory_create_address(linphone_factory_get(), uri.c_str());
	if (!to)
		return -1;
	LinphoneCallParams *params = linphone_core_create_call_params(m_core, nullptr);
	linphone_call_params_enable_video(params, FALSE); // no camera here
	const std::string recordFile = NewRecordFile();
	linphone_call_params_set_record_file(params, recordFile.c_str());
	++m_placingOwnCall;
	LinphoneCall *call = linphone_core_invite_address_with_params(m_core, to, params);
	--m_placingOwnCall;
	linphone_call_params_unref(params);
	linphone_address_unref(to);
	if (!call)
		return -1;
	Session *s = FindSession(call);
	Session &placed = s ? *s : AddSession(call, true);
	placed.recordFile = recordFile;
	return placed.id;
}

int LinphoneBackEnd::Call(const std::string &callee, bool video)
{
	if (callee.empty() || !m_user.set)
		return -1;
	return PlaceCall(ToUri(callee), video);
}

int LinphoneBackEnd::Answer(int session)
{
	Session *s = FindSession(session);
	if (!s || s->outgoing)
		return -1;
	LinphoneCallParams *params = linphone_core_create_call_params(m_core, s->call);
	linphone_call_params_enable_video(params, FALSE);
	s->recordFile = NewRecordFile();
	linphone_call_params_set_record_file(params, s->recordFile.c_str());
	const int r = linphone_call_accept_with_params(s->call, params);
	linphone_call_params_unref(params);
	return r == 0 ? 0 : -1;
}

int LinphoneBackEnd::Reject(int session, int code)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	s->localEnd = true;
	const LinphoneReason reason = code == 603 ? LinphoneReasonDeclined
								: code == 480 ? LinphoneReasonTemporarilyUnavailable : LinphoneReasonBusy;
	const LinphoneCallState state = linphone_call_get_state(s->call);
	if (state == LinphoneCallStateIncomingReceived || state == LinphoneCallStateIncomingEarlyMedia)
		return linphone_call_decline(s->call, reason) == 0 ? 0 : -1;
	return linphone_call_terminate(s->call) == 0 ? 0 : -1;
}

int LinphoneBackEnd::HangUp(int session)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	s->localEnd = true;
	return linphone_call_terminate(s->call) == 0 ? 0 : -1;
}

int LinphoneBackEnd::Hold(int session, bool hold)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	if (m_conference && m_joined.count(session)) {
		// A joined call on hold leaves the mix until it is taken off hold again.
		s->conferenceHeld = hold;
		s->joinPending = false;
		if (!hold)
			return JoinConference(session);
		if (m_conf && linphone_call_get_conference(s->call) == m_conf) {
			// The stack holds the call it takes out.
			return linphone_core_remove_from_conference(m_core, s->call) < 0 ? -1 : 0;
		}
	}
	const LinphoneCallState state = linphone_call_get_state(s->call);
	if (hold) {
		s->resumePending = false;
		if (state == LinphoneCallStatePaused || state == LinphoneCallStatePausing)
			return 0;
		// The stack is still re-inviting the peer (a conference change): hold once that is done.
		if (isChanging(state)) {
			s->holdPending = true;
			return 0;
		}
		return linphone_call_pause(s->call) == 0 ? 0 : -1;
	}
	s->holdPending = false;
	// A resume while the pause is still under way waits for it to finish.
	if (state == LinphoneCallStatePausing) {
		s->resumePending = true;
		return 0;
	}
	if (state != LinphoneCallStatePaused)
		return 0;
	return linphone_call_resume(s->call) == 0 ? 0 : -1;
}

int LinphoneBackEnd::Refer(int session, const std::string &target)
{
	Session *s = FindSession(session);
	if (!s || target.empty())
		return -1;
	LinphoneAddress *to = linphone_factory_create_address(linphone_factory_get(), ToUri(target).c_str());
	if (!to)
		return -1;
	if (linphone_call_get_state(s->call) == LinphoneCallStateConnected) {
		// Answered but the media is not set up yet: a REFER now can get lost, so it waits for the streams.
		s->referPending = ToUri(target);
		linphone_address_unref(to);
		return 0;
	}
	const int r = linphone_call_transfer_to(s->call, to);
	linphone_address_unref(to);
	return r == 0 ? 0 : -1;
}

int LinphoneBackEnd::AcceptRefer(int referId)
{
	auto it = m_refers.find(referId);
	if (it == m_refers.end())
		return -1;
	PendingRefer refer = it->second;
	m_refers.erase(it);
	// The stack has already started calling the target: hand that call over with what happened so far.
	auto placed = m_sessions.find(refer.placedSession);
	if (placed != m_sessions.end()) {
		Session &s = placed->second;
		s.hidden = false;
		for (auto &f : s.held)
			Raise(std::move(f));
		s.held.clear();
		const int id = s.id;
		if (s.released)
			m_sessions.erase(placed);
		return id;
	}
	if (refer.referTo.empty())
		return -1;
	return PlaceCall(refer.referTo.rfind("sip", 0) == 0 ? refer.referTo : ToUri(refer.referTo), false);
}

int LinphoneBackEnd::RejectRefer(int referId)
{
	auto it = m_refers.find(referId);
	if (it == m_refers.end())
		return -1;
	auto placed = m_sessions.find(it->second.placedSession);
	if (placed != m_sessions.end()) {
		placed->second.held.clear();
		placed->second.hidden = false;
		placed->second.localEnd = true;
		if (placed->second.released)
			m_sessions.erase(placed);
		else
			linphone_call_terminate(placed->second.call);
	}
	m_refers.erase(it);
	return 0;
}

int LinphoneBackEnd::SendDtmf(int session, int method, int code)
{
	Session *s = FindSession(session);
	if (!s || code < 0 || code > 11)
		return -1;
	const char digit = code <= 9 ? char('0' + code) : code == 10 ? '*' : '#';
	linphone_core_set_use_info_for_dtmf(m_core, method == TAVREL_DTMF_INFO);
	linphone_core_set_use_rfc2833_for_dtmf(m_core, method != TAVREL_DTMF_INFO);
	return linphone_call_send_dtmf(s->call, digit) == 0 ? 0 : -1;
}

int LinphoneBackEnd::StartRecord(int session, const std::string &folder, const std::string &fileName)
{
	Session *s = FindSession(session);
	if (!s || folder.empty())
		return -1;
	std::error_code ec;
	std::filesystem::create_directories(folder, ec);
	std::string base = fileName.empty() ? "record" : fileName;
	// Nothing but the name itself: no folders hidden in it.
	std::replace(base.begin(), base.end(), '/', '_');
	char stamp[32];
	const std::time_t now = std::time(nullptr);
	std::tm tm{};
	localtime_r(&now, &tm);
	std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
	const std::string stem = folder + "/" + base + "_" + std::to_string(s->id) + "_" + stamp;
	std::string path = stem + ".wav";
	for (int n = 2; std::filesystem::exists(path, ec); ++n)
		path = stem + "-" + std::to_string(n) + ".wav";
	if (!s->recordTarget.empty())
		FinishRecording(*s);
	s->recordTarget = path;
	const LinphoneCallState state = linphone_call_get_state(s->call);
	if (state == LinphoneCallStateStreamsRunning || state == LinphoneCallStatePaused ||
		state == LinphoneCallStatePausedByRemote) {
		linphone_call_start_recording(s->call);
		s->recordPending = false;
	} else {
		s->recordPending = true;
	}
	return 0;
}

int LinphoneBackEnd::StopRecord(int session)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	s->recordPending = false;
	FinishRecording(*s);
	return 0;
}

// The stack records each call into one working file named when the call starts; every recording is moved
// from there to its own name once it stops, so none overwrites another.
void LinphoneBackEnd::FinishRecording(Session &s)
{
	if (s.recordTarget.empty())
		return;
	if (s.call)
		linphone_call_stop_recording(s.call);
	std::error_code ec;
	if (std::filesystem::exists(s.recordFile, ec))
		std::filesystem::rename(s.recordFile, s.recordTarget, ec);
	if (ec) {
		std::filesystem::copy_file(s.recordFile, s.recordTarget, ec);
		std::filesystem::remove(s.recordFile, ec);
	}
	s.recordTarget.clear();
}

std::string LinphoneBackEnd::NewRecordFile()
{
	static std::atomic<int> next{1};
	return dataFolder() + "/recording-" + std::to_string(::getpid()) + "-" + std::to_string(next++) + ".wav";
}

// A local conference: the stack mixes the joined calls' audio with ours. It dissolves one by itself when a
// single call is left in it, so the calls joined so far are kept here and brought into a new one on the next join.
int LinphoneBackEnd::CreateConference()
{
	if (!m_conference) {
		m_conference = true;
		m_joined.clear();
	}
	return StartConference() ? 0 : -1;
}

bool LinphoneBackEnd::StartConference()
{
	if (m_conf)
		return true;
	LinphoneConferenceParams *params = linphone_core_create_conference_params(m_core);
	linphone_conference_params_enable_audio(params, TRUE);
	linphone_conference_params_enable_video(params, FALSE);
	linphone_conference_params_enable_local_participant(params, TRUE);
	LinphoneConference *conference = linphone_core_create_conference_with_params(m_core, params);
	linphone_conference_params_unref(params);
	if (!conference)
		return false;
	m_conf = linphone_conference_ref(conference);
	return true;
}

bool LinphoneBackEnd::AddToConference(Session &s)
{
	if (linphone_call_get_conference(s.call) == m_conf)
		return true;
	// The stack cannot take a call in while it re-invites the peer: it joins once that is done.
	if (isChanging(linphone_call_get_state(s.call))) {
		s.joinPending = true;
		return true;
	}
	s.joinPending = false;
	linphone_conference_add_participant(m_conf, s.call); // gives 1 when added
	return linphone_call_get_conference(s.call) == m_conf;
}

void LinphoneBackEnd::JoinIfPending(Session &s)
{
	if (!s.joinPending)
		return;
	s.joinPending = false;
	if (m_conference && m_joined.count(s.id) && StartConference())
		AddToConference(s);
}

int LinphoneBackEnd::JoinConference(int session)
{
	Session *s = FindSession(session);
	if (!s || !m_conference || !s->answered || !StartConference())
		return -1;
	s->resumePending = false;
	s->holdPending = false;
	s->conferenceHeld = false;
	m_joined.insert(session);
	bool added = false;
	for (auto it = m_joined.begin(); it != m_joined.end();) {
		Session *joined = FindSession(*it);
		if (!joined) {
			it = m_joined.erase(it);
			continue;
		}
		if (!joined->conferenceHeld) {
			const bool in = AddToConference(*joined);
			if (joined == s)
				added = in;
		}
		++it;
	}
	if (!added)
		m_joined.erase(session);
	return added ? 0 : -1;
}

void LinphoneBackEnd::OnConferenceState(LinphoneConference *conference, int state)
{
	if (conference != m_conf)
		return;
	if (state == LinphoneConferenceStateTerminationPending || state == LinphoneConferenceStateTerminated ||
		state == LinphoneConferenceStateDeleted || state == LinphoneConferenceStateCreationFailed) {
		linphone_conference_unref(m_conf);
		m_conf = nullptr;
	}
}

int LinphoneBackEnd::DestroyConference()
{
	if (!m_conference)
		return -1;
	m_conference = false;
	std::set<int> joined;
	joined.swap(m_joined);
	// Taken out of the mix, each call is held by the stack; the one it had already taken out is held here.
	for (int id : joined)
		if (Session *s = FindSession(id); s && m_conf && linphone_call_get_conference(s->call) == m_conf)
			linphone_core_remove_from_conference(m_core, s->call);
	if (m_conf) {
		LinphoneConference *conference = m_conf;
		m_conf = nullptr;
		linphone_conference_terminate(conference);
		linphone_conference_unref(conference);
	}
	for (int id : joined)
		if (Session *s = FindSession(id)) {
			s->conferenceHeld = false;
			Hold(id, true);
		}
	return 0;
}

void LinphoneBackEnd::OnCallState(LinphoneCall *call, int state)
{
	Session *s = FindSession(call);
	if (!s) {
		if (state == LinphoneCallStateIncomingReceived) {
			// Forwarding answers with a 302 before the user ever sees the call.
			const bool busy = m_sessions.size() > 0 &&
				std::any_of(m_sessions.begin(), m_sessions.end(), [call](auto &p) { return !p.second.released && p.second.call != call; });
			if (!m_forwardTarget.empty() && (m_forwardMode == 0 || (m_forwardMode == 1 && busy))) {
				linphone_call_redirect(call, ToUri(m_forwardTarget).c_str());
				return;
			}
			Session &n = AddSession(call, false);
			const LinphoneAddress *remote = linphone_call_get_remote_address(call);
			TavrelEventFields f;
			f.type = TAVREL_INVITE_INCOMING;
			f.displayName = displayName(remote);
			f.remoteUri = addressText(remote);
			const LinphoneCallParams *rp = linphone_call_get_remote_params(call);
			f.video = rp && linphone_call_params_video_enabled(rp);
			RaiseFor(n, f);
			return;
		}
		if (state == LinphoneCallStateOutgoingInit) {
			Session &n = AddSession(call, true);
			// A call we did not place ourselves: the stack follows a transfer request.
			if (!m_placingOwnCall) {
				LinphoneCall *transferer = linphone_call_get_transferer_call(call);
				for (auto &[rid, r] : m_refers) {
					Session *origin = FindSession(r.session);
					if (r.placedSession == 0 && (rid == m_lastRefer || (origin && origin->call == transferer))) {
						r.placedSession = n.id;
						n.referId = rid;
						n.hidden = true;
						break;
					}
				}
			}
			return;
		}
		return;
	}
	TavrelEventFields f;
	switch (state) {
	case LinphoneCallStateOutgoingProgress:
		if (!s->trying) {
			s->trying = true;
			f.type = TAVREL_INVITE_TRYING;
			RaiseFor(*s, f);
		}
		break;
	case LinphoneCallStateOutgoingRinging:
	case LinphoneCallStateOutgoingEarlyMedia: {
		const int ringing = state == LinphoneCallStateOutgoingEarlyMedia ? 2 : 1;
		if (s->ringing != ringing) {
			s->ringing = ringing;
			f.type = TAVREL_INVITE_RINGING;
			f.earlyMedia = ringing == 2;
			RaiseFor(*s, f);
		}
		break;
	}
	case LinphoneCallStateConnected:
		if (s->outgoing && !s->answered) {
			f.type = TAVREL_INVITE_ANSWERED;
			const LinphoneCallParams *cp = linphone_call_get_current_params(call);
			f.video = cp && linphone_call_params_video_enabled(cp);
			RaiseFor(*s, f);
		}
		s->answered = true;
		break;
	case LinphoneCallStateStreamsRunning:
		JoinIfPending(*s);
		if (s->holdPending) {
			s->holdPending = false;
			linphone_call_pause(call);
		}
		if (m_speakerMuted)
			linphone_call_set_speaker_muted(call, TRUE);
		if (!s->referPending.empty()) {
			LinphoneAddress *to = linphone_factory_create_address(linphone_factory_get(), s->referPending.c_str());
			s->referPending.clear();
			if (to) {
				linphone_call_transfer_to(call, to);
				linphone_address_unref(to);
			}
		}
		if (s->recordPending) {
			s->recordPending = false;
			linphone_call_start_recording(call);
		}
		if (s->remoteHeld) {
			s->remoteHeld = false;
			f.type = TAVREL_REMOTE_UNHOLD;
			RaiseFor(*s, f);
		}
		break;
	case LinphoneCallStatePaused:
		s->holdPending = false;
		JoinIfPending(*s);
		if (s->resumePending) {
			s->resumePending = false;
			linphone_call_resume(call);
		}
		break;
	case LinphoneCallStatePausedByRemote:
		if (!s->remoteHeld) {
			s->remoteHeld = true;
			f.type = TAVREL_REMOTE_HOLD;
			RaiseFor(*s, f);
		}
		break;
	case LinphoneCallStateReferred: {
		const int referId = g_nextRefer++;
		PendingRefer &r = m_refers[referId];
		r.session = s->id;
		r.referTo = text(linphone_call_get_refer_to(call));
		m_lastRefer = referId;
		f.type = TAVREL_RECEIVED_REFER;
		f.referId = referId;
		f.referTo = r.referTo;
		f.signalingMessage = "REFER\r\nRefer-To: <" + r.referTo + ">\r\n";
		RaiseFor(*s, f);
		break;
	}
	case LinphoneCallStateError:
		if (!s->localEnd && !s->failed) {
			s->failed = true;
			const LinphoneErrorInfo *info = linphone_call_get_error_info(call);
			f.type = TAVREL_INVITE_FAILURE;
			f.statusCode = info ? linphone_error_info_get_protocol_code(info) : 0;
			f.statusText = info ? text(linphone_error_info_get_phrase(info)) : "";
			RaiseFor(*s, f);
		}
		break;
	case LinphoneCallStateEnd:
		if (!s->localEnd && !s->failed) {
			f.type = TAVREL_INVITE_CLOSED;
			RaiseFor(*s, f);
		}
		break;
	case LinphoneCallStateReleased:
		FinishRecording(*s);
		// The program keeps its own history; the stack's list of past calls has no limit and nobody reads it.
		if (LinphoneCallLog *log = linphone_call_get_call_log(call))
			linphone_core_remove_call_log(m_core, log);
		s->released = true;
		linphone_call_unref(s->call);
		s->call = nullptr;
		if (!s->hidden)
			m_sessions.erase(s->id);
		break;
	default:
		break;
	}
}

void LinphoneBackEnd::OnTransferState(LinphoneCall *call, int state)
{
	Session *s = FindSession(call);
	if (!s)
		return;
	TavrelEventFields f;
	switch (state) {
	case LinphoneCallStateOutgoingInit:
		f.type = TAVREL_TRANSFER_TRYING;
		f.referTo = text(linphone_call_get_refer_to(call));
		break;
	case LinphoneCallStateOutgoingProgress:
	case LinphoneCallStateOutgoingRinging:
	case LinphoneCallStateOutgoingEarlyMedia:
		f.type = TAVREL_TRANSFER_RINGING;
		break;
	case LinphoneCallStateConnected:
		f.type = TAVREL_TRANSFER_SUCCESS;
		break;
	case LinphoneCallStateError:
		f.type = TAVREL_TRANSFER_FAILURE;
		f.statusText = "Transfer failed";
		break;
	default:
		return;
	}
	RaiseFor(*s, f);
}

// --- messages and presence -----------------------------------------------------------------------------------

int LinphoneBackEnd::SendMessage(const std::string &to, const std::string &body)
{
	if (!m_account || to.empty())
		return -1;
	LinphoneAddress *peer = linphone_factory_create_address(linphone_factory_get(), ToUri(to).c_str());
	if (!peer)
		return -1;
	LinphoneChatRoomParams *params = linphone_core_create_default_chat_room_params(m_core);
	linphone_chat_room_params_set_backend(params, LinphoneChatRoomBackendBasic);
	linphone_chat_room_params_enable_group(params, FALSE);
	linphone_chat_room_params_enable_encryption(params, FALSE);
	bctbx_list_t *participants = bctbx_list_append(nullptr, peer);
	const LinphoneAddress *local = linphone_account_params_get_identity_address(linphone_account_get_params(m_account));
	LinphoneChatRoom *room = linphone_core_create_chat_room_6(m_core, params, local, participants); // borrowed
	bctbx_list_free(participants);
	linphone_chat_room_params_unref(params);
	linphone_address_unref(peer);
	if (!room)
		return -1;
	LinphoneChatMessage *message = linphone_chat_room_create_message_from_utf8(room, body.c_str());
	if (!message)
		return -1;
	linphone_chat_message_send(message);
	linphone_chat_message_unref(message);
	return 0;
}

void LinphoneBackEnd::OnMessage(const std::string &from, const std::string &name, const std::string &body)
{
	TavrelEventFields f;
	f.type = TAVREL_RECEIVED_MESSAGE;
	f.remoteUri = from;
	f.displayName = name;
	f.messageBody = body;
	Raise(f);
}

int LinphoneBackEnd::Subscribe(const std::string &uri, const std::string &)
{
	if (uri.empty())
		return -1;
	const std::string full = ToUri(uri);
	for (auto &[fr, known] : m_watchedUris)
		if (known == withoutScheme(full)) {
			// Already watched: ask again (a failed subscription is not retried by the stack).
			linphone_friend_edit(fr);
			linphone_friend_enable_subscribes(fr, FALSE);
			linphone_friend_done(fr);
			linphone_friend_edit(fr);
			linphone_friend_enable_subscribes(fr, TRUE);
			linphone_friend_done(fr);
			return 0;
		}
	LinphoneFriend *fr = linphone_core_create_friend_with_address(m_core, full.c_str());
	if (!fr)
		return -1;
	linphone_friend_set_inc_subscribe_policy(fr, LinphoneSPWait);
	linphone_friend_enable_subscribes(fr, TRUE);
	linphone_friend_list_add_friend(m_watched, fr);
	m_watchedUris[fr] = withoutScheme(full);
	return 0;
}

void LinphoneBackEnd::OnPresence(LinphoneFriend *fr)
{
	auto it = m_watchedUris.find(fr);
	if (it == m_watchedUris.end())
		return;
	const LinphonePresenceModel *model = linphone_friend_get_presence_model(fr);
	TavrelEventFields f;
	f.remoteUri = it->second;
	const bool online = model && linphone_presence_model_get_basic_status(model) == LinphonePresenceBasicStatusOpen;
	std::string status;
	if (model) {
		LinphonePresenceNote *note = linphone_presence_model_get_note(model, nullptr);
		if (note)
			status = text(linphone_presence_note_get_content(note));
		if (status.empty()) {
			LinphonePresenceActivity *activity = linphone_presence_model_get_activity(model);
			const LinphonePresenceActivityType type =
				activity ? linphone_presence_activity_get_type(activity) : LinphonePresenceActivityUnknown;
			status = type == LinphonePresenceActivityBusy ? "Busy"
				: type == LinphonePresenceActivityAway ? "Away"
				: type == LinphonePresenceActivityOnThePhone ? "In call"
				: online ? "Available" : "Offline";
		}
	}
	f.type = online ? TAVREL_PRESENCE_ONLINE : TAVREL_PRESENCE_OFFLINE;
	f.statusText = online ? status : "Offline";
	Raise(f);
}

void LinphoneBackEnd::OnSubscriptionRequest(LinphoneFriend *fr, const char *url)
{
	const int id = g_nextSubscribe++;
	// Held until the user decides; the stack has answered 200 but sends nothing yet.
	m_watchers[id] = linphone_friend_ref(fr);
	linphone_friend_enable_subscribes(fr, FALSE);
	TavrelEventFields f;
	f.type = TAVREL_PRESENCE_SUBSCRIBE;
	f.subscribeId = id;
	const LinphoneAddress *address = linphone_friend_get_address(fr);
	f.remoteUri = address ? addressText(address) : withoutScheme(text(url));
	f.displayName = displayName(address);
	Raise(f);
}

int LinphoneBackEnd::AcceptSubscribe(int subscribeId)
{
	auto it = m_watchers.find(subscribeId);
	if (it == m_watchers.end())
		return -1;
	LinphoneFriend *fr = it->second;
	if (m_accepted.insert(subscribeId).second)
		linphone_friend_list_add_friend(linphone_core_get_default_friend_list(m_core), fr);
	return 0;
}

int LinphoneBackEnd::RejectSubscribe(int subscribeId)
{
	auto it = m_watchers.find(subscribeId);
	if (it == m_watchers.end())
		return -1;
	LinphoneFriend *fr = it->second;
	linphone_core_reject_subscriber(m_core, fr);
	linphone_friend_enable_subscribes(fr, FALSE);
	linphone_friend_edit(fr);
	linphone_friend_done(fr);
	linphone_friend_unref(fr);
	m_watchers.erase(it);
	m_accepted.erase(subscribeId);
	return 0;
}

int LinphoneBackEnd::PublishStatus(const std::string &status, bool online)
{
	LinphonePresenceModel *model;
	if (!online) {
		model = linphone_core_create_presence_model(m_core);
		linphone_presence_model_set_basic_status(model, LinphonePresenceBasicStatusClosed);
	} else {
		LinphonePresenceActivityType type = LinphonePresenceActivityOther;
		if (status == kStatusWords[1])
			type = LinphonePresenceActivityBusy;
		else if (status == kStatusWords[2] || status == kStatusWords[3])
			type = LinphonePresenceActivityAway;
		else if (status == kStatusWords[4])
			type = LinphonePresenceActivityOnThePhone;
		model = type == LinphonePresenceActivityOther
			? linphone_core_create_presence_model(m_core)
			: linphone_core_create_presence_model_with_activity_and_note(m_core, type, nullptr, status.c_str(), nullptr);
		// An activity already means open; setting the status again would drop the note.
		if (type == LinphonePresenceActivityOther) {
			linphone_presence_model_set_basic_status(model, LinphonePresenceBasicStatusOpen);
			linphone_presence_model_add_note(model, status.c_str(), nullptr);
		}
	}
	linphone_core_set_presence_model(m_core, model);
	linphone_presence_model_unref(model);
	return 0;
}

// --- media settings ----------------------------------------------------------------------------------------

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
	const CodecName *known = nullptr;
	for (const auto &c : kCodecs)
		if (c.payload == payload)
			known = &c;
	if (!known)
		return -1;
	bctbx_list_t *types = video ? linphone_core_get_video_payload_types(m_core)
								: linphone_core_get_audio_payload_types(m_core);
	bool found = false;
	for (bctbx_list_t *it = types; it; it = bctbx_list_next(it)) {
		auto *pt = static_cast<LinphonePayloadType *>(bctbx_list_get_data(it));
		if (strcasecmp(linphone_payload_type_get_mime_type(pt), known->mime) == 0 &&
			(video || linphone_payload_type_get_clock_rate(pt) == known->rate))
			found = true;
	}
	bctbx_list_free_with_data(types, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));
	if (!found)
		return -1;
	auto &order = video ? m_videoOrder : m_audioOrder;
	if (std::find(order.begin(), order.end(), payload) == order.end())
		order.push_back(payload);
	ApplyAudioCodecOrder(video);
	return 0;
}

void LinphoneBackEnd::ApplyAudioCodecOrder(bool video)
{
	const auto &order = video ? m_videoOrder : m_audioOrder;
	bctbx_list_t *types = video ? linphone_core_get_video_payload_types(m_core)
								: linphone_core_get_audio_payload_types(m_core);
	std::vector<LinphonePayloadType *> enabled(order.size(), nullptr), rest;
	for (bctbx_list_t *it = types; it; it = bctbx_list_next(it)) {
		auto *pt = static_cast<LinphonePayloadType *>(bctbx_list_get_data(it));
		int index = -1;
		for (size_t i = 0; i < order.size(); ++i)
			for (const auto &c : kCodecs)
				if (c.payload == order[i] && strcasecmp(linphone_payload_type_get_mime_type(pt), c.mime) == 0 &&
					(video || linphone_payload_type_get_clock_rate(pt) == c.rate))
					index = int(i);
		linphone_payload_type_enable(pt, index >= 0);
		if (index >= 0 && !enabled[size_t(index)])
			enabled[size_t(index)] = pt;
		else
			rest.push_back(pt);
	}
	bctbx_list_t *ordered = nullptr;
	for (auto *pt : enabled)
		if (pt)
			ordered = bctbx_list_append(ordered, pt);
	for (auto *pt : rest)
		ordered = bctbx_list_append(ordered, pt);
	if (video)
		linphone_core_set_video_payload_types(m_core, ordered);
	else
		linphone_core_set_audio_payload_types(m_core, ordered);
	bctbx_list_free(ordered);
	bctbx_list_free_with_data(types, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));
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
	dscp = std::clamp(dscp, 0, 63);
	if (video)
		linphone_core_set_video_dscp(m_core, dscp);
	else
		linphone_core_set_audio_dscp(m_core, dscp);
	return 0;
}

int LinphoneBackEnd::SetPortRange(int audioMin, int audioMax, int videoMin, int videoMax)
{
	if (audioMin > 0 && audioMax >= audioMin)
		linphone_core_set_audio_port_range(m_core, audioMin, audioMax);
	if (videoMin > 0 && videoMax >= videoMin)
		linphone_core_set_video_port_range(m_core, videoMin, videoMax);
	return 0;
}

int LinphoneBackEnd::SetSessionTimer(int seconds, int refresher)
{
	const bool on = seconds > 0;
	linphone_core_enable_session_expires(m_core, on);
	if (on) {
		linphone_core_set_session_expires_value(m_core, std::max(seconds, 90));
		linphone_core_set_session_expires_refresher_value(m_core,
			refresher == 0 ? LinphoneSessionExpiresRefresherUAC : LinphoneSessionExpiresRefresherUAS);
	}
	return 0;
}

int LinphoneBackEnd::SetSrtpPolicy(int policy)
{
	const LinphoneMediaEncryption encryption = policy == TAVREL_SRTP_NONE ? LinphoneMediaEncryptionNone
																		   : LinphoneMediaEncryptionSRTP;
	if (linphone_core_set_media_encryption(m_core, encryption) != 0)
		return -1;
	linphone_core_set_media_encryption_mandatory(m_core, policy == TAVREL_SRTP_FORCE);
	return 0;
}

int LinphoneBackEnd::SetForward(int mode, const std::string &target)
{
	m_forwardMode = target.empty() ? -1 : mode;
	m_forwardTarget = target;
	return 0;
}

// --- devices -----------------------------------------------------------------------------------------------

std::vector<std::string> LinphoneBackEnd::Devices(int kind) const
{
	std::vector<std::string> names;
	if (kind == 2) {
		bctbx_list_t *list = linphone_core_get_video_devices_list(m_core);
		for (bctbx_list_t *it = list; it; it = bctbx_list_next(it)) {
			const std::string name = text(static_cast<const char *>(bctbx_list_get_data(it)));
			if (name.rfind("StaticImage", 0) != 0) // a still picture, not a camera
				names.push_back(name);
		}
		bctbx_list_free(list); // the names belong to the stack
		return names;
	}
	bctbx_list_t *list = linphone_core_get_sound_devices_list(m_core);
	for (bctbx_list_t *it = list; it; it = bctbx_list_next(it)) {
		const char *name = static_cast<const char *>(bctbx_list_get_data(it));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
		const bool fits = kind == 1 ? linphone_core_sound_device_can_capture(m_core, name)
									: linphone_core_sound_device_can_playback(m_core, name);
#pragma GCC diagnostic pop
		if (fits)
			names.push_back(text(name));
	}
	bctbx_list_free(list);
	if (names.empty())
		names.push_back(kind == 1 ? "Silence (no microphone)" : "Silence (no speaker)");
	return names;
}

int LinphoneBackEnd::SetAudioDevices(int recordingIndex, int playoutIndex)
{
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
	if (mic) {
		linphone_core_enable_mic(m_core, !mute);
		return 0;
	}
	m_speakerMuted = mute;
	for (auto &[id, s] : m_sessions)
		if (!s.released && s.call)
			linphone_call_set_speaker_muted(s.call, mute);
	return 0;
}

int LinphoneBackEnd::Loopback(bool on)
{
	if (on)
		return linphone_core_start_echo_tester(m_core, 8000) == 0 ? 0 : -1;
	linphone_core_stop_echo_tester(m_core);
	return 0;
}
