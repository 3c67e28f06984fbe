#include "calls/CallPhonesWnd.h"

#include "calls/CallLinesHost.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/SystemHelpers.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/Yealink.h"
#include "localisation/LanguageStrings.h"

#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/SliderCtrlEx.h"
#include "win/Clipboard.h"
#include "win/GlobalMemory.h"
#include "win/Keyboard.h"

#include <cstring>

namespace {

constexpr COLORREF White = 0xFFFFFF;
// Size of the zero-filled buffer that receives the SDK's status text on a registration failure.
constexpr int TextBufferSize = 512;

CString Text(int key) { return theStrings().Get(L"CALL_WND", key); }

// code is the character PlayKey receives; sound is the file name handed to the host's
// PlayWaveFile.
struct KeySound {
	char code;
	const char *sound;
	int dtmf; // -1: no tone
};

// Key codes to sound files and DTMF codes; any other code plays "a" (the letters).
constexpr KeySound KeySounds[] = {
    {'0', "0", 0},        {'1', "1", 1},  {'2', "2", 2},           {'3', "3", 3},        {'4', "4", 4},
    {'5', "5", 5},        {'6', "6", 6},  {'7', "7", 7},           {'8', "8", 8},        {'9', "9", 9},
    {'*', "x", 10},       {'#', "#", 11}, {'h', "h", -1},          {'i', "ringin", -1},  {'m', "aa", -1},
    {'o', "ringout", -1}, {'r', "r", -1}, {'t', "disconnect", -1}, {'v', "ringing", -1}, {'w', "w", -1},
};

// Linear search of KeySounds. A code not in it, such as the 'a' that TranslateKey uses for every
// letter, gets the static letters entry, which plays "a" and sends no tone.
const KeySound &LookUpKey(char code)
{
	static constexpr KeySound letters{'a', "a", -1};
	for (const KeySound &key : KeySounds) {
		if (key.code == code)
			return key;
	}
	return letters;
}

// symbol goes into the number box, code goes to PlayKey: Shift+3 appends "#" and sends tone 11,
// while Shift+4 appends "$" yet sounds and sends as '*'.
struct ShiftedDigit {
	const wchar_t *symbol;
	char code;
};

// Shift with the top-row digits 1 to 9.
constexpr ShiftedDigit ShiftedDigits[9] = {
    {L"!", '#'}, {L"@", '#'}, {L"#", '#'}, {L"$", '*'}, {L"%", '*'}, {L"^", '*'}, {L"&", '*'}, {L"*", '*'}, {L"(", '#'},
};

// The keys of the dial-pad buttons IDC_BTN_NUM1 to IDC_BTN_NUMSHARP.
constexpr char PadKeys[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '0', '#'};
// The dial pad, the line buttons and the line labels are handled as ranges of ids.
static_assert(CCallPhonesWnd::IDC_BTN_NUMSHARP - CCallPhonesWnd::IDC_BTN_NUM1 + 1 == sizeof PadKeys);
// Handlers turn these ids into indexes by subtraction, so a renumbered skin fails to compile here
// instead of sending clicks to the wrong key or line.
static_assert(CCallPhonesWnd::IDC_CHK_LINE5 - CCallPhonesWnd::IDC_CHK_LINE1 + 1 == CCallPhonesWnd::LineCount);
static_assert(CCallPhonesWnd::IDC_STA_LINE2 == CCallPhonesWnd::IDC_STA_LINE1 + 1 &&
              CCallPhonesWnd::IDC_STA_LINE3 == CCallPhonesWnd::IDC_STA_LINE1 + 2);

struct Tooltip {
	UINT id;
	int text;
};

constexpr Tooltip Tooltips[] = {
    {CCallPhonesWnd::IDC_CHK_RECORD, 30040},  {CCallPhonesWnd::IDC_CHK_TRANSFER, 30041},
    {CCallPhonesWnd::IDC_CHK_HOLD, 30042},    {CCallPhonesWnd::IDC_CHK_AA, 30043},
    {CCallPhonesWnd::IDC_CHK_DND, 30044},     {CCallPhonesWnd::IDC_CHK_CONFERENCE, 30045},
    {CCallPhonesWnd::IDC_BTN_CLEAR, 30032},   {CCallPhonesWnd::IDC_BTN_DIAL, 30039},
    {CCallPhonesWnd::IDC_BTN_HANGUP, 30012},  {CCallPhonesWnd::IDC_CHK_MUTESPK, 30047},
    {CCallPhonesWnd::IDC_CHK_MUTEMIC, 30048},
};

// Changing the list of the box may put an item's text into its edit field; the number typed stays.
void KeepEditText(CSkinComboBox &box, const CString &typed)
{
	// Rewrites the box only when its text changed, then puts the caret after the last character.
	if (box.GetWindowTextString() == typed)
		return;
	box.SetWindowText(typed);
	box.SetEditSel(typed.GetLength(), typed.GetLength());
}

// Tests plain char against the six C-locale whitespace characters, so ANSI bytes above 127 never
// count as spaces.
bool IsSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

BEGIN_MESSAGE_MAP(CCallPhonesWnd, CUIWnd)
	ON_WM_CREATE()
	ON_WM_TIMER()
	ON_MESSAGE(WM_HSCROLL, OnHScroll)
	ON_BN_CLICKED(IDC_BTN_CLEAR, OnBtnClear)
	ON_CONTROL_RANGE(BN_CLICKED, IDC_BTN_NUM1, IDC_BTN_NUMSHARP, OnBtnDigit)
	ON_BN_CLICKED(IDC_BTN_VM, OnBtnVoicemail)
	ON_CBN_DROPDOWN(IDC_CMB_PHONENUMBER, OnDropDownNumbers)
	ON_BN_CLICKED(IDC_BTN_DIAL, OnBtnDial)
	ON_BN_CLICKED(IDC_BTN_HANGUP, OnBtnHangUp)
	ON_CONTROL_RANGE(BN_CLICKED, IDC_CHK_LINE1, IDC_CHK_LINE5, OnLineButton)
	ON_BN_CLICKED(IDC_CHK_HOLD, OnBtnHold)
	ON_BN_CLICKED(IDC_CHK_TRANSFER, OnTransfer)
	ON_BN_CLICKED(IDC_CHK_CONFERENCE, OnConference)
	ON_BN_CLICKED(IDC_CHK_RECORD, OnBtnRecord)
	ON_BN_CLICKED(IDC_CHK_MUTEMIC, MuteMicrophone)
	ON_BN_CLICKED(IDC_CHK_MUTESPK, MuteSpeaker)
END_MESSAGE_MAP()

CCallPhonesWnd::CCallPhonesWnd(CallLinesHost *host) : m_pHost(host) {}

CCallPhonesWnd::~CCallPhonesWnd() = default;

// No host gives a null handle, which OnCreate, OnHScroll and RefreshVolumeSliders treat as signed
// out.
TAVREL_HANDLE CCallPhonesWnd::Handle() const
{
	CallLinesHost *host = m_pHost;
	return host ? host->GetSdkHandle() : nullptr;
}

bool CCallPhonesWnd::IsRegistered() const
{
	CallLinesHost *host = m_pHost;
	return host && host->IsRegistered();
}

CSkinComboBox *CCallPhonesWnd::NumberBox() const
{
	return dynamic_cast<CSkinComboBox *>(GetDlgItem(IDC_CMB_PHONENUMBER));
}

CSkinButton *CCallPhonesWnd::Button(UINT id) const { return dynamic_cast<CSkinButton *>(GetDlgItem(int(id))); }

bool CCallPhonesWnd::IsChecked(UINT id) const
{
	CSkinButton *button = Button(id);
	return button && button->GetCheck() == BST_CHECKED;
}

int CCallPhonesWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;

