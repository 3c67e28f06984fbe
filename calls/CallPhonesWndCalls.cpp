// The call events on the lines: an incoming call taking a line, the progress of a call, its connection and
// its end by the remote side or by failure.
#include "calls/CallPhonesWnd.h"

#include "calls/CallLinesHost.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/Yealink.h"
#include "localisation/LanguageStrings.h"

#include <cstring>

namespace {

CString Text(int key) { return theStrings().Get(L"CALL_WND", key); }

// An event text read into a zeroed buffer.
template <typename Read> std::string EventText(Read read)
{
	char buffer[TAVREL_TEXT_SIZE];
	std::memset(buffer, 0, sizeof buffer);
	read(buffer, int(sizeof buffer));
	return buffer;
}

} // namespace

int CCallPhonesWnd::FindCallLine(const SdkEvent &event) const
{
	// A free line holds no call, whatever id it last had: an event for a call that is gone (posted before
	// the line ended, handled after) or that never had a line must not act on the lines that are busy now.
	if (event.GetSessionId() <= 0)
		return -1;
	const int line = FindLineBySession(event);
	return (line > 0 && !m_lines[line].IsFree()) ? line : -1;
}

void CCallPhonesWnd::OnIncomingCall(SdkEvent *event)
{
	CallLinesHost *host = m_pHost;
	const int line = FindFreeLine();
	if (line < 0) {
		// Nothing of a call that found no line is shown, kept or recorded.
		Tavrel_rejectCall(Handle(), event->GetSessionId(), 486);
		return;
	}
	m_clearNumber = 1;

	const std::string uri = EventText([&](char *b, int n) { return event->GetRemoteUri(b, n); });
	Session &session = m_lines[line];
	session.m_info.StampStartTime();
	session.m_info.SetFromText(AnsiToWide(uri));
	session.m_info.SetToText(AnsiToWide(theUser().UserName));
	session.m_info.m_callType = CALL_INCOMING;
	session.m_video = event->HasVideo();

	// Shown even when another line is active: the user sees which line the call took.
	CString where = Text(30015);
	where.AppendFormat(L"%d: ", line);
	SetLineText(where, line, LABEL_STATUS, true, true);

	const std::string name = EventText([&](char *b, int n) { return event->GetDisplayName(b, n); });
	// Without a display name the address stands alone, not behind a blank.
	const CString displayName = CStringFromUtf8(name);
	const CString caller = (displayName.IsEmpty() ? CString() : displayName + L" ") + L"<" + AnsiToWide(uri) + L">";
	SetLineText(caller, line, LABEL_PARTY, true, true);
	// The line's time text still shows the previous call's duration.
	SetLineText(Text(30003), line, LABEL_TIME, line == m_activeLine, true);
	if (host)
		host->GetHandset().SetDialText(caller);

	if (IsDndChecked()) {
		Tavrel_rejectCall(Handle(), event->GetSessionId(), 486);
		SetLineText(Text(30016), m_activeLine, LABEL_STATUS, true, true);
		AddHistoryRecord(line);
		session.SetIncoming(false);
		return;
	}

	session.SetIncoming(true);
	if (host) {
		host->BringToFront();
		host->ShowCallPhonesTab();
	}
	bool busy = false;
	for (int other = 1; other <= LineCount; ++other)
		busy = busy || m_lines[other].IsActive();
	session.SetSessionId(event->GetSessionId());

	if (!busy && IsAutoAnswerChecked()) {
		AutoAnswer(line, event);
		return;
	}
	if (!busy && line == m_activeLine) {
		PlayKey('i');
		SetTimer(TIMER_RING_IN, 4000);
	}
}

void CCallPhonesWnd::AutoAnswer(int line, SdkEvent *event)
{
	if (CallLinesHost *host = m_pHost)
		host->BringToFront();
	m_lines[line].SetSessionId(event->GetSessionId());
	if (line != m_activeLine)
		SelectLine(line);
	AnswerCall();
	PlayKey('m');
}

void CCallPhonesWnd::SetCallStatus(const SdkEvent &event, const CString &status)
{
	const int line = FindCallLine(event);
	if (line > 0)
		SetLineText(status, line, LABEL_STATUS, line == m_activeLine, true);
}

void CCallPhonesWnd::OnTrying(SdkEvent *event) { SetCallStatus(*event, Text(30001)); }

void CCallPhonesWnd::OnRinging(SdkEvent *event)
{
	const int line = FindCallLine(*event);
	if (line < 0)
		return;
	m_clearNumber = 0;
	if (!event->IsEarlyMedia()) {
		PlayKey('v');
		SetTimer(TIMER_RING_BACK, 4000);
	}
	SetLineText(Text(30017), line, LABEL_STATUS, line == m_activeLine, true);
}

