// The account: the user, registration and its watch, message waiting.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"

#include "LocalAddress.h"
#include "RegistrationWatch.h"

#include <linphone/core.h>

#include <algorithm>
#include <cstdlib>

using namespace tavrel_linphone;

namespace {

// The failure a registration that got no answer in time, or whose acceptance lapsed, is reported with.
TavrelEventFields RegistrationTimedOut(const char *reason)
{
	constexpr int kRequestTimeout = 408;
	TavrelEventFields f;
	f.type = TAVREL_REGISTER_FAILURE;
	f.statusCode = kRequestTimeout;
	f.statusText = reason;
	return f;
}

} // namespace

// --- account -----------------------------------------------------------------------------------------------

int LinphoneBackEnd::SetUser(const std::string &user, const std::string &displayName, const std::string &authName,
                             const std::string &password, const std::string &localIp, int localPort,
                             const std::string &domain, const std::string &proxy, int proxyPort,
                             const std::string &stun, int stunPort, const std::string &outbound, int outboundPort)
{
	if (user.empty() || proxy.empty())
		return -1;
	m_user = {user, displayName, authName,  password,  localIp,  domain,       proxy,
	          stun, outbound,    localPort, proxyPort, stunPort, outboundPort, true};

	// Bind SIP and RTP where the server reaches us: that address is the one our SDP must name.
	const bool viaOutbound = !outbound.empty() && outboundPort > 0;
	LocalAddress local{localIp, localIp.find(':') != std::string::npos};
	// A wildcard means "any" to the caller, but bound as it is the stack would advertise it as the media address,
	// and no peer can send there: it is the address towards the server as well.
	if (local.address.empty() || IsWildcardAddress(local.address)) {
		const std::string server = viaOutbound ? outbound : proxy;
		local = LocalAddressFor(server, viaOutbound ? outboundPort : proxyPort);
		if (local.address.empty())
			logLine(BCTBX_LOG_ERROR,
			        "no route to the SIP server " + server + ": the media address is left to the stack");
	}
	const std::string bind = local.address;
	LinphoneConfig *config = linphone_core_get_config(m_core);
	linphone_core_enable_ipv6(m_core, local.ipv6);
	linphone_config_set_string(config, "sip", "bind_address", bind.empty() ? nullptr : bind.c_str());
	linphone_config_set_string(config, "rtp", "bind_address", bind.empty() ? nullptr : bind.c_str());
	TransportsRef transports = TransportsRef::adopt(linphone_factory_create_transports(linphone_factory_get()));
	const int port = localPort > 0 ? localPort : LC_SIP_TRANSPORT_RANDOM;
	const bool tcp = m_options.transport == TAVREL_TRANSPORT_TCP;
	const bool tls = m_options.transport == TAVREL_TRANSPORT_TLS;
	linphone_transports_set_udp_port(transports.get(), tcp || tls ? 0 : port);
	linphone_transports_set_tcp_port(transports.get(), tcp ? port : 0);
	linphone_transports_set_tls_port(transports.get(), tls ? port : 0);
	const int status = linphone_core_set_transports(m_core, transports.get());
	transports.reset();
	if (status != 0)
		return -1;
	{
		const TransportsRef used = TransportsRef::adopt(linphone_core_get_transports_used(m_core));
		m_sipPort = tcp   ? linphone_transports_get_tcp_port(used.get())
		            : tls ? linphone_transports_get_tls_port(used.get())
		                  : linphone_transports_get_udp_port(used.get());
	}
	GuardSipPort(tcp || tls ? 0 : m_sipPort);
	const std::string host = domain.empty() ? proxy : domain;
	std::string contact = "sip:" + user + "@" + (bind.empty() ? host : local.ipv6 ? "[" + bind + "]" : bind);
	linphone_core_set_primary_contact(m_core, contact.c_str());

	linphone_core_clear_all_auth_info(m_core);
	{
		const AuthInfoRef auth = AuthInfoRef::adopt(
		    linphone_factory_create_auth_info(linphone_factory_get(), (authName.empty() ? user : authName).c_str(),
		                                      nullptr, password.c_str(), nullptr, nullptr, nullptr));
		linphone_auth_info_set_username(auth.get(), user.c_str());
		if (!authName.empty())
			linphone_auth_info_set_userid(auth.get(), authName.c_str());
		linphone_core_add_auth_info(m_core, auth.get());
	}

	if (!stun.empty()) {
		const NatPolicyRef nat = NatPolicyRef::adopt(linphone_core_create_nat_policy(m_core));
		const std::string server = stun + ":" + std::to_string(stunPort > 0 ? stunPort : 3478);
		linphone_nat_policy_set_stun_server(nat.get(), server.c_str());
		linphone_nat_policy_enable_stun(nat.get(), TRUE);
		linphone_core_set_nat_policy(m_core, nat.get());
	}
	return 0;
}