	m_pMicSlider = dynamic_cast<CSliderCtrlEx *>(GetDlgItem(IDC_SLDEX_MIC));
	m_pSpeakerSlider = dynamic_cast<CSliderCtrlEx *>(GetDlgItem(IDC_SLDEX_VOLUME));
	if (m_pMicSlider)
		m_pMicSlider->SetRange(0, 255, FALSE);
	if (m_pSpeakerSlider)
		m_pSpeakerSlider->SetRange(0, 255, FALSE);
	// The window is created before the first sign-in: without an SDK instance the sliders stay at 0 until
	// sign-in refreshes them.
	if (TAVREL_HANDLE handle = Handle()) {
		if (m_pMicSlider)
			m_pMicSlider->SetPos(Tavrel_getMicVolume(handle));
		if (m_pSpeakerSlider)
			m_pSpeakerSlider->SetPos(Tavrel_getSpeakerVolume(handle));
	}

	if (CSkinButton *line1 = Button(IDC_CHK_LINE1))
		line1->SetCheck(BST_CHECKED);
	if (CSkinButton *hold = Button(IDC_CHK_HOLD))
		hold->EnableWindow(FALSE);
	if (CSkinButton *transfer = Button(IDC_CHK_TRANSFER))
		transfer->EnableWindow(FALSE);
	if (CSkinButton *conference = Button(IDC_CHK_CONFERENCE)) {
		conference->EnableWindow(TRUE);
		conference->SetCheck(BST_UNCHECKED);
	}

