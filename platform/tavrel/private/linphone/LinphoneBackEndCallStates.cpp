// The stack's call states and transfer states, turned into the SDK's events: one handler per state (or per
// group of states that share one event), all reached from OnCallState.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"
#include "ReferOrder.h"

#include <linphone/core.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace tavrel_linphone;

namespace {

// An event that tells no more than its type.
TavrelEventFields EventOfType(int type)
{
	TavrelEventFields f;
	f.type = type;
	return f;
}

// What the caller of a call that could not be forwarded is answered (LinphoneReasonTemporarilyUnavailable),
// and so what the program is told.
constexpr int kForwardFailedCode = 480;
constexpr const char *kForwardFailedText = "Temporarily Unavailable";

} // namespace

void LinphoneBackEnd::OnCallState(LinphoneCall *call, int state)
{
	Session *s = FindSession(call);
	if (!s) {
		// No session: the call is new, or it was forwarded, or it is over.
		if (state == LinphoneCallStateIncomingReceived)
			OnIncomingCall(call);
		else if (state == LinphoneCallStateOutgoingInit)
			OnOutgoingCallStarted(call);
		return;
	}
	switch (state) {
	case LinphoneCallStateOutgoingProgress:
		OnOutgoingProgress(*s);
		break;
	case LinphoneCallStateOutgoingRinging:
		OnOutgoingRinging(*s, false);
		break;
	case LinphoneCallStateOutgoingEarlyMedia:
		OnOutgoingRinging(*s, true);
		break;
	case LinphoneCallStateConnected:
		OnConnected(*s);
		break;
	case LinphoneCallStateStreamsRunning:
		OnStreamsRunning(*s);
		break;
	case LinphoneCallStatePaused:
		OnPaused(*s);
		break;
	case LinphoneCallStatePausedByRemote:
		OnPausedByRemote(*s);
		break;
	case LinphoneCallStateReferred:
		OnReferred(*s);
		break;
	case LinphoneCallStateError:
		OnCallError(*s);
		break;
	case LinphoneCallStateEnd:
		OnCallEnd(*s);
		break;
	case LinphoneCallStateReleased:
		OnCallReleased(*s);
		break;
	default:
		break;
	}
}

void LinphoneBackEnd::OnIncomingCall(LinphoneCall *call)
{
	// Forwarding answers with a 302 before the user ever sees the call.
	const auto otherCall = [call](auto &p) { return !p.second.released && p.second.call.get() != call; };
	const bool busy = m_sessions.size() > 0 && std::any_of(m_sessions.begin(), m_sessions.end(), otherCall);
	const bool forward = !m_forwardTarget.empty() && (m_forwardMode == 0 || (m_forwardMode == 1 && busy));
	// A target that is no SIP address is not handed to the stack: it would send the 302 with our own contact,
	// and the caller would come back here again and again.
	const AddressRef target =
	    forward
	        ? AddressRef::adopt(linphone_factory_create_address(linphone_factory_get(), ToUri(m_forwardTarget).c_str()))
	        : AddressRef();
	if (target && linphone_call_redirect_to(call, target.get()) == 0)
		return;
	Session &n = AddSession(call, false);
	const LinphoneAddress *remote = linphone_call_get_remote_address(call);
	TavrelEventFields f;
	f.type = TAVREL_INVITE_INCOMING;
	f.displayName = displayName(remote);
	f.remoteUri = addressText(remote);
	const LinphoneCallParams *rp = linphone_call_get_remote_params(call);
	f.video = rp && linphone_call_params_video_enabled(rp);
	RaiseFor(n, f);
	if (forward)
		FailUnforwardedCall(n);
}

// A call the stack could not redirect (a target it cannot use): the program sees it come and fail, and the
// caller is told at once that nobody takes it here, instead of ringing at a call no line shows.
void LinphoneBackEnd::FailUnforwardedCall(Session &s)
{
	s.failed = true;
	TavrelEventFields f;
	f.type = TAVREL_INVITE_FAILURE;
	f.statusCode = kForwardFailedCode;
	f.statusText = kForwardFailedText;
	RaiseFor(s, f);
	linphone_call_decline(s.call.get(), LinphoneReasonTemporarilyUnavailable);
}

void LinphoneBackEnd::OnOutgoingCallStarted(LinphoneCall *call)
{
	Session &n = AddSession(call, true);
	if (m_placingOwnCall)
		return;
	// A call we did not place ourselves: the stack follows a transfer request.
	LinphoneCall *transferer = linphone_call_get_transferer_call(call);
	for (auto &[rid, r] : m_refers) {
		Session *origin = FindSession(r.session);
		if (r.placedSession == 0 && (rid == m_lastRefer || (origin && origin->call.get() == transferer))) {
			r.placedSession = n.id;
			n.referId = rid;
			n.hidden = true;
			break;
		}
	}
}

void LinphoneBackEnd::OnOutgoingProgress(Session &s)
{
	if (s.trying)
		return;
	s.trying = true;
	RaiseFor(s, EventOfType(TAVREL_INVITE_TRYING));
}

void LinphoneBackEnd::OnOutgoingRinging(Session &s, bool earlyMedia)
{
	const int ringing = earlyMedia ? 2 : 1;
	if (s.ringing == ringing)
		return;
	s.ringing = ringing;
	TavrelEventFields f;
	f.type = TAVREL_INVITE_RINGING;
	f.earlyMedia = earlyMedia;
	RaiseFor(s, f);
}

