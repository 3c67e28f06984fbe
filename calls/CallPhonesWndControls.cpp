// The check boxes that act on calls in progress: hold, transfer out, conference, recording and mute, and the
// sending of video on the active line.
#include "calls/CallPhonesWnd.h"

#include "calls/CallLinesHost.h"
#include "calls/MainFrame.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "uikit/SkinButton.h"

#include <string_view>

namespace {

CString Text(int key) { return theStrings().Get(L"CALL_WND", key); }

// ';' starts URI parameters, '?' headers; '<', '>', '"' and ',' would end the Refer-To value or add another.
constexpr std::string_view kRefusedTargetChars = ";?<>\",";
// A transfer target must begin with one of these schemes, matched case-insensitively.
constexpr std::string_view kReferSchemes[] = {"sip:", "sips:", "tel:"};

// Only the characters of text are folded to lower case, so prefix must already be lower case:
// "SIP:alice" matches "sip:".
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
	if (text.size() < prefix.size())
		return false;
	for (size_t i = 0; i < prefix.size(); ++i) {
		const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
		if (c != prefix[i])
			return false;
	}
	return true;
}

} // namespace

// Returns the first control character (below 0x20 or 0x7f) or listed character, e.g. ';' for
// "100;user=phone". The caller reads 0 as no such character.
char CCallPhonesWnd::RefusedTargetChar(const std::string &target)
{
	for (char c : target) {
		const auto byte = static_cast<unsigned char>(c);
		if (byte < 0x20 || byte == 0x7f || kRefusedTargetChars.find(c) != std::string_view::npos)
			return c;
	}
	return 0;
}

// A single leading '<' is skipped, and something must follow the scheme: "<SIPS:bob@host" passes,
// while "tel:" alone and "bob@host" fail.
bool CCallPhonesWnd::IsAcceptableReferTarget(const std::string &target)
{
	std::string_view uri = target;
	if (!uri.empty() && uri.front() == '<')
		uri.remove_prefix(1);
	for (std::string_view scheme : kReferSchemes) {
		if (StartsWithNoCase(uri, scheme) && uri.size() > scheme.size())
			return true;
	}
	return false;
}

void CCallPhonesWnd::OnBtnHold()
{
	if (IsChecked(IDC_CHK_HOLD))
		HoldActive();
	else
		UnholdActive();
}

// In conference mode every connected line that is not yet held is held, and each one's status is
// stored and put on the labels, so the last line held leaves its text showing; otherwise only the
// active line's call is held. A free or already held call is skipped, so a second click sends
// nothing.
void CCallPhonesWnd::HoldActive()
{
	if (!IsRegistered())
		return;
	const TAVREL_HANDLE handle = Handle();
	if (IsConferenceMode()) {
		for (int line = 1; line <= LineCount; ++line) {
			Session &session = m_lines[line];
			if (!session.IsActive() || session.IsHeld())
				continue;
			Tavrel_hold(handle, session.GetSessionId());
			session.SetHeld(true);
			SetLineText(Text(30011), line, LABEL_STATUS, true, true);
		}
		return;
	}
	Session &active = m_lines[m_activeLine];
	if (!active.IsActive() || active.IsHeld())
		return;
	Tavrel_hold(handle, active.GetSessionId());
	active.SetHeld(true);
	SetLineText(Text(30009), m_activeLine, LABEL_STATUS, true, true);
}

void CCallPhonesWnd::UnholdActive()
{
	if (!IsRegistered())
		return;
	const TAVREL_HANDLE handle = Handle();
	if (IsConferenceMode()) {
		for (int line = 1; line <= LineCount; ++line) {
			Session &session = m_lines[line];
			if (!session.IsActive() || !session.IsHeld())
				continue;
			Tavrel_unHold(handle, session.GetSessionId());
			session.SetHeld(false);
		}
		// The per-line texts are not rewritten here; the status label gets the conference summary
		// instead.
		ShowConferenceText(L"");
		return;
	}
	Session &active = m_lines[m_activeLine];
	if (!active.IsActive() || !active.IsHeld())
		return;
	Tavrel_unHold(handle, active.GetSessionId());
	active.SetHeld(false);
	SetLineText(Text(30004), m_activeLine, LABEL_STATUS, true, true);
}

// Checking the box starts composing a target. Unchecking it sends the transfer to the number typed
// meanwhile.
void CCallPhonesWnd::OnTransfer()
{
	Session &active = m_lines[m_activeLine];
	if (!IsRegistered() || !active.IsActive())
		return;
	if (!IsChecked(IDC_CHK_TRANSFER)) {
		SendTransfer(active);
		return;
	}
	// The call waits on hold while the user types the target; its held flag tells the user's own hold apart.
	if (!active.IsHeld())
		Tavrel_hold(Handle(), active.GetSessionId());
	// The number box is emptied here, so the box holds only the target when the transfer is sent.
	ClearNumber(true);
	SetLineText(Text(30005), m_activeLine, LABEL_STATUS, true, true);
}