	// The empty placeholder item, taken out again by the first dialled number.
	if (IsVistaOrLater()) {
		if (CSkinComboBox *box = NumberBox())
			box->AddString(L"");
	}

	if (CWnd *caption = GetDlgItem(IDC_STA_CONFERENCE))
		caption->SetWindowText(L"");

	for (const Tooltip &tip : Tooltips) {
		if (CSkinButton *button = Button(tip.id))
			button->SetToolTipText(Text(tip.text));
	}

	SetLineButtonTexts();
	return 0;
}

void CCallPhonesWnd::SetLineButtonTexts()
{
	for (int line = 1; line <= LineCount; ++line) {
		CSkinButton *button = Button(IDC_CHK_LINE1 + UINT(line - 1));
		if (!button)
			continue;
		button->SetWindowText(Text(30026 + line));
		button->SetTextColors(White, White, White, White, FALSE);
		button->SetCheckedTextColors(White, White, White, White, FALSE);
		button->Invalidate();
	}
}

// which outside LABEL_PARTY to LABEL_TIME does nothing. store writes the line's Session only for a
// valid line; show writes the shared label IDC_STA_LINE1 + (which - LABEL_PARTY) whatever the
// line, so any shown text overwrites that one label.
void CCallPhonesWnd::SetLineText(const CString &text, int line, int which, bool show, bool store)
{
	if (which < LABEL_PARTY || which > LABEL_TIME)
		return;
	if (store && IsLine(line)) {
		Session &session = m_lines[line];
		if (which == LABEL_PARTY)
			session.SetPartyText(text);
		else if (which == LABEL_STATUS)
			session.SetStatusText(text);
		else
			session.SetTimeText(text);
	}
	if (show) {
		if (CWnd *label = GetDlgItem(int(IDC_STA_LINE1) + which - LABEL_PARTY))
			label->SetWindowText(text);
	}
}

// Stores the text on every line without showing it, then shows it once for the active line.
void CCallPhonesWnd::SetAllLinesText(const CString &text, int which)
{
	for (int line = 1; line <= LineCount; ++line)
		SetLineText(text, line, which, false, true);
	SetLineText(text, m_activeLine, which, true, false);
}

CString CCallPhonesWnd::GetComboText() const
{
	CSkinComboBox *box = NumberBox();
	return box ? box->GetWindowTextString() : CString();
}

// Unlike AppendDial, leaves the active line's dial text alone and sends the box's text to the
// handset without checking that one is present.
void CCallPhonesWnd::SetComboText(const CString &text)
{
	if (CSkinComboBox *box = NumberBox()) {
		box->SetWindowText(text);
		box->SetEditSel(text.GetLength(), text.GetLength());
	}
	if (CallLinesHost *host = m_pHost)
		host->GetHandset().SetDialText(GetComboText());
}

