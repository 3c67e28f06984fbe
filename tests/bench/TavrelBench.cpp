// orvane-bench-tavrel: what the SDK layer costs. In one run, against the rig's server and an answering peer on
// 127.0.0.1, it measures call set-up (the INVITE sent to the answer reaching the program) and event hand-over
// (a NOTIFY sent to the server to the program's handler having it), once through the Tavrel_* functions and once
// through liblinphone used directly on one thread, alternating, and prints both and their ratio.
//
// Usage: orvane-bench-tavrel [rounds]   (default 30, at most 500)
#include "rig/KamailioRig.h"
#include "rig/MwiNotifier.h"
#include "rig/PeerClient.h"
#include "tavrel/Tavrel.h"

#include <linphone/core.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Converts a duration to fractional milliseconds, so sub-millisecond differences survive.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The program's side of the layer: notes when each event reached it.
class Dispatcher final : public Tavrel::AbstractCallbackDispatcher {
public:
	// The time is read first, before the parameters are freed and before the lock is taken, so
	// neither of those costs is counted in the measured hand-over.
	void OnEvent(SdkEvent *event) override
	{
		const auto now = Clock::now();
		const int type = event->GetType(), session = event->GetSessionId();
		Tavrel_delCallbackParameters(event);
		std::lock_guard lock(m_mutex);
		m_seen.push_back({type, session, now});
		// Wakes any take() that is waiting so it can check the new entry.
		m_changed.notify_all();
	}
	// When the first event of this type (and session, if not 0) not taken before came; nullopt on timeout.
	std::optional<Clock::time_point> take(int type, int session, std::chrono::milliseconds timeout)
	{
		// The predicate runs under the lock on every wake. It removes the earliest matching entry
		// so that the same event is never counted twice. A session of 0 matches any session.
		// Events that arrive before take() is called stay queued and are found at once.
		std::unique_lock lock(m_mutex);
		std::optional<Clock::time_point> at;
		m_changed.wait_for(lock, timeout, [&] {
			for (auto it = m_seen.begin(); it != m_seen.end(); ++it)
				if (it->type == type && (!session || it->session == session)) {
					at = it->at;
					m_seen.erase(it);
					return true;
				}
			return false;
		});
		// On timeout the predicate never matched, so at stays empty.
		return at;
	}

private:
	struct Seen {
		int type, session;
		Clock::time_point at;
	};
	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::vector<Seen> m_seen;
};

