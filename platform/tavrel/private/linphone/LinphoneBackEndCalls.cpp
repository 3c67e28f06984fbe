// Calls: placing, answering, ending, hold, transfer and keys. The stack's call states: LinphoneBackEndCallStates.cpp.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"
#include "ReferOrder.h"
#include "tavrel/private/SipUriLimit.h"

#include <linphone/core.h>

#include <cctype>

using namespace tavrel_linphone;

// --- calls -------------------------------------------------------------------------------------------------

std::string LinphoneBackEnd::ToUri(const std::string &callee) const
{
	// Builds a SIP URI from typed text. All whitespace is dropped first. A sip: or sips: prefix is
	// kept as it stands, text with an @ gets sip: in front, and a bare name gets the account's
	// domain, or its proxy when no domain is set. Example: " 10 1" becomes "sip:101@" plus that
	// host.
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

// The limit is checked on the URI that ToUri builds, not on the typed text, so the added prefix
// and host count too.
bool LinphoneBackEnd::FitsStackLimits(const std::string &address) const
{
	return tavrel::SipUriFitsStack(ToUri(address));
}

// True only when the URI fits the limits and the stack's factory can parse it; the parsed address
// is freed again at once.
bool LinphoneBackEnd::TakesWhole(const std::string &address) const
{
	if (!FitsStackLimits(address))
		return false;
	const std::string uri = ToUri(address);
	return bool(AddressRef::adopt(linphone_factory_create_address(linphone_factory_get(), uri.c_str())));
}

// The record file is set in the call's parameters before the invite, so the stack records into it
// and FinishRecording can later move it to its own name. Returns the session id, or -1 when the
// URI does not parse or the stack places no call.
int LinphoneBackEnd::PlaceCall(const std::string &uri, bool video)
{
	const AddressRef to = AddressRef::adopt(linphone_factory_create_address(linphone_factory_get(), uri.c_str()));
	if (!to)
		return -1;
	const CallParamsRef params = CallParamsRef::adopt(linphone_core_create_call_params(m_core, nullptr));
	UseVideo(params.get(), video);
	const std::string recordFile = NewRecordFile();
	linphone_call_params_set_record_file(params.get(), recordFile.c_str());
	// OnOutgoingCallStarted reads this counter: while it is above zero, a call that starts is ours
	// and is not matched to a transfer request.
	++m_placingOwnCall;
	LinphoneCall *call = linphone_core_invite_address_with_params(m_core, to.get(), params.get()); // lent
	--m_placingOwnCall;
	if (!call)
		return -1;
	// The stack may already have reported the new call, so its session can exist; only otherwise
	// is one added here.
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

int LinphoneBackEnd::Answer(int session, bool video)
{
	Session *s = FindSession(session);
	if (!s || s->outgoing)
		return -1;
	const CallParamsRef params = CallParamsRef::adopt(linphone_core_create_call_params(m_core, s->call.get()));
	const LinphoneCallParams *offer = linphone_call_get_remote_params(s->call.get());
	UseVideo(params.get(), video && offer && linphone_call_params_video_enabled(offer));
	s->recordFile = NewRecordFile();
	linphone_call_params_set_record_file(params.get(), s->recordFile.c_str());
	return linphone_call_accept_with_params(s->call.get(), params.get()) == 0 ? 0 : -1;
}

int LinphoneBackEnd::Reject(int session, int code)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	// Set first, so that OnCallError and OnCallEnd raise no failure or closed event for an end
	// this side chose.
	s->localEnd = true;
	// 603 declines and 480 answers temporarily unavailable; every other code, 486 for one, answers
	// busy.
	const LinphoneReason reason = code == 603   ? LinphoneReasonDeclined
	                              : code == 480 ? LinphoneReasonTemporarilyUnavailable
	                                            : LinphoneReasonBusy;
	const LinphoneCallState state = linphone_call_get_state(s->call.get());
	// Only a call still ringing in is declined with a reason; any other is terminated.
	if (state == LinphoneCallStateIncomingReceived || state == LinphoneCallStateIncomingEarlyMedia)
		return linphone_call_decline(s->call.get(), reason) == 0 ? 0 : -1;
	return linphone_call_terminate(s->call.get()) == 0 ? 0 : -1;
}

int LinphoneBackEnd::HangUp(int session)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	s->localEnd = true;
	return linphone_call_terminate(s->call.get()) == 0 ? 0 : -1;
}