void CCallPhonesWnd::ClearComboText()
{
	if (CSkinComboBox *box = NumberBox())
		box->SetWindowText(L"");
}

// m_clearNumber is a one-shot mark: when it is set and the active line is free, the whole number
// and every line's labels are cleared first. Then "123" plus "4" gives "1234", stored on the
// active line and sent to a present handset. Empty text only re-syncs those three.
void CCallPhonesWnd::AppendDial(const CString &text)
{
	if (m_clearNumber && m_lines[m_activeLine].IsFree()) {
		m_clearNumber = 0;
		ClearNumber(true);
	}
	const CString number = GetComboText() + text;
	if (CSkinComboBox *box = NumberBox()) {
		box->SetWindowText(number);
		box->SetEditSel(number.GetLength(), number.GetLength());
	}
	m_lines[m_activeLine].SetDialText(number);
	CallLinesHost *host = m_pHost;
	if (host && host->GetHandset().IsPresent())
		host->GetHandset().SetDialText(number);
}

// all false drops the last character ("1234" becomes "123"; empty stays empty). all true empties
// the number and resets every line's labels: when registered, a blank party with status 30002 and
// time 30003; when signed out, only the status is blanked.
void CCallPhonesWnd::ClearNumber(bool all)
{
	CString number = all ? CString() : GetComboText();
	if (!all && !number.IsEmpty())
		number = number.Left(number.GetLength() - 1);
	if (CSkinComboBox *box = NumberBox()) {
		box->SetWindowText(number);
		box->SetEditSel(number.GetLength(), number.GetLength());
	}
	m_lines[m_activeLine].SetDialText(number);
	CallLinesHost *host = m_pHost;
	if (all) {
		if (host && host->IsRegistered()) {
			SetAllLinesText(L"", LABEL_PARTY);
			SetAllLinesText(Text(30002), LABEL_STATUS);
			SetAllLinesText(Text(30003), LABEL_TIME);
		} else {
			SetAllLinesText(L"", LABEL_STATUS);
		}
	}
	if (host)
		host->GetHandset().SetDialText(GetComboText());
}

// The blank placeholder from OnCreate is removed only while it is the box's single item.
// m_dialledNumbers keeps repeats; OnDropDownNumbers drops them when it rebuilds the list.
void CCallPhonesWnd::AddDialledNumber(const CString &number)
{
	if (number.IsEmpty())
		return;
	if (CSkinComboBox *box = NumberBox()) {
		CString first;
		const CString typed = GetComboText();
		if (box->GetCount() == 1 && box->GetLBText(0, first) == 0 && first.IsEmpty())
			box->DeleteString(0);
		box->AddString(number);
		KeepEditText(*box, typed);
	}
	m_dialledNumbers.push_back(WideToAnsi(number));
}

bool CCallPhonesWnd::IsAutoAnswerChecked() const { return IsChecked(IDC_CHK_AA); }

bool CCallPhonesWnd::IsDndChecked() const { return IsChecked(IDC_CHK_DND); }

bool CCallPhonesWnd::IsConferenceChecked() const { return IsChecked(IDC_CHK_CONFERENCE); }

// First line whose Session holds the event's session id, or -1.
int CCallPhonesWnd::FindLineBySession(const SdkEvent &event) const
{
	const int session = event.GetSessionId();
	for (int line = 1; line <= LineCount; ++line) {
		if (m_lines[line].GetSessionId() == session)
			return line;
	}
	return -1;
}

// Lowest-numbered free line, or -1 when all are busy.
int CCallPhonesWnd::FindFreeLine() const
{
	for (int line = 1; line <= LineCount; ++line) {
		if (m_lines[line].IsFree())
			return line;
	}
	return -1;
}

