// Line switching and the hold, transfer, conference and recording states the call flow keeps up to date when
// a call connects or ends.
#include "calls/CallPhonesWnd.h"

#include "calls/CallLinesHost.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "uikit/SkinButton.h"

namespace {

CString Text(int key) { return theStrings().Get(L"CALL_WND", key); }

} // namespace

bool CCallPhonesWnd::IsConferenceMode() const
{
	if (!IsConferenceChecked())
		return false;
	for (int line = 1; line <= LineCount; ++line) {
		if (m_lines[line].IsActive())
			return true;
	}
	return false;
}

void CCallPhonesWnd::SelectLine(int line)
{
	if (!IsLine(line) || line == m_activeLine)
		return;
	const int old = m_activeLine;
	if (CSkinButton *box = Button(IDC_CHK_LINE1 + UINT(old - 1)))
		box->SetCheck(BST_UNCHECKED);
	if (CSkinButton *box = Button(IDC_CHK_LINE1 + UINT(line - 1)))
		box->SetCheck(BST_CHECKED);
	if (IsConferenceChecked()) {
		m_activeLine = line;
		return;
	}

	// The old line keeps the texts stored for it: the labels may show texts that are not its own (a conference
	// summary, a text of another line shown everywhere).
	Session &from = m_lines[old];
	m_activeLine = line;
	Session &to = m_lines[line];
	SetComboText(to.GetDialText());
	SetLineText(to.GetPartyText(), line, LABEL_PARTY, true, false);
	SetLineText(to.GetStatusText(), line, LABEL_STATUS, true, false);
	SetLineText(to.GetTimeText(), line, LABEL_TIME, true, false);

	const TAVREL_HANDLE handle = Handle();
	// The held flag is recorded so that coming back to this line resumes it through the unhold
	// branch below.
	if (from.IsActive() && !from.IsHeld()) {
		Tavrel_hold(handle, from.GetSessionId());
		from.SetHeld(true);
	}
	if (to.IsActive() && to.IsHeld()) {
		Tavrel_unHold(handle, to.GetSessionId());
		to.SetHeld(false);
	}
	UpdateHoldButtons();
	if (m_conference.GetCount() > 1 && m_conference.Contains(to.GetSessionId()))
		ShowConferenceText(L"");
	// The host's send-video button follows the newly shown call, and local video starts when that
	// call has m_video set.
	if (CallLinesHost *host = m_pHost) {
		host->SetSendVideoButton(to.IsSendingVideo());
		if (to.m_video)
			host->StartLocalVideo();
	}
}

// Enables the hold box as well as setting its check, so EnableHold(true) also re-enables a box
// that EnableHold(false) turned off.
void CCallPhonesWnd::SetHoldCheck(bool check)
{
	if (CSkinButton *hold = Button(IDC_CHK_HOLD)) {
		hold->EnableWindow(TRUE);
		hold->SetCheck(check ? BST_CHECKED : BST_UNCHECKED);
	}
}

// Disabling only greys the box. Enabling checks it only when the shown line has a call that is
// both active and held.
void CCallPhonesWnd::EnableHold(bool enable)
{
	if (!enable) {
		if (CSkinButton *hold = Button(IDC_CHK_HOLD))
			hold->EnableWindow(FALSE);
		return;
	}
	const Session &active = m_lines[m_activeLine];
	SetHoldCheck(active.IsHeld() && active.IsActive());
}

// The check is cleared whether the box is being enabled or disabled.
void CCallPhonesWnd::EnableTransfer(bool enable)
{
	if (CSkinButton *transfer = Button(IDC_CHK_TRANSFER)) {
		transfer->EnableWindow(enable ? TRUE : FALSE);
		transfer->SetCheck(BST_UNCHECKED);
	}
}