// liblinphone on the calling thread, set up as the layer sets up its own core, iterated every 10 ms as the
// layer's thread does.
class Direct {
public:
	// Builds a core that binds only to loopback, with TCP and TLS off, video and echo cancellation
	// off, and its database in the given folder. The same configuration keeps direct RTP on ports
	// 18000–18999 and 28000–28999.
	bool start(const std::string &folder)
	{
		LinphoneFactory *f = linphone_factory_get();
		const std::string rc = "[sip]\nsip_port=-1\nsip_tcp_port=0\nsip_tls_port=0\nbind_address=127.0.0.1\n"
		                       "use_ipv6=0\nguess_hostname=0\n[net]\ndns_srv_enabled=0\n"
		                       "[rtp]\nbind_address=127.0.0.1\naudio_rtp_port=18000-18999\nvideo_rtp_port=28000-28999\n"
		                       "[video]\ncapture=0\ndisplay=0\nautomatically_initiate=0\nautomatically_accept=0\n"
		                       "[sound]\necho_cancellation=0\n[misc]\nstore_friends=0\n"
		                       "[storage]\nuri=" +
		                       folder + "/linphone.db\ncall_logs_db_uri=null\nzrtp_secrets_db_uri=null\n";
		LinphoneConfig *config = linphone_factory_create_config_from_string(f, rc.c_str());
		m_core = linphone_factory_create_core_with_config_3(f, config, nullptr);
		// The core has been built from the configuration, so the configuration's own reference can
		// be released here.
		linphone_config_unref(config);
		if (!m_core)
			return false;
		// The callbacks are lambdas without captures, so they can serve as C function pointers;
		// they reach this object through the core's user data via self().
		linphone_core_set_user_data(m_core, this);
		LinphoneCoreCbs *cbs = linphone_factory_create_core_cbs(f);
		linphone_core_cbs_set_call_state_changed(
		    cbs, [](LinphoneCore *lc, LinphoneCall *, LinphoneCallState s, const char *) {
			    self(lc)->m_state = s;
			    if (s == LinphoneCallStateConnected)
				    self(lc)->m_answeredAt = Clock::now(); // several states can pass in one iteration
		    });
		linphone_core_cbs_set_account_registration_state_changed(
		    cbs, [](LinphoneCore *lc, LinphoneAccount *, LinphoneRegistrationState s, const char *) {
			    // m_registered follows the latest state, so a later failure sets it back to false.
			    self(lc)->m_registered = s == LinphoneRegistrationOk;
		    });
		linphone_core_cbs_set_notify_received(
		    cbs, [](LinphoneCore *lc, LinphoneEvent *, const char *name, const LinphoneContent *) {
			    // Only message-summary NOTIFYs are timed; any other event name is ignored.
			    if (name && std::string(name) == "message-summary")
				    self(lc)->m_notifiedAt = Clock::now();
		    });
		linphone_core_add_callbacks(m_core, cbs);
		linphone_core_cbs_unref(cbs);
		// Sound is taken from files instead of a device, and both the play file and the record
		// file are left unset.
		linphone_core_set_use_files(m_core, TRUE);
		linphone_core_set_play_file(m_core, nullptr);
		linphone_core_set_record_file(m_core, nullptr);
		linphone_core_enable_video_capture(m_core, FALSE);
		linphone_core_enable_video_display(m_core, FALSE);
		linphone_core_set_primary_contact(m_core, "sip:carol@127.0.0.1");
		if (linphone_core_start(m_core) != 0)
			return false;

		LinphoneAccountParams *params = linphone_core_create_account_params(m_core);
		LinphoneAddress *identity = linphone_factory_create_address(f, "sip:carol@127.0.0.1");
		linphone_account_params_set_identity_address(params, identity);
		linphone_address_unref(identity);
		// The outbound proxy setting sends every request through this server address, as the
		// layer's account does.
		linphone_account_params_set_server_addr(params, "sip:127.0.0.1:5099;transport=udp");
		linphone_account_params_set_outbound_proxy_enabled(params, TRUE);
		linphone_account_params_set_register_enabled(params, TRUE);
		linphone_account_params_set_publish_enabled(params, FALSE);
		LinphoneAccount *account = linphone_core_create_account(m_core, params);
		linphone_account_params_unref(params);
		linphone_core_add_account(m_core, account);
		linphone_core_set_default_account(m_core, account);
		linphone_account_unref(account);
		LinphoneAuthInfo *auth = linphone_factory_create_auth_info(
		    f, "carol", nullptr, KamailioRig::password("carol").c_str(), nullptr, nullptr, nullptr);
		linphone_core_add_auth_info(m_core, auth);
		linphone_auth_info_unref(auth);
		// Callbacks fire only inside linphone_core_iterate, so start drives the loop itself and
		// succeeds only if registration is reported within 10 s.
		return iterateUntil([&] { return m_registered; }, 10s);
	}
	~Direct()
	{
		if (m_core) {
			linphone_core_stop(m_core);
			linphone_core_unref(m_core);
		}
	}
	// Sleeps until an absolute schedule that advances 10 ms per pass, so the time spent in iterate
	// does not stretch the period. A slow pass makes sleep_until return at once. done is checked
	// after each iterate, and the method returns false once the timeout ends.
	bool iterateUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
	{
		const auto end = Clock::now() + timeout;
		auto next = Clock::now();
		while (Clock::now() < end) {
			linphone_core_iterate(m_core);
			if (done())
				return true;
			next += 10ms;
			std::this_thread::sleep_until(next);
		}
		return false;
	}
	// INVITE to the answer; nullopt when the call failed.
	std::optional<double> call(const std::string &uri)
	{
		// Resets the state left by the previous call so it cannot satisfy this call's wait.
		m_state = LinphoneCallStateIdle;
		m_answeredAt.reset();
		LinphoneCallParams *params = linphone_core_create_call_params(m_core, nullptr);
		linphone_call_params_enable_video(params, FALSE);
		LinphoneAddress *to = linphone_factory_create_address(linphone_factory_get(), uri.c_str());
		// The clock is read just before the INVITE is sent, matching the layer's measurement taken
		// before Tavrel_call.
		const auto sent = Clock::now();
		LinphoneCall *call = linphone_core_invite_address_with_params(m_core, to, params);
		linphone_address_unref(to);
		linphone_call_params_unref(params);
		if (!call)
			return std::nullopt;
		// The extra reference keeps the call valid through terminate and release until the unref
		// below.
		linphone_call_ref(call);
		// The wait also ends on Error or Released, where no Connected time exists, so success
		// needs m_answeredAt as well.
		const bool answered =
		    iterateUntil(
		        [&] {
			        return m_answeredAt || m_state == LinphoneCallStateError || m_state == LinphoneCallStateReleased;
		        },
		        10s) &&
		    m_answeredAt;
		// The call is hung up and released even when it was not answered, so the next round starts
		// with no call.
		linphone_call_terminate(call);
		iterateUntil([&] { return m_state == LinphoneCallStateReleased; }, 10s);
		linphone_call_unref(call);
		if (!answered)
			return std::nullopt;
		return ms(*m_answeredAt - sent);
	}
	// A NOTIFY sent from another thread to the handler here.
	std::optional<double> notified(int count)
	{
		m_notifiedAt.reset();
		std::promise<Clock::time_point> sentAt;
		auto sent = sentAt.get_future();
		// The NOTIFY is sent from another thread because this thread must keep iterating for the
		// core to receive it. The send time is taken in that thread immediately before sending.
		auto answer = std::async(std::launch::async, [&] {
			sentAt.set_value(Clock::now());
			return MwiNotifier::notify("carol", count, 0);
		});
		const bool got = iterateUntil([&] { return m_notifiedAt.has_value(); }, 5s);
		// Iteration continues until the notifier has its answer, so answer.get() below never
		// blocks while the core stands idle.
		iterateUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }, 5s);
		// The notifier's return is compared with 200, the status of a successful answer.
		if (!got || answer.get() != 200)
			return std::nullopt;
		return ms(*m_notifiedAt - sent.get());
	}