void CCallPhonesWnd::OnSdkEvent(SdkEvent *event)
{
	if (!event)
		return;
	switch (event->GetType()) {
	case TAVREL_REGISTER_SUCCESS:
		OnRegistered(event);
		break;
	case TAVREL_REGISTER_FAILURE:
		OnRegisterFailed(event);
		break;
	case TAVREL_INVITE_INCOMING:
		OnIncomingCall(event);
		break;
	case TAVREL_INVITE_TRYING:
		OnTrying(event);
		break;
	case TAVREL_INVITE_RINGING:
		OnRinging(event);
		break;
	case TAVREL_INVITE_ANSWERED:
		OnCallConnected(event);
		break;
	case TAVREL_INVITE_FAILURE:
		OnCallFailed(event);
		break;
	case TAVREL_INVITE_CLOSED:
		OnCallClosed(event);
		break;
	case TAVREL_REMOTE_HOLD:
		OnRemoteHold(event);
		break;
	case TAVREL_REMOTE_UNHOLD:
		OnRemoteUnhold(event);
		break;
	case TAVREL_RECEIVED_REFER:
		OnReferReceived(event);
		break;
	case TAVREL_TRANSFER_TRYING:
		OnTransferProgress(event);
		break;
	case TAVREL_TRANSFER_RINGING:
		OnTransferTrying(event);
		break;
	case TAVREL_TRANSFER_SUCCESS:
		OnTransferSucceeded(event);
		break;
	case TAVREL_TRANSFER_FAILURE:
		OnTransferFailed(event);
		break;
	case TAVREL_WAITING_MESSAGE:
		ShowVoicemailButton(event);
		break;
	default:
		// Every other type means nothing to the lines.
		break;
	}
}

// A success while already registered does nothing, so a re-registration neither resets the labels
// nor reloads contacts. The first one also starts the ten-second presence timer, whose first tick
// turns the presence pop-ups on.
void CCallPhonesWnd::OnRegistered(SdkEvent *)
{
	CallLinesHost *host = m_pHost;
	if (!host || host->IsRegistered())
		return;
	SetTimer(TIMER_PRESENCE, 10000);
	host->SetRegistered(true);
	host->SetStatusText(AnsiToWide(theUser().UserName));
	for (int line = 1; line <= LineCount; ++line)
		SetLineText(L"", line, LABEL_PARTY, true, true);
	for (int line = 1; line <= LineCount; ++line)
		SetLineText(Text(30002), line, LABEL_STATUS, true, true);
	for (int line = 1; line <= LineCount; ++line)
		SetLineText(Text(30003), line, LABEL_TIME, true, true);
	host->ReloadContactsAndHistory();
}

// Every line's status becomes key 30014, then " 403 - " for code 403, then the SDK's text; the
// zeroed buffer stays terminated if the SDK writes nothing. Time labels are left as they were, and
// the sign-out runs after the texts are set.
void CCallPhonesWnd::OnRegisterFailed(SdkEvent *event)
{
	CallLinesHost *host = m_pHost;
	if (!host)
		return;
	host->SetRegistered(false);
	host->SetStatusText(AnsiToWide(theUser().UserName) + L": " + Text(30013));
	for (int line = 1; line <= LineCount; ++line)
		SetLineText(L"", line, LABEL_PARTY, true, true);
	char status[TextBufferSize];
	std::memset(status, 0, sizeof status);
	event->GetStatusText(status, sizeof status);
	CString text = Text(30014);
	text.AppendFormat(L" %d - ", event->GetStatusCode());
	text += AnsiToWide(status);
	for (int line = 1; line <= LineCount; ++line)
		SetLineText(text, line, LABEL_STATUS, true, true);
	host->OnSignOutAfterRegistrationFailure();
}