void LinphoneBackEnd::OnConnected(Session &s)
{
	if (s.outgoing && !s.answered) {
		TavrelEventFields f;
		f.type = TAVREL_INVITE_ANSWERED;
		// The answer's own offer of video: the call's current parameters take it in only once the media runs.
		const LinphoneCallParams *rp = linphone_call_get_remote_params(s.call.get());
		f.video = rp && linphone_call_params_video_enabled(rp);
		RaiseFor(s, f);
	}
	s.answered = true;
}

// What waited for the media: a conference join, a hold, the speaker's mute, a transfer and a recording, in
// that order; then the end of a hold by the peer.
void LinphoneBackEnd::OnStreamsRunning(Session &s)
{
	JoinIfPending(s);
	StartVideoWatch(s);
	ApplyPendingVideo(s);
	if (s.holdPending) {
		s.holdPending = false;
		linphone_call_pause(s.call.get());
	}
	if (m_speakerMuted)
		linphone_call_set_speaker_muted(s.call.get(), TRUE);
	SendPendingRefer(s);
	if (s.recordPending) {
		s.recordPending = false;
		linphone_call_start_recording(s.call.get());
	}
	if (s.remoteHeld) {
		s.remoteHeld = false;
		RaiseFor(s, EventOfType(TAVREL_REMOTE_UNHOLD));
	}
}

void LinphoneBackEnd::SendPendingRefer(Session &s)
{
	if (s.referPending.empty() || std::chrono::steady_clock::now() < s.referRetryAt)
		return;
	const std::string uri = std::move(s.referPending);
	s.referPending.clear();
	TransferTo(s, uri);
}

// A peer answers 491 to a REFER that came while its dialog was busy, most often because the REFER overtook the ACK
// of the hold before it. As after a 491 to a re-INVITE, the request goes again once, after a random wait: 2.1 to
// 4 s if this side chose the Call-ID (placed the call), otherwise up to 2 s.
bool LinphoneBackEnd::RetryAfterRequestPending(Session &s)
{
	if (!ReferOrder::TakeRequestPending(CallId(s.call.get())) || s.referRetried || s.referSent.empty())
		return false;
	using std::chrono::milliseconds;
	static std::minstd_rand random{std::random_device{}()};
	const int steps = s.outgoing ? int(210 + random() % 190) : int(random() % 200); // of 10 ms
	s.referRetried = true;
	s.referPending = s.referSent;
	s.referRetryAt = std::chrono::steady_clock::now() + milliseconds(10 * steps);
	return true;
}

void LinphoneBackEnd::OnPaused(Session &s)
{
	s.holdPending = false;
	JoinIfPending(s);
	if (s.resumePending) {
		s.resumePending = false;
		linphone_call_resume(s.call.get());
	}
}

void LinphoneBackEnd::OnPausedByRemote(Session &s)
{
	if (s.remoteHeld)
		return;
	s.remoteHeld = true;
	RaiseFor(s, EventOfType(TAVREL_REMOTE_HOLD));
}

void LinphoneBackEnd::OnReferred(Session &s)
{
	const int referId = g_nextRefer++;
	PendingRefer &r = m_refers[referId];
	r.session = s.id;
	r.referTo = text(linphone_call_get_refer_to(s.call.get()));
	m_lastRefer = referId;
	TavrelEventFields f;
	f.type = TAVREL_RECEIVED_REFER;
	f.referId = referId;
	f.referTo = r.referTo;
	f.signalingMessage = "REFER\r\nRefer-To: <" + r.referTo + ">\r\n";
	RaiseFor(s, f);
}

void LinphoneBackEnd::OnCallError(Session &s)
{
	if (s.localEnd || s.failed)
		return;
	s.failed = true;
	const LinphoneErrorInfo *info = linphone_call_get_error_info(s.call.get());
	TavrelEventFields f;
	f.type = TAVREL_INVITE_FAILURE;
	f.statusCode = info ? linphone_error_info_get_protocol_code(info) : 0;
	f.statusText = info ? text(linphone_error_info_get_phrase(info)) : "";
	RaiseFor(s, f);
}

void LinphoneBackEnd::OnCallEnd(Session &s)
{
	if (s.localEnd || s.failed)
		return;
	RaiseFor(s, EventOfType(TAVREL_INVITE_CLOSED));
}

// The stack lets go of the call: so does its session, unless a transfer request still waits for the answer
// to hand the call's events over.
void LinphoneBackEnd::OnCallReleased(Session &s)
{
	FinishRecording(s);
	EndVideo(s);
	ReferOrder::Forget(CallId(s.call.get()));
	// The program keeps its own history; the stack's list of past calls has no limit and nobody reads it.
	if (LinphoneCallLog *log = linphone_call_get_call_log(s.call.get()))
		linphone_core_remove_call_log(m_core, log);
	s.released = true;
	s.call.reset();
	if (!s.hidden)
		m_sessions.erase(s.id);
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
		if (RetryAfterRequestPending(*s))
			return;
		f.type = TAVREL_TRANSFER_FAILURE;
		f.statusText = "Transfer failed";
		break;
	default:
		return;
	}
	RaiseFor(*s, f);
}