private:
	static Direct *self(LinphoneCore *lc) { return static_cast<Direct *>(linphone_core_get_user_data(lc)); }
	LinphoneCore *m_core = nullptr;
	LinphoneCallState m_state = LinphoneCallStateIdle;
	bool m_registered = false;
	std::optional<Clock::time_point> m_answeredAt;
	std::optional<Clock::time_point> m_notifiedAt;
};

// median copies and sorts the values; an even count averages the two middle ones. For example,
// {4,1,3,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5. Empty input gives 0.
struct Stats {
	std::vector<double> values;
	double median() const
	{
		if (values.empty())
			return 0;
		auto v = values;
		std::sort(v.begin(), v.end());
		return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
	}
	double mean() const
	{
		return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
	}
};

// Each ratio is layer divided by direct, and is printed as 0 when the direct figure is 0 instead
// of dividing.
void report(const char *what, const Stats &layer, const Stats &direct)
{
	std::printf("%-28s layer %8.2f ms median %8.2f ms mean   direct %8.2f ms median %8.2f ms mean   "
	            "ratio %.3f (median) %.3f (mean)   n=%zu/%zu\n",
	            what, layer.median(), layer.mean(), direct.median(), direct.mean(),
	            direct.median() > 0 ? layer.median() / direct.median() : 0,
	            direct.mean() > 0 ? layer.mean() / direct.mean() : 0, layer.values.size(), direct.values.size());
}

int fail(const std::string &why)
{
	std::fprintf(stderr, "orvane-bench-tavrel: %s\n", why.c_str());
	return 1;
}