void CCallPhonesWnd::OnTimer(UINT_PTR nIDEvent)
{
	if (nIDEvent == TIMER_RING_IN) {
		PlayKey('i');
	} else if (nIDEvent == TIMER_RING_BACK) {
		PlayKey('v');
	} else if (nIDEvent >= TIMER_LINE1 && nIDEvent < TIMER_LINE1 + LineCount) {
		const int line = int(nIDEvent - TIMER_LINE1) + 1;
		const CString text = m_lines[line].AdvanceCallTimer();
		SetLineText(text, line, LABEL_TIME, line == m_activeLine, true);
	} else if (nIDEvent == TIMER_PRESENCE) {
		KillTimer(TIMER_PRESENCE);
		if (CallLinesHost *host = m_pHost)
			host->SetPresencePopupsOn(true);
	}
	CUIWnd::OnTimer(nIDEvent);
}

// One tick a second; SetTimer with a running id restarts it, and lines outside 1 to LineCount are
// ignored.
void CCallPhonesWnd::StartCallTimer(int line)
{
	if (IsLine(line))
		SetTimer(TIMER_LINE1 + UINT_PTR(line - 1), 1000);
}

void CCallPhonesWnd::KillCallTimer(int line)
{
	if (IsLine(line))
		KillTimer(TIMER_LINE1 + UINT_PTR(line - 1));
}

// lParam carries the sending slider's window; its position, 0 to 255, goes straight to the SDK's
// microphone or speaker volume.
LRESULT CCallPhonesWnd::OnHScroll(WPARAM, LPARAM lParam)
{
	const HWND from = reinterpret_cast<HWND>(lParam);
	// Signed out there is no SDK instance to take the volume; the next sign-in refreshes the sliders.
	if (!Handle())
		return Default();
	if (m_pMicSlider && from && from == m_pMicSlider->m_hWnd)
		Tavrel_setMicVolume(Handle(), m_pMicSlider->GetPos());
	else if (m_pSpeakerSlider && from && from == m_pSpeakerSlider->m_hWnd)
		Tavrel_setSpeakerVolume(Handle(), m_pSpeakerSlider->GetPos());
	return Default();
}

// Positions are read only when a handle exists, so while signed out the sliders keep their last
// positions.
void CCallPhonesWnd::RefreshVolumeSliders()
{
	const TAVREL_HANDLE handle = Handle();
	if (m_pMicSlider) {
		m_pMicSlider->SetRange(0, 255, FALSE);
		if (handle)
			m_pMicSlider->SetPos(Tavrel_getMicVolume(handle));
	}
	if (m_pSpeakerSlider) {
		m_pSpeakerSlider->SetRange(0, 255, FALSE);
		if (handle)
			m_pSpeakerSlider->SetPos(Tavrel_getSpeakerVolume(handle));
	}
}

bool CCallPhonesWnd::IsComposingTransfer() const
{
	// In conference mode the transfer box only mirrors the active line; it starts no transfer there.
	return IsChecked(IDC_CHK_TRANSFER) && !IsConferenceChecked();
}

// The sound plays on every key; a tone is sent only while the active line has a call, the key has
// a tone and no transfer number is being typed.
void CCallPhonesWnd::PlayKey(char code)
{
	const KeySound &key = LookUpKey(code);
	if (CallLinesHost *host = m_pHost)
		host->PlayWaveFile(key.sound);
	const Session &active = m_lines[m_activeLine];
	// While a transfer target is being typed the digits belong to the number, not to the held call.
	if (active.IsActive() && key.dtmf >= 0 && !IsComposingTransfer())
		Tavrel_sendDtmf(Handle(), active.GetSessionId(), TAVREL_DTMF_RFC2833, key.dtmf, 160, 0);
}

void CCallPhonesWnd::OnBtnClear()
{
	ClearNumber(false);
	PlayKey('r');
}

// The id's offset indexes PadKeys: IDC_BTN_NUM1 + 9 is '*', + 10 is '0', + 11 is '#'.
void CCallPhonesWnd::OnBtnDigit(UINT nID)
{
	if (nID < IDC_BTN_NUM1 || nID > IDC_BTN_NUMSHARP)
		return;
	const char key = PadKeys[nID - IDC_BTN_NUM1];
	AppendDial(CString(wchar_t(key)));
	PlayKey(key);
}