// An empty target only takes the call off hold and shows no text. A target with a refused
// character, or a refer the SDK rejects with a nonzero result, abandons the transfer. After a
// refer is accepted, the call stays on hold.
void CCallPhonesWnd::SendTransfer(Session &active)
{
	const TAVREL_HANDLE handle = Handle();
	const std::string target = DialString(GetComboText());
	if (target.empty()) {
		Tavrel_unHold(handle, active.GetSessionId());
		return;
	}
	if (const char refused = RefusedTargetChar(target)) {
		CString text = Text(30006);
		// The refused character follows the text, e.g. "...: ';'".
		text.AppendFormat(L": '%lc'", wchar_t(static_cast<unsigned char>(refused)));
		AbandonTransfer(active, text);
		return;
	}
	if (Tavrel_refer(handle, active.GetSessionId(), target.c_str()) != 0)
		AbandonTransfer(active, Text(30006));
}

void CCallPhonesWnd::AbandonTransfer(Session &active, const CString &text)
{
	SetLineText(text, m_activeLine, LABEL_STATUS, true, true);
	Tavrel_unHold(Handle(), active.GetSessionId());
	if (CSkinButton *transfer = Button(IDC_CHK_TRANSFER))
		transfer->SetCheck(BST_UNCHECKED);
}

void CCallPhonesWnd::OnConference()
{
	CSkinButton *box = Button(IDC_CHK_CONFERENCE);
	if (!IsRegistered()) {
		if (box)
			box->SetCheck(BST_UNCHECKED);
		return;
	}
	const TAVREL_HANDLE handle = Handle();
	CallLinesHost *host = m_pHost;
	CWnd *caption = GetDlgItem(IDC_STA_CONFERENCE);
	// The video resolution is set before the conference is created, and both use the same size. If
	// creation fails, the box is unchecked again.
	if (IsChecked(IDC_CHK_CONFERENCE)) {
		const CMainFrame::VideoSize size = CMainFrame::GetVideoSize();
		Tavrel_setVideoResolution(handle, size.width, size.height);
		if (Tavrel_createConference(handle, host ? host->GetRemoteVideoWnd() : nullptr, size.width, size.height, 0) !=
		    0) {
			if (box)
				box->SetCheck(BST_UNCHECKED);
			return;
		}
		// The member list is rebuilt from the connected lines only, so no id from an earlier
		// conference remains.
		m_conference.Clear();
		for (int line = 1; line <= LineCount; ++line) {
			if (m_lines[line].IsActive())
				JoinConference(line);
		}
		ShowConferenceText(m_conference.GetCount() > 0 ? CString() : Text(30007));
		if (caption)
			caption->SetWindowText(Text(30008));
		return;
	}

	// Leaving conference mode holds every connected call that is not yet held, so none of them
	// keeps talking to the others. It also checks the hold box.
	for (int line = 1; line <= LineCount; ++line) {
		Session &session = m_lines[line];
		if (!session.IsActive() || session.IsHeld())
			continue;
		Tavrel_hold(handle, session.GetSessionId());
		session.SetHeld(true);
		if (CSkinButton *hold = Button(IDC_CHK_HOLD))
			hold->SetCheck(BST_CHECKED);
		m_conference.Remove(session.GetSessionId());
	}
	Tavrel_destroyConference(handle);
	m_conference.Clear();
	if (caption)
		caption->SetWindowText(L"");
	SetAllLinesText(L"", LABEL_PARTY);
	SetAllLinesText(Text(30002), LABEL_STATUS);
}

void CCallPhonesWnd::ClearConference()
{
	if (CSkinButton *box = Button(IDC_CHK_CONFERENCE))
		box->SetCheck(BST_UNCHECKED);
	m_conference.Clear();
	if (CWnd *caption = GetDlgItem(IDC_STA_CONFERENCE))
		caption->SetWindowText(L"");
}

void CCallPhonesWnd::OnBtnRecord()
{
	if (!Handle())
		return;
	// Session 0 with all set applies the recording to every call.
	if (IsChecked(IDC_CHK_RECORD))
		StartRecord(0, true);
	else
		StopRecord(0, true);
}

void CCallPhonesWnd::MuteMicrophone()
{
	if (const TAVREL_HANDLE handle = Handle())
		Tavrel_muteMicrophone(handle, IsChecked(IDC_CHK_MUTEMIC) ? 1 : 0);
}

void CCallPhonesWnd::MuteSpeaker()
{
	if (const TAVREL_HANDLE handle = Handle())
		Tavrel_muteSpeaker(handle, IsChecked(IDC_CHK_MUTESPK) ? 1 : 0);
}

// The line's sending flag is set before the SDK call. When the SDK returns nonzero, the flag ends
// up false, whether on was true or false.
bool CCallPhonesWnd::SendVideo(bool on)
{
	Session &active = m_lines[m_activeLine];
	if (!active.IsActive())
		return false;
	active.SetSendingVideo(on);
	if (Tavrel_sendVideo(Handle(), active.GetSessionId(), on ? 1 : 0) == 0)
		return true;
	active.SetSendingVideo(false);
	return false;
}

bool CCallPhonesWnd::IsActiveLineVideoCall() const
{
	const Session &active = m_lines[m_activeLine];
	return active.IsActive() && active.m_video;
}

void CCallPhonesWnd::ShowActiveLineVideo()
{
	CallLinesHost *host = m_pHost;
	// The send button mirrors the active line's own flag, and only for a connected video call.
	if (host && IsActiveLineVideoCall())
		host->SetSendVideoButton(m_lines[m_activeLine].IsSendingVideo());
}
