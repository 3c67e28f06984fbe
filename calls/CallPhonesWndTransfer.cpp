// The transfer events: the progress of a transfer this side asked for (events 18 to 21) and a transfer request
// from the remote party (event 15).
#include "calls/CallPhonesWnd.h"

#include "calls/CallLinesHost.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include <cstring>
#include <vector>

namespace {

CString Text(int key) { return theStrings().Get(L"CALL_WND", key); }

constexpr int kSignalingBufferSize = 65536;

std::string EventText(const SdkEvent &event, int (SdkEvent::*read)(char *, int) const)
{
	char buffer[TAVREL_TEXT_SIZE];
	std::memset(buffer, 0, sizeof buffer);
	(event.*read)(buffer, int(sizeof buffer));
	return buffer;
}

} // namespace

void CCallPhonesWnd::OnTransferProgress(SdkEvent *event)
{
	const int line = FindCallLine(*event);
	if (line < 0)
		return;
	const CString target = AnsiToWide(EventText(*event, &SdkEvent::GetReferTo));
	const CString status = Text(30019) + (target.IsEmpty() ? CString(L"...") : L": " + target);
	SetLineText(status, line, LABEL_STATUS, line == m_activeLine, true);
}

void CCallPhonesWnd::OnTransferTrying(SdkEvent *event) { SetCallStatus(*event, Text(30020)); }

void CCallPhonesWnd::OnTransferSucceeded(SdkEvent *event)
{
	const int line = FindCallLine(*event);
	if (line < 0)
		return;
	// The call now goes on between the other two parties: it ends here like any call, but the history has no
	// entry for it.
	const int session = m_lines[line].GetSessionId();
	Tavrel_hangUp(Handle(), session);
	KillCallTimer(line);
	m_lines[line].Reset();
	SetLineText(Text(30021), line, LABEL_STATUS, line == m_activeLine, true);
	OnLineEnded(line, session);
}

void CCallPhonesWnd::OnTransferFailed(SdkEvent *event)
{
	const int line = FindCallLine(*event);
	if (line < 0)
		return;
	const CString status = Text(30022) + AnsiToWide(EventText(*event, &SdkEvent::GetStatusText));
	SetLineText(status, line, LABEL_STATUS, line == m_activeLine, true);
	// The call waited on the transfer's own hold, which leaves the held flag: it goes on only while the user is
	// on its line. Held by the user, or by a switch to another line, it stays held.
	const Session &session = m_lines[line];
	if (line == m_activeLine && !session.IsHeld())
		Tavrel_unHold(Handle(), session.GetSessionId());
}

void CCallPhonesWnd::OnReferReceived(SdkEvent *event)
{
	const TAVREL_HANDLE handle = Handle();
	const int referId = event->GetReferId();
	// Only a connected call may hand itself over, and only to a SIP or telephone address.
	const int from = FindCallLine(*event);
	const int line = FindFreeLine();
	if (from < 0 || !m_lines[from].IsActive() || line < 0 ||
	    !IsAcceptableReferTarget(EventText(*event, &SdkEvent::GetReferTo))) {
		Tavrel_rejectRefer(handle, referId);
		return;
	}
	Session &target = m_lines[line];
	target.SetActive(true);

	std::vector<char> signaling(kSignalingBufferSize, 0);
	event->GetSignalingMessage(signaling.data(), int(signaling.size()));
	// The call that asked waits on hold for the new one; a call the user held stays the user's.
	Session &referring = m_lines[from];
	const bool holdHere = !referring.IsHeld();
	if (holdHere) {
		Tavrel_hold(handle, referring.GetSessionId());
		referring.SetHeld(true);
	}
	const int session = Tavrel_acceptRefer(handle, referId, signaling.data());
	if (session <= 0) {
		target.Reset();
		if (holdHere) {
			Tavrel_unHold(handle, referring.GetSessionId());
			referring.SetHeld(false);
		}
		return;
	}
	CallLinesHost *host = m_pHost;
	Tavrel_setRemoteVideoWindow(handle, session, host ? host->GetRemoteVideoWnd() : nullptr);
	target.SetSessionId(session);
	target.SetActive(true);
	target.m_transferAccepted = true;
	target.m_referringSession = referring.GetSessionId();
	SelectLine(line);
}