bool CCallPhonesWnd::IsInNumberBox() const
{
	CSkinComboBox *box = NumberBox();
	CWnd *focus = CWnd::GetFocus();
	return box && focus && (focus == box || focus->GetParent() == box);
}

// Enter dials the box's number and is used up whether or not a call goes out.
BOOL CCallPhonesWnd::PreTranslateMessage(MSG *pMsg)
{
	if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == WPARAM(VK_RETURN)) {
		DialFromComboBox();
		return TRUE;
	}
	if (pMsg && TranslateKey(*pMsg))
		return TRUE;
	return CUIWnd::PreTranslateMessage(pMsg);
}

// Without a window handle nothing is taken.
bool CCallPhonesWnd::TranslateDialKey(MSG *pMsg)
{
	if (!pMsg || !m_hWnd)
		return false;
	CWnd *target = CWnd::FromHandle(pMsg->hwnd);
	// A key aimed at this window or one of its controls has had its turn in this window's own
	// PreTranslateMessage on its way up; a second look would sound it and send its tone twice.
	if (target && (target == this || IsChild(target)))
		return false;
	// Keys typed in another top-level window (a chat, a dialog) are that window's text, not a number.
	if (target && target->GetTopLevelParent() != GetTopLevelParent())
		return false;
	return TranslateKey(*pMsg);
}

// Shifted digits are tested first, since Shift+3 has the same key code as 3. VK_NUMPAD7 gives '7',
// and letters go in as lower case with code 'a' (sound only). Inside the box a digit or letter
// still sounds, but false is returned so the edit types it.
bool CCallPhonesWnd::TranslateKey(const MSG &msg)
{
	if (msg.message != WM_KEYDOWN)
		return false;
	const int vk = int(msg.wParam);
	const bool inBox = IsInNumberBox();
	const bool shift = GetAsyncKeyState(VK_SHIFT) < 0;

	if (shift && vk >= '1' && vk <= '9') {
		const ShiftedDigit &shifted = ShiftedDigits[vk - '1'];
		PlayKey(shifted.code);
		AppendDial(shifted.symbol);
		return true;
	}
	if (!inBox && vk == 'V' && GetAsyncKeyState(VK_CONTROL) < 0) {
		PasteNumber();
		return true;
	}
	if (vk == VK_BACK) {
		if (inBox)
			return false;
		ClearNumber(false);
		PlayKey('r');
		// The empty append runs AppendDial's one-shot clear and sends the shortened number to a
		// present handset.
		AppendDial(L"");
		return true;
	}

	CString text;
	char code = 0;
	if (vk >= '0' && vk <= '9') {
		code = char(vk);
		text = CString(wchar_t(vk));
	} else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
		code = char('0' + (vk - VK_NUMPAD0));
		text = CString(wchar_t(code));
	} else if (vk >= 'A' && vk <= 'Z') {
		code = 'a';
		text = CString(wchar_t(vk - 'A' + 'a'));
	} else if (vk == VK_MULTIPLY) {
		code = '*';
		text = L"*";
	} else {
		return false;
	}
	PlayKey(code);
	if (inBox)
		return false;
	AppendDial(text);
	return true;
}

// If the clipboard cannot be opened or holds no ANSI text, an empty text is appended, which still
// runs AppendDial's one-shot clear.
void CCallPhonesWnd::PasteNumber()
{
	CString text;
	if (OpenClipboard(m_hWnd)) {
		HGLOBAL block = GetClipboardData(CF_TEXT);
		if (const char *data = block ? static_cast<const char *>(GlobalLock(block)) : nullptr) {
			// The block need not end with a terminator; read no further than its size.
			text = AnsiToWide(std::string(data, strnlen(data, GlobalSize(block))));
			GlobalUnlock(block);
		}
		CloseClipboard();
	}
	AppendDial(text);
}

void CCallPhonesWnd::ShowVoicemailButton(SdkEvent *event)
{
	if (!event)
		return;
	if (CWnd *button = GetDlgItem(IDC_BTN_VM))
		button->ShowWindow(event->GetWaitingMessageCount() > 0 ? SW_SHOW : SW_HIDE);
}