void CCallPhonesWnd::OnCallConnected(SdkEvent *event)
{
	const int line = FindCallLine(*event);
	if (line < 0)
		return;
	KillTimer(TIMER_RING_BACK);
	Session &session = m_lines[line];
	if (m_recording)
		StartRecord(event->GetSessionId(), false);
	session.SetActive(true);
	session.m_video = event->HasVideo();
	session.m_info.StampStartTick();

	SetLineText(Text(30004), line, LABEL_STATUS, line == m_activeLine, true);
	if (CallLinesHost *host = m_pHost) {
		host->BringToFront();
		host->ShowCallPhonesTab();
	}
	StartCallTimer(line);
	OnLineConnected(line);
	EnableHold(true);
	EnableTransfer(true);

	if (!session.m_transferAccepted)
		return;
	// The call that asked for the transfer is replaced by this one: it goes without a history entry.
	const int referring = session.m_referringSession;
	for (int other = 1; referring > 0 && other <= LineCount; ++other) {
		if (other == line || m_lines[other].GetSessionId() != referring)
			continue;
		Tavrel_hangUp(Handle(), referring);
		SetLineText(Text(30012), other, LABEL_STATUS, other == m_activeLine, true);
		m_lines[other].Reset();
		KillCallTimer(other);
		m_conference.Remove(referring);
		break;
	}
	session.m_transferAccepted = false;
	session.m_referringSession = 0;
}

void CCallPhonesWnd::OnCallFailed(SdkEvent *event)
{
	const int line = FindCallLine(*event);
	if (line < 0)
		return;
	KillTimer(TIMER_RING_BACK);
	KillTimer(TIMER_RING_IN);
	m_clearNumber = 1;
	PlayKey('t');
	ClearComboText();

	CString text = AnsiToWide(EventText([&](char *b, int n) { return event->GetStatusText(b, n); }));
	text.AppendFormat(L" %d", event->GetStatusCode());
	Session &session = m_lines[line];
	if (!session.m_transferAccepted) {
		SetLineText(text, line, LABEL_STATUS, line == m_activeLine, true);
		EndLine(line);
		return;
	}
	// A call from an accepted transfer request failed: back to the call that asked for it, no history entry.
	int referringLine = -1;
	for (int other = 1; session.m_referringSession > 0 && other <= LineCount; ++other) {
		if (other != line && m_lines[other].GetSessionId() == session.m_referringSession) {
			referringLine = other;
			break;
		}
	}
	if (referringLine == m_activeLine) {
		Tavrel_unHold(Handle(), session.m_referringSession);
		m_lines[referringLine].SetHeld(false);
	}
	SetLineText(text, line, LABEL_STATUS, line == m_activeLine, true);
	if (referringLine > 0)
		SelectLine(referringLine);
	session.Reset();
}

void CCallPhonesWnd::OnCallClosed(SdkEvent *event)
{
	const int line = FindCallLine(*event);
	if (line < 0)
		return;
	KillTimer(TIMER_RING_BACK);
	KillTimer(TIMER_RING_IN);
	m_clearNumber = 1;
	PlayKey('t');
	// The keys pressed during the call are no number to dial next, as after the user's own hang-up.
	if (line == m_activeLine)
		ClearComboText();
	SetLineText(Text(30012), line, LABEL_STATUS, line == m_activeLine, true);
	EndLine(line);
}

void CCallPhonesWnd::OnRemoteHold(SdkEvent *event) { SetCallStatus(*event, Text(30018)); }

void CCallPhonesWnd::OnRemoteUnhold(SdkEvent *event) { SetCallStatus(*event, Text(30004)); }

void CCallPhonesWnd::OnLineConnected(int line)
{
	CallLinesHost *host = m_pHost;
	if (line == m_activeLine) {
		if (host && m_lines[line].m_video)
			host->StartLocalVideo();
		UpdateHoldButtons();
	}
	JoinConference(line);
	ShowConferenceText(L"");
	if (host && theOptions().AutoSendVideo)
		host->SendVideo(true);
	if (host)
		host->EnableToolbarHangUp(true);
}

void CCallPhonesWnd::OnLineEnded(int line, int session)
{
	CallLinesHost *host = m_pHost;
	if (host && line == m_activeLine && m_conference.GetCount() < 2) {
		host->StartLocalVideo();
		host->SetSendVideoButton(false);
	}
	m_conference.Remove(session);
	ShowConferenceText(L"");
	UpdateHoldButtons();
	if (host)
		host->GetHandset().SetDialText(L"");
}

void CCallPhonesWnd::EndLine(int line)
{
	KillCallTimer(line);
	AddHistoryRecord(line);
	const int session = m_lines[line].GetSessionId();
	m_lines[line].Reset();
	OnLineEnded(line, session);
}
