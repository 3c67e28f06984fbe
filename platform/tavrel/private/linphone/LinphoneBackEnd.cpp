// The core's life on the SDK thread, the stack's callbacks, the event queue and the sessions.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"
#include "PluginFolder.h"

#include "ExitDrain.h"
#include "RegistrationWatch.h"
#include "SdkLogFile.h"
#include "SipReceiveFilter.h"
#include "StackSleep.h"

#include <linphone/core.h>
#include <linphone/core_utils.h>
#include <linphone/logging.h>

#include <algorithm>
#include <filesystem>
#include <malloc.h>
#include <mutex>

namespace {

using namespace tavrel_linphone;

LinphoneBackEnd *backEnd(LinphoneCore *core)
{
	return static_cast<LinphoneBackEnd *>(linphone_core_get_user_data(core));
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

} // namespace

using namespace tavrel_linphone;

LinphoneBackEnd::LinphoneBackEnd(Tavrel::AbstractCallbackDispatcher *dispatcher, const Options &options)
    : m_dispatcher(dispatcher), m_options(options)
{
}

LinphoneBackEnd::~LinphoneBackEnd() { Stop(); }

bool LinphoneBackEnd::Start()
{
	return m_thread.Start([this] { return SetUpCore(); }, [this] { Tick(); }, [this] { TearDownCore(); },
	                      [this] { return NextTick(); });
}

void LinphoneBackEnd::Stop()
{
	m_thread.Run([this] {
		m_silenced = true;
		m_plan.Clear();
		for (auto &[id, s] : m_sessions)
			if (!s.released && s.call) {
				s.localEnd = true;
				linphone_call_terminate(s.call.get());
			}
		// Whatever came before (a call, a refresh in flight), the contact leaves the registrar.
		if (m_account)
			Unregister();
		ExitDrain::Run(m_core, m_account.get());
	});
	m_thread.Stop();
}

void LinphoneBackEnd::Silence()
{
	m_thread.Run([this] { m_silenced = true; });
}

void LinphoneBackEnd::UseDispatcher(Tavrel::AbstractCallbackDispatcher *dispatcher)
{
	m_thread.Run([this, dispatcher] { m_dispatcher = dispatcher; });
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
	rc += "[video]\nautomatically_initiate=0\nautomatically_accept=0\n";
	// Off until the user's choice is applied (the stack's default is on).
	rc += "[sound]\nechocancellation=0\n";
	// When playback falls behind, drop whole frames: the stack's default ("soft") cuts single samples out of
	// sound that is not silent, and a steady voice plays sharp for as long as that lasts.
	rc += "flow_control_strategy=basic\n";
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
	// The stack's plugins are looked for in a folder of the layer's own: of those installed, one draws video
	// through Qt Quick and would bring Qt Quick and QML into the process, which no window here uses. The folder
	// holds only the H.264 codec, linked from where the system installs it.
	linphone_factory_set_msplugins_dir(factory, PluginFolder::Prepare(dataFolder() + "/mediastreamer-plugins").c_str());
	ConfigRef config = ConfigRef::adopt(linphone_factory_create_config_from_string(factory, Config().c_str()));
	RegistrationWatch::KeepNetworkReachable(config.get());
	m_core = linphone_factory_create_core_with_config_3(factory, config.get(), nullptr);
	config.reset(); // the core holds its own
	if (!m_core)
		return false;
	linphone_core_set_user_data(m_core, this);
	CoreCbsRef cbs = CoreCbsRef::adopt(linphone_factory_create_core_cbs(factory));
	linphone_core_cbs_set_call_state_changed(cbs.get(), callStateChanged);
	linphone_core_cbs_set_account_registration_state_changed(cbs.get(), registrationChanged);
	linphone_core_cbs_set_transfer_state_changed(cbs.get(), transferStateChanged);
	linphone_core_cbs_set_message_received(cbs.get(), messageReceived);
	linphone_core_cbs_set_new_subscription_requested(cbs.get(), subscriptionRequested);
	linphone_core_cbs_set_notify_presence_received(cbs.get(), presenceReceived);
	linphone_core_cbs_set_notify_received(cbs.get(), notifyReceived);
	linphone_core_cbs_set_subscribe_received(cbs.get(), subscribeReceived);
	linphone_core_cbs_set_conference_state_changed(cbs.get(), conferenceStateChanged);
	linphone_core_add_callbacks(m_core, cbs.get());
	cbs.reset(); // the core holds its own
	// The program's own name in every request, in place of the stack's.
	linphone_core_set_user_agent(m_core, m_options.userAgent.c_str(), nullptr);
	// Plain MESSAGEs only: no delivery or display notifications, which plain peers refuse.
	linphone_im_notif_policy_clear(linphone_core_get_im_notif_policy(m_core));
	SetUpVideo();
	linphone_core_set_max_calls(m_core, std::max(1, m_options.maxLines));
	if (linphone_core_start(m_core) != 0) {
		linphone_core_unref(m_core);
		m_core = nullptr;
		return false;
	}
	UseSilenceWithoutMicrophone();
	RegistrationWatch::NetworkIsThere(m_core);
	m_watched = FriendListRef::adopt(linphone_core_create_friend_list(m_core));
	linphone_friend_list_set_display_name(m_watched.get(), "watched");
	linphone_core_add_friend_list(m_core, m_watched.get());
	m_thread.UseSleeper(StackSleep::For(m_core));
	return true;
}

void LinphoneBackEnd::TearDownCore()
{
	m_thread.UseSleeper({}); // the loop goes with the core
	GuardSipPort(0);
	m_queue.clear();
	if (!m_core)
		return;
	m_conf.reset();
	for (auto &[id, s] : m_sessions)
		s.call.reset();
	m_sessions.clear();
	for (auto &[id, fr] : m_watchers)
		fr.reset();
	m_watchers.clear();
	for (auto &[fr, watched] : m_watchedUris) {
		linphone_friend_edit(fr);
		linphone_friend_enable_subscribes(fr, FALSE);
		linphone_friend_done(fr);
		watched.fr.reset();
	}
	m_watchedUris.clear();
	m_watchedByUri.clear();
	m_plan.Clear();
	if (m_mwiEvent) {
		linphone_event_terminate(m_mwiEvent.get());
		m_mwiEvent.reset();
	}
	m_watched.reset();
	EndLocalPicture();
	linphone_core_stop(m_core);
	m_account.reset();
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
	if (port && !SipReceiveFilter::Active())
		logLine(BCTBX_LOG_WARNING, "the SIP port is not guarded: the stack's datagram reads do not reach the filter");
}

void LinphoneBackEnd::Tick()
{
	if (!m_core)
		return;
	StartDueWatches();
	linphone_core_iterate(m_core);
	if (SipReceiveFilter::TakeLargeDatagramSeen())
		malloc_trim(0);
	NoteAnsweredWatches();
	CheckRegistrationTimeout();
	CheckWatches();
	RefreshPictures();
	// A transfer that waited for a hold, or for its time to go again, goes once the call has settled, outside the
	// stack's callbacks.
	for (auto &[id, s] : m_sessions) {
		if (s.released || !s.call || s.referPending.empty())
			continue;
		const LinphoneCallState state = linphone_call_get_state(s.call.get());
		if (state == LinphoneCallStatePaused || state == LinphoneCallStateStreamsRunning)
			SendPendingRefer(s);
	}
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
	if (m_silenced)
		return;
	m_queue.push_back(std::move(fields));
	StackSleep::EndCurrent(); // handed out at once, not at the end of the sleep
}

std::chrono::milliseconds LinphoneBackEnd::NextTick() const
{
	using namespace std::chrono;
	constexpr milliseconds kDuringCalls{10}, kIdle{1000};
	if (m_core && linphone_core_get_calls_nb(m_core) > 0)
		return kDuringCalls;
	const auto now = steady_clock::now();
	auto next = now + kIdle;
	if (m_regWaiting)
		next = std::min(next, m_regDeadline);
	if (const auto lapse = m_regWatch->NextCheck())
		next = std::min(next, *lapse);
	// Asked watches leave a few at a time, at the plan's pace (an answer coming in wakes the loop anyway).
	if (const auto due = m_plan.NextDue(now))
		next = std::min(next, *due);
	return std::max(milliseconds(0), ceil<milliseconds>(next - now));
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
		if (s.call.get() == call && !s.released)
			return &s;
	return nullptr;
}

LinphoneBackEnd::Session &LinphoneBackEnd::AddSession(LinphoneCall *call, bool outgoing)
{
	const int id = g_nextSession++;
	Session &s = m_sessions[id];
	s.id = id;
	s.call = CallRef::addRef(call);
	s.outgoing = outgoing;
	return s;
}