// Dials the configured voicemail number only when registered with a free active line.
void CCallPhonesWnd::OnBtnVoicemail()
{
	CallLinesHost *host = m_pHost;
	if (!host || !host->IsRegistered() || !m_lines[m_activeLine].IsFree())
		return;
	const std::string &number = theOptions().VoicemailNum;
	if (number.empty())
		return;
	MakeCall(AnsiToWide(number));
}

// Rebuilds the list from m_dialledNumbers in dialling order, adding a number only when FindString
// does not find it, so "100", "200", "100" gives two items; with nothing dialled the list is left
// as it is.
void CCallPhonesWnd::OnDropDownNumbers()
{
	if (m_dialledNumbers.empty())
		return;
	CSkinComboBox *box = NumberBox();
	if (!box)
		return;
	const CString typed = GetComboText();
	box->ResetContent();
	for (const std::string &dialled : m_dialledNumbers) {
		const CString number = AnsiToWide(dialled);
		if (box->FindString(-1, number) == CB_ERR)
			box->AddString(number);
	}
	KeepEditText(*box, typed);
}

// If the SDK gives no session id above zero, false is returned, yet the box, m_lastNumber and the
// dialled list are still updated. On success the party is the dial string cut at '@' and after
// "sip:", so "sip:200@host" shows "200".
bool CCallPhonesWnd::MakeCall(const CString &number)
{
	CallLinesHost *host = m_pHost;
	const std::string text = DialString(number);
	// The INVITE first: the number box, the list of dialled numbers and the handset's display follow it, the same
	// whether the call went out or not.
	const TAVREL_HANDLE handle = Handle();
	const int session = Tavrel_call(handle, text.c_str(), 1, 1);
	if (CSkinComboBox *box = NumberBox())
		box->SetWindowText(number);
	m_lastNumber = number;
	AddDialledNumber(number);
	if (host && host->GetHandset().IsPresent())
		host->GetHandset().SetDialText(number);

	if (session <= 0) {
		if (host)
			host->EnableToolbarHangUp(false);
		return false;
	}
	Tavrel_setRemoteVideoWindow(handle, session, host ? host->GetRemoteVideoWnd() : nullptr);

	std::string party = text;
	const size_t at = party.find('@');
	if (at != std::string::npos)
		party.resize(at);
	const size_t sip = party.find("sip:");
	if (sip != std::string::npos)
		party = party.substr(sip + 4);
	SetLineText(AnsiToWide(party), m_activeLine, LABEL_PARTY, true, true);
	SetLineText(Text(30001), m_activeLine, LABEL_STATUS, true, true);

	Session &line = m_lines[m_activeLine];
	line.SetActive(true);
	line.SetSessionId(session);
	line.m_info.StampStartTime();
	line.m_info.m_callType = CALL_OUTGOING;
	line.m_info.SetToText(AnsiToWide(text));
	line.m_info.SetFromText(AnsiToWide(theUser().UserName));
	if (host)
		host->EnableToolbarHangUp(true);
	return true;
}

// Whitespace anywhere is removed: "12 34\t5" dials "12345".
std::string CCallPhonesWnd::DialString(const CString &number)
{
	std::string text = WideToAnsi(number);
	std::erase_if(text, IsSpaceChar);
	return text;
}

// Without a number, a free active line, an SDK handle and registration, false is returned and the
// labels are untouched; otherwise the status shows 30001 on success and 30000 on failure.
bool CCallPhonesWnd::DialFromComboBox()
{
	const CString number = GetComboText();
	if (number.IsEmpty() || !m_lines[m_activeLine].IsFree())
		return false;
	CallLinesHost *host = m_pHost;
	if (!host || !host->GetSdkHandle() || !host->IsRegistered())
		return false;
	const bool placed = MakeCall(number);
	SetLineText(Text(placed ? 30001 : 30000), m_activeLine, LABEL_STATUS, true, true);
	return placed;
}