// In conference mode the hold box stays enabled. The transfer box is checked and enabled only when
// the shown line has a call. The early return leaves the toolbar hang-up button as it was.
// Otherwise both boxes follow whether the shown line has a call, and hold is checked only for a
// held call.
void CCallPhonesWnd::UpdateHoldButtons()
{
	CSkinButton *hold = Button(IDC_CHK_HOLD);
	CSkinButton *transfer = Button(IDC_CHK_TRANSFER);
	const Session &active = m_lines[m_activeLine];
	if (IsConferenceMode()) {
		if (hold)
			hold->EnableWindow(TRUE);
		if (transfer) {
			transfer->SetCheck(active.IsActive() ? BST_CHECKED : BST_UNCHECKED);
			transfer->EnableWindow(active.IsActive() ? TRUE : FALSE);
		}
		return;
	}
	if (hold) {
		hold->EnableWindow(active.IsActive() ? TRUE : FALSE);
		hold->SetCheck(active.IsActive() && active.IsHeld() ? BST_CHECKED : BST_UNCHECKED);
	}
	if (transfer) {
		transfer->SetCheck(BST_UNCHECKED);
		transfer->EnableWindow(active.IsActive() ? TRUE : FALSE);
	}
	if (CallLinesHost *host = m_pHost)
		host->EnableToolbarHangUp(active.IsActive());
}

// Needs a valid line, a registered host and the conference box checked. Joining clears the call's
// held flag. Conference::Add drops ids of 0 or less, but the SDK is asked to join with the id as
// it is. Only the shown line's hold box is unchecked.
void CCallPhonesWnd::JoinConference(int line)
{
	CallLinesHost *host = m_pHost;
	if (!IsLine(line) || !host || !host->IsRegistered() || !IsConferenceChecked())
		return;
	Session &session = m_lines[line];
	Tavrel_joinToConference(Handle(), session.GetSessionId());
	m_conference.Add(session.GetSessionId());
	session.SetHeld(false);
	if (line == m_activeLine) {
		if (CSkinButton *hold = Button(IDC_CHK_HOLD))
			hold->SetCheck(BST_UNCHECKED);
	}
}

void CCallPhonesWnd::ShowConferenceText(const CString &text)
{
	if (!text.IsEmpty()) {
		SetLineText(text, m_activeLine, LABEL_STATUS, true, false);
		return;
	}
	if (!IsConferenceChecked())
		return;
	CString summary;
	bool anyInCall = false;
	for (int line = 1; line <= LineCount; ++line) {
		const Session &session = m_lines[line];
		if (!session.IsActive())
			continue;
		anyInCall = true;
		if (!m_conference.Contains(session.GetSessionId()))
			continue;
		if (!summary.IsEmpty())
			summary += L",";
		summary.AppendFormat(L" %d", line);
	}
	SetLineText(anyInCall ? Text(30024) + summary : Text(30023), m_activeLine, LABEL_STATUS, true, false);
}

// The folder is taken from the options and turned from ANSI into UTF-8. With all set, every active
// line is recorded; otherwise only the given session is, and only if it is 0 or more. m_recording
// is set even when no call was recorded.
void CCallPhonesWnd::StartRecord(int session, bool all)
{
	const std::string folder = Utf8FromCString(AnsiToWide(theOptions().recordFolder));
	const char *file = "record_audio_file";
	const TAVREL_HANDLE handle = Handle();
	if (all) {
		for (int line = 1; line <= LineCount; ++line) {
			if (m_lines[line].IsActive())
				Tavrel_startRecord(handle, m_lines[line].GetSessionId(), folder.c_str(), file, 1, 1, 3, 125, 1);
		}
	} else if (session >= 0) {
		Tavrel_startRecord(handle, session, folder.c_str(), file, 1, 1, 3, 125, 1);
	}
	m_recording = true;
}

// Mirrors StartRecord. m_recording is cleared even when no session was stopped.
void CCallPhonesWnd::StopRecord(int session, bool all)
{
	const TAVREL_HANDLE handle = Handle();
	if (all) {
		for (int line = 1; line <= LineCount; ++line) {
			if (m_lines[line].IsActive())
				Tavrel_stopRecord(handle, m_lines[line].GetSessionId());
		}
	} else if (session >= 0) {
		Tavrel_stopRecord(handle, session);
	}
	m_recording = false;
}