int LinphoneBackEnd::Hold(int session, bool hold)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	// Hold marks a joined call conferenceHeld so JoinConference skips it, and taking it off hold
	// joins it again.
	if (m_conference && m_joined.count(session)) {
		// A joined call on hold leaves the mix until it is taken off hold again.
		s->conferenceHeld = hold;
		s->joinPending = false;
		if (!hold)
			return JoinConference(session);
		if (m_conf && linphone_call_get_conference(s->call.get()) == m_conf.get()) {
			// The stack holds the call it takes out.
			return linphone_core_remove_from_conference(m_core, s->call.get()) < 0 ? -1 : 0;
		}
	}
	const LinphoneCallState state = linphone_call_get_state(s->call.get());
	if (hold) {
		s->resumePending = false;
		if (state == LinphoneCallStatePaused || state == LinphoneCallStatePausing)
			return 0;
		// The stack is still re-inviting the peer (a conference change): hold once that is done.
		if (isChanging(state)) {
			s->holdPending = true;
			return 0;
		}
		return linphone_call_pause(s->call.get()) == 0 ? 0 : -1;
	}
	s->holdPending = false;
	// A resume while the pause is still under way waits for it to finish.
	if (state == LinphoneCallStatePausing) {
		s->resumePending = true;
		return 0;
	}
	if (state != LinphoneCallStatePaused)
		return 0;
	return linphone_call_resume(s->call.get()) == 0 ? 0 : -1;
}

int LinphoneBackEnd::Refer(int session, const std::string &target)
{
	Session *s = FindSession(session);
	if (!s || target.empty())
		return -1;
	const std::string uri = ToUri(target);
	if (!AddressRef::adopt(linphone_factory_create_address(linphone_factory_get(), uri.c_str())))
		return -1;
	// A new transfer clears the retry state, so RetryAfterRequestPending may send this one again
	// after a 491.
	s->referRetried = false;
	s->referRetryAt = {};
	const LinphoneCallState state = linphone_call_get_state(s->call.get());
	// SendPendingRefer sends the waiting target from OnStreamsRunning; a later Refer before then
	// replaces it.
	if (state == LinphoneCallStateConnected || isChanging(state)) {
		// Answered but the media is not set up yet, or a hold or resume still under way: a REFER now gets lost,
		// so it waits for the call to settle.
		s->referPending = uri;
		return 0;
	}
	return TransferTo(*s, uri) ? 0 : -1;
}

bool LinphoneBackEnd::TransferTo(Session &s, const std::string &uri)
{
	const AddressRef to = AddressRef::adopt(linphone_factory_create_address(linphone_factory_get(), uri.c_str()));
	if (!to)
		return false;
	// ReferOrder is told before the REFER goes out and forgets it if the stack will not send it;
	// referSent keeps the target for a retry.
	const std::string callId = CallId(s.call.get());
	ReferOrder::Sent(callId);
	s.referSent = uri;
	if (linphone_call_transfer_to(s.call.get(), to.get()) == 0)
		return true;
	ReferOrder::Forget(callId);
	return false;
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
		// Events held back while the call was hidden are raised now, in their order; a call the
		// stack already released was kept only for this.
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
	// A target starting with sip (sips too) is called as it stands, anything else through ToUri,
	// always without video.
	return PlaceCall(refer.referTo.rfind("sip", 0) == 0 ? refer.referTo : ToUri(refer.referTo), false);
}

int LinphoneBackEnd::RejectRefer(int referId)
{
	auto it = m_refers.find(referId);
	if (it == m_refers.end())
		return -1;
	// localEnd keeps back the ended call's failure and closed events; a released call, kept only
	// for this answer, is erased.
	auto placed = m_sessions.find(it->second.placedSession);
	if (placed != m_sessions.end()) {
		placed->second.held.clear();
		placed->second.hidden = false;
		placed->second.localEnd = true;
		if (placed->second.released)
			m_sessions.erase(placed);
		else
			linphone_call_terminate(placed->second.call.get());
	}
	m_refers.erase(it);
	return 0;
}

int LinphoneBackEnd::SendDtmf(int session, int method, int code)
{
	Session *s = FindSession(session);
	// Codes 0 to 9 send that digit, 10 sends * and 11 sends #; anything else gives -1.
	if (!s || code < 0 || code > 11)
		return -1;
	const char digit = code <= 9 ? char('0' + code) : code == 10 ? '*' : '#';
	// The method is a core-wide setting switched on each send: INFO for TAVREL_DTMF_INFO, RFC 2833
	// events for any other value.
	linphone_core_set_use_info_for_dtmf(m_core, method == TAVREL_DTMF_INFO);
	linphone_core_set_use_rfc2833_for_dtmf(m_core, method != TAVREL_DTMF_INFO);
	return linphone_call_send_dtmf(s->call.get(), digit) == 0 ? 0 : -1;
}
