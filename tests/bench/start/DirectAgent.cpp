#include "DirectAgent.h"

#include "rig/KamailioRig.h"

#include <linphone/core.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>

namespace {

// Written by the handlers and read by the loop; volatile sig_atomic_t keeps a write made in a
// handler visible to the loop.
volatile std::sig_atomic_t g_ending = 0;
volatile std::sig_atomic_t g_calling = 0;
constexpr auto kIteratePeriod = std::chrono::milliseconds(20);
constexpr int kUnregisterIterations = 150; // 3 s at the period

std::string config(const std::string &folder)
{
	// No watch of the network (the agent says it is there): a namespace with only loopback has no default route,
	// which the watch takes for a network gone, dropping the registration unsent after a few seconds. The program
	// does the same.
	return "[sip]\nsip_port=-1\nsip_tcp_port=0\nsip_tls_port=0\nuse_ipv6=0\nguess_hostname=0\nauto_net_state_mon=0\n"
	       "[net]\ndns_srv_enabled=0\n[rtp]\naudio_rtp_port=18000-18999\nvideo_rtp_port=28000-28999\n"
	       "[video]\ncapture=0\ndisplay=0\nautomatically_initiate=0\nautomatically_accept=0\n"
	       "[sound]\necho_cancellation=0\n[misc]\nstore_friends=0\n[storage]\nuri=" +
	       folder + "/linphone.db\ncall_logs_db_uri=null\nzrtp_secrets_db_uri=null\n";
}

void NoteSignInStart(const std::string &folder)
{
	timespec now{};
	clock_gettime(CLOCK_REALTIME, &now);
	// Nanoseconds since the epoch as one integer, e.g. 12 s and 5 ns give 12000000005. It is
	// written before the factory or core exists, so core creation falls inside the timed sign-in.
	std::ofstream(folder + "/" + kDirectAgentSignInFile) << (long long)now.tv_sec * 1000000000LL + now.tv_nsec << "\n";
}

} // namespace

int RunDirectAgent(const std::string &folder, const std::string &user)
{
	std::signal(SIGTERM, [](int) { g_ending = 1; });
	std::signal(SIGUSR1, [](int) { g_calling = 1; });
	NoteSignInStart(folder);
	LinphoneFactory *factory = linphone_factory_get();
	LinphoneConfig *rc = linphone_factory_create_config_from_string(factory, config(folder).c_str());
	LinphoneCore *core = linphone_factory_create_core_with_config_3(factory, rc, nullptr);
	linphone_config_unref(rc);
	if (!core || linphone_core_start(core) != 0)
		return 1;
	linphone_core_set_network_reachable(core, TRUE);
	const std::string identity = "sip:" + user + "@" + KamailioRig::kDomain;
	LinphoneAccountParams *params = linphone_core_create_account_params(core);
	LinphoneAddress *address = linphone_factory_create_address(factory, identity.c_str());
	linphone_account_params_set_identity_address(params, address);
	linphone_address_unref(address);
	linphone_account_params_set_server_addr(params, "sip:127.0.0.1:5099;transport=udp");
	linphone_account_params_set_outbound_proxy_enabled(params, TRUE);
	linphone_account_params_set_register_enabled(params, TRUE);
	linphone_account_params_set_publish_enabled(params, FALSE);
	LinphoneAccount *account = linphone_core_create_account(core, params);
	linphone_account_params_unref(params);
	LinphoneAuthInfo *auth = linphone_factory_create_auth_info(
	    factory, user.c_str(), nullptr, KamailioRig::password(user).c_str(), nullptr, nullptr, nullptr);
	linphone_core_add_auth_info(core, auth);
	linphone_auth_info_unref(auth);
	linphone_core_add_account(core, account);
	linphone_core_set_default_account(core, account);

	const std::string callee = std::string("sip:") + kDirectAgentCallee + "@" + KamailioRig::kDomain;
	while (!g_ending) {
		if (g_calling) {
			// Cleared before the invite, so a SIGUSR1 that arrives during the invite is kept for
			// the next pass instead of being lost.
			g_calling = 0;
			linphone_core_invite(core, callee.c_str());
		}
		linphone_core_iterate(core);
		std::this_thread::sleep_for(kIteratePeriod);
	}
	// The account's params are copied, changed and set back; with registration off, the following
	// iterations send the unregistration.
	LinphoneAccountParams *off = linphone_account_params_clone(linphone_account_get_params(account));
	linphone_account_params_set_register_enabled(off, FALSE);
	linphone_account_set_params(account, off);
	linphone_account_params_unref(off);
	// Bounded at 150 passes of 20 ms each plus what each iterate takes; it stops early once the
	// registrar has confirmed the removal.
	for (int i = 0; i < kUnregisterIterations && linphone_account_get_state(account) != LinphoneRegistrationCleared;
	     ++i) {
		linphone_core_iterate(core);
		std::this_thread::sleep_for(kIteratePeriod);
	}
	const bool cleared = linphone_account_get_state(account) == LinphoneRegistrationCleared;
	if (!cleared)
		std::fprintf(stderr, "direct agent: registration %s after unregistering\n",
		             linphone_registration_state_to_string(linphone_account_get_state(account)));
	linphone_account_unref(account);
	linphone_core_stop(core);
	linphone_core_unref(core);
	// 1 is also returned above when the core could not be made or started.
	return cleared ? 0 : 1;
}