void LinphoneBackEnd::ApplyAccount()
{
	const User &u = m_user;
	const std::string host = u.domain.empty() ? u.proxy : u.domain;
	const char *transport = m_options.transport == TAVREL_TRANSPORT_TCP   ? "tcp"
	                        : m_options.transport == TAVREL_TRANSPORT_TLS ? "tls"
	                                                                      : "udp";
	const bool viaOutbound = !u.outbound.empty() && u.outboundPort > 0;
	const std::string server = "sip:" + (viaOutbound ? u.outbound : u.proxy) + ":" +
	                           std::to_string(viaOutbound ? u.outboundPort : (u.proxyPort > 0 ? u.proxyPort : 5060)) +
	                           ";transport=" + transport;
	LinphoneFactory *factory = linphone_factory_get();
	const AccountParamsRef params =
	    AccountParamsRef::adopt(m_account ? linphone_account_params_clone(linphone_account_get_params(m_account.get()))
	                                      : linphone_core_create_account_params(m_core));
	if (const AddressRef identity =
	        AddressRef::adopt(linphone_factory_create_address(factory, ("sip:" + u.user + "@" + host).c_str()))) {
		if (!u.displayName.empty())
			linphone_address_set_display_name(identity.get(), u.displayName.c_str());
		linphone_account_params_set_identity_address(params.get(), identity.get());
	}
	linphone_account_params_set_server_addr(params.get(), server.c_str());
	// Every request goes through the server: it is the one that knows where the others are.
	linphone_account_params_set_outbound_proxy_enabled(params.get(), TRUE);
	linphone_account_params_set_register_enabled(params.get(), TRUE);
	linphone_account_params_set_publish_enabled(params.get(), FALSE);
	linphone_account_params_set_expires(params.get(), m_expires);
	// The realm the server challenges with (a server's own domain, as a rule): with it known, credentials the
	// server accepted once go with every later request of the account, instead of each dialog's first request
	// being refused and sent again. A server with another realm still challenges as before.
	linphone_account_params_set_realm(params.get(), host.c_str());
	if (m_account) {
		linphone_account_set_params(m_account.get(), params.get());
		linphone_account_refresh_register(m_account.get());
	} else {
		m_account = AccountRef::adopt(linphone_core_create_account(m_core, params.get()));
		linphone_core_add_account(m_core, m_account.get());
		linphone_core_set_default_account(m_core, m_account.get());
	}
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
	{
		const AccountParamsRef params =
		    AccountParamsRef::adopt(linphone_account_params_clone(linphone_account_get_params(m_account.get())));
		linphone_account_params_set_register_enabled(params.get(), FALSE);
		linphone_account_set_params(m_account.get(), params.get());
	}
	m_regReported = 0;
	m_regWatch->Ended();
	return 0;
}

void LinphoneBackEnd::CheckRegistrationTimeout()
{
	if (m_regWatch->Lapsed() && m_regReported == 1) {
		m_regReported = 2;
		Raise(RegistrationTimedOut("Registration expired"));
	}
	if (!m_regWaiting || std::chrono::steady_clock::now() < m_regDeadline)
		return;
	m_regWaiting = false;
	if (m_regReported == 0) {
		m_regReported = 2;
		Raise(RegistrationTimedOut("Request Timeout"));
	}
}

void LinphoneBackEnd::OnRegistration(LinphoneAccount *account, int state)
{
	if (account != m_account.get())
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
			linphone_event_terminate(m_mwiEvent.get());
			m_mwiEvent.reset();
		}
		return 0;
	}
	if (!m_account || m_regReported != 1 || m_mwiEvent)
		return 0; // subscribed once registered
	const LinphoneAddress *identity =
	    linphone_account_params_get_identity_address(linphone_account_get_params(m_account.get()));
	LinphoneEvent *event = linphone_core_subscribe(m_core, identity, "message-summary", 3600, nullptr);
	m_mwiEvent = EventRef::addRef(event);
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