// The order of steps is the server, then the auto-answering peer, then the layer's registration,
// then the direct core. Each one must come up before the next, and any failure returns 1 with its
// reason.
int run(int rounds, const std::string &home)
{
	KamailioRig rig;
	if (!rig.start())
		return fail("server: " + rig.error());
	PeerClient bob("bob");
	if (!bob.start() || !bob.registerUser("bob", KamailioRig::password("bob")) || !bob.command("autoanswer on"))
		return fail("peer: " + bob.error() + "\n" + bob.transcript());

	Dispatcher events;
	int error = -1;
	TAVREL_HANDLE h = Tavrel_initialize(&events, TAVREL_TRANSPORT_UDP, 0, "", 5, "Orvane bench", 0, 0, &error);
	if (!h)
		return fail("Tavrel_initialize: error " + std::to_string(error));
	// Uninitializes the layer on every return after Tavrel_initialize succeeded, including the
	// failure paths.
	struct Closer {
		TAVREL_HANDLE h;
		~Closer() { Tavrel_unInitialize(h); }
	} closer{h};
	// Registration is confirmed only by the TAVREL_REGISTER_SUCCESS event; session 0 accepts it
	// from any session.
	if (Tavrel_setUser(h, "alice", "Alice", "alice", KamailioRig::password("alice").c_str(), "", 0, "", "127.0.0.1",
	                   KamailioRig::kPort, "", 0, "", 0) != 0 ||
	    Tavrel_registerServer(h, 600, 0) != 0 || !events.take(TAVREL_REGISTER_SUCCESS, 0, 10s))
		return fail("the layer did not register");

	Direct direct;
	if (!direct.start(home + "/direct"))
		return fail("liblinphone used directly did not register");

	Stats layerSetUp, directSetUp, layerNotify, directNotify;
	// Alternating, so that both see the same machine; the first round of each warms up and is not counted.
	for (int i = 0; i <= rounds; ++i) {
		const auto sent = Clock::now();
		const int session = Tavrel_call(h, "bob", 1, 0);
		// A session id of 0 or less is treated as a failed call and is not waited on.
		const auto answered = session > 0 ? events.take(TAVREL_INVITE_ANSWERED, session, 10s) : std::nullopt;
		Tavrel_hangUp(h, session);
		// Waiting for the peer's Released line makes sure the peer is free before the direct call
		// rings it.
		if (!answered || !bob.waitFor("^call-state Released$", 10s))
			return fail("call " + std::to_string(i) + " through the layer\n" + bob.transcript());
		if (i > 0)
			layerSetUp.values.push_back(ms(*answered - sent));

		const auto took = direct.call("sip:bob@127.0.0.1");
		if (!took || !bob.waitFor("^call-state Released$", 10s))
			return fail("call " + std::to_string(i) + " directly\n" + bob.transcript());
		if (i > 0)
			directSetUp.values.push_back(*took);

		const auto notifySent = Clock::now();
		// notify runs on this thread and blocks, but the layer queues the event in the dispatcher,
		// so take() still finds it even when it arrived before notify returned.
		const bool ok = MwiNotifier::notify("alice", i + 1, 0) == 200;
		const auto handed = events.take(TAVREL_WAITING_MESSAGE, 0, 5s);
		if (!ok || !handed)
			return fail("NOTIFY " + std::to_string(i) + " through the layer");
		if (i > 0)
			layerNotify.values.push_back(ms(*handed - notifySent));
		const auto direct24 = direct.notified(i + 1);
		if (!direct24)
			return fail("NOTIFY " + std::to_string(i) + " directly");
		if (i > 0)
			directNotify.values.push_back(*direct24);
	}

	std::printf("orvane-bench-tavrel: %d rounds against a peer on 127.0.0.1 through the rig's server\n", rounds);
	report("call set-up (INVITE-answer)", layerSetUp, directSetUp);
	report("event hand-over (NOTIFY)", layerNotify, directNotify);
	// Percentage by which the layer's median exceeds the direct one. For example, 21 ms against 20
	// ms gives (1.05 − 1) × 100 = +5.0 %, which is not under 5 and so prints "not met".
	const double overhead = directSetUp.median() > 0 ? (layerSetUp.median() / directSetUp.median() - 1) * 100 : 0;
	std::printf("call set-up overhead of the layer: %+.1f %% (target: under 5 %%): %s\n", overhead,
	            overhead < 5 ? "met" : "not met");
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	// A non-numeric argument gives atoi 0, which is clamped to 1; anything above 500 becomes 500.
	const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 500) : 30;
	// A private home: the stack and the sound system write nothing of the user's.
	char pattern[] = "/tmp/orvane-bench-XXXXXX";
	// mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's name.
	if (!mkdtemp(pattern))
		return fail("no temporary folder");
	const std::string home = pattern;
	// HOME is the folder itself and each XDG variable gets its own subfolder. They are overwritten
	// before run(), so both the layer and the direct core see them.
	for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
		const std::string folder = std::string(name) == "HOME" ? home : home + "/" + name;
		std::filesystem::create_directories(folder);
		setenv(name, folder.c_str(), 1);
	}
	// The direct core keeps its database apart from anything the layer writes under the same home.
	std::filesystem::create_directories(home + "/direct");
	const int result = run(rounds, home);
	std::error_code ec;
	// The error_code overload never throws, so a failed removal is ignored and the benchmark's
	// result is still returned.
	std::filesystem::remove_all(home, ec);
	return result;
}
