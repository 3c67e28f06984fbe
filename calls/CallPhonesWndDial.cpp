// The user's call commands on the lines: dial (or answer), calls handed over by the main window, hang up,
// and ending every call at sign-out.
#include "calls/CallPhonesWnd.h"

#include "calls/CallLinesHost.h"
#include "core/ProgramObjects.h"
#include "localisation/LanguageStrings.h"

#include "uikit/SkinButton.h"

namespace {

CString Text(int key) { return theStrings().Get(L"CALL_WND", key); }

} // namespace

void CCallPhonesWnd::OnBtnDial()
{
	CallLinesHost *host = m_pHost;
	if (!host || !host->IsRegistered())
		return;
	Session &active = m_lines[m_activeLine];
	if (active.IsActive())
		return;
	// Only this button answers a ringing line.
	if (active.IsIncoming()) {
		AnswerCall();
		return;
	}
	CString number = GetComboText();
	if (number.IsEmpty())
		number = m_lastNumber;
	if (number.IsEmpty())
		return;
	const bool placed = MakeCall(number);
	SetLineText(Text(placed ? 30001 : 30000), m_activeLine, LABEL_STATUS, true, true);
}

bool CCallPhonesWnd::DialNumber(const CString &number)
{
	CallLinesHost *host = m_pHost;
	if (!host || !host->IsRegistered())
		return false;
	host->ShowCallPhonesTab();
	if (!m_lines[m_activeLine].IsFree())
		return false;
	const bool placed = MakeCall(number);
	SetLineText(Text(placed ? 30001 : 30000), m_activeLine, LABEL_STATUS, true, true);
	return placed;
}

bool CCallPhonesWnd::AnswerCall()
{
	Session &active = m_lines[m_activeLine];
	if (!active.IsIncoming())
		return false;
	KillTimer(TIMER_RING_IN);
	if (m_recording)
		StartRecord(active.GetSessionId(), false);
	active.SetActive(true);
	active.SetIncoming(false);
	CallLinesHost *host = m_pHost;
	const TAVREL_HANDLE handle = Handle();
	Tavrel_setRemoteVideoWindow(handle, active.GetSessionId(), host ? host->GetRemoteVideoWnd() : nullptr);
	Tavrel_answerCall(handle, active.GetSessionId(), 1);
	active.m_info.StampStartTick();
	SetLineText(Text(30004), m_activeLine, LABEL_STATUS, true, true);
	StartCallTimer(m_activeLine);
	EnableHold(true);
	EnableTransfer(true);
	OnLineConnected(m_activeLine);
	return true;
}

void CCallPhonesWnd::OnBtnHangUp()
{
	PlayKey('t');
	if (m_lines[m_activeLine].IsFree()) {
		ClearNumber(true);
		return;
	}
	m_clearNumber = 1;
	ClearComboText();
	HangUpActive();
}

void CCallPhonesWnd::HangUpActive()
{
	Session &active = m_lines[m_activeLine];
	// A free line has no call to end, and no entry to write.
	if (active.IsFree())
		return;
	const TAVREL_HANDLE handle = Handle();
	if (active.IsIncoming()) {
		active.SetIncoming(false);
		active.SetActive(false);
		KillTimer(TIMER_RING_IN);
		Tavrel_rejectCall(handle, active.GetSessionId(), 486);
	} else {
		KillTimer(TIMER_RING_IN);
		KillTimer(TIMER_RING_BACK);
		Tavrel_hangUp(handle, active.GetSessionId());
		KillCallTimer(m_activeLine);
	}
	SetLineText(Text(30012), m_activeLine, LABEL_STATUS, true, true);
	EndLine(m_activeLine);
}

void CCallPhonesWnd::HangUpAll()
{
	const TAVREL_HANDLE handle = Handle();
	for (int line = 1; line <= LineCount; ++line) {
		Session &session = m_lines[line];
		if (session.IsActive())
			Tavrel_hangUp(handle, session.GetSessionId());
		else if (session.IsIncoming())
			Tavrel_rejectCall(handle, session.GetSessionId(), 486);
		else
			continue;
		AddHistoryRecord(line);
		KillCallTimer(line);
		const int id = session.GetSessionId();
		session.Reset();
		// The ended call leaves the conference too, so no id of it outlives the sign-out.
		m_conference.Remove(id);
	}
	KillTimer(TIMER_RING_IN);
	KillTimer(TIMER_RING_BACK);
}

void CCallPhonesWnd::OnLineButton(UINT nID)
{
	if (nID < IDC_CHK_LINE1 || nID > IDC_CHK_LINE5)
		return;
	SelectLine(int(nID - IDC_CHK_LINE1) + 1);
	// A click on the active line's own box would otherwise leave it unchecked.
	if (CSkinButton *box = Button(IDC_CHK_LINE1 + UINT(m_activeLine - 1)))
		box->SetCheck(BST_CHECKED);
}
