/*
 * Runs one contact's chat window: a top-level window that sends typed text as an out-of-dialog SDK
 * message and keeps a running transcript of what was sent and received. Open builds the window,
 * lists it with the ChatHost and creates it, and on failure undoes both. Sent and received lines
 * go through AppendLine into m_strTranscript, and ShowTranscript copies the whole text into the
 * read-only box and scrolls it to the end. Closing for good removes the window from the host and
 * destroys it, and PostNcDestroy then tells the watcher and deletes the object, while the close
 * button only hides it. m_bDeleting keeps the object from being deleted twice when its own
 * destructor destroys the window.
 */
#include "contacts/ChatWnd.h"

#include "calls/MessageBox.h"
#include "contacts/ChatHost.h"
#include "contacts/ContactItemData.h"
#include "core/ProgramObjects.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"

#include "uikit/ControlMessages.h"
#include "win/Keyboard.h"
#include "win/MessageMap.h"

#include <cstring>

namespace {

constexpr const wchar_t *kLineEnd = L"\r\n";
constexpr const wchar_t *kIndent = L"  ";
constexpr const char *kSpanEnd = "</span>";
constexpr const char *kSipScheme = "sip:";

// Looks up a language text by section and key, for the chat window's captions and notices.
const CString &Text(const wchar_t *section, int key) { return theStrings().Get(section, key); }

} // namespace

BEGIN_MESSAGE_MAP(CChatWnd, CUIWnd)
	ON_WM_CREATE()
	ON_WM_SHOWWINDOW()
	ON_WM_CLOSE()
	ON_BN_CLICKED(IDC_BTN_CLOSE, OnBtnClose)
END_MESSAGE_MAP()

CChatWnd::CChatWnd(ChatHost *host) : m_pHost(host) {}

// m_bDeleting is set first so that the PostNcDestroy reached through DestroyWindow does not delete
// an object that is already being destroyed.
CChatWnd::~CChatWnd()
{
	m_bDeleting = true;
	m_pContact = nullptr;
	m_bOwnBlock = false;
	if (m_hWnd)
		DestroyWindow();
}

void CChatWnd::PostNcDestroy()
{
	TellWatcher();
	// Destroyed for good: the object goes with its window, unless its destructor is what destroys it.
	if (!m_bDeleting)
		delete this;
}

// Both the record pointer and the owned record are set before creation, so a failed creation still
// frees the owned record with the object. If a window handle exists, DestroyWindow leads to
// PostNcDestroy, which deletes the object. Without a handle the object is deleted directly.
CChatWnd *CChatWnd::Open(ChatHost *host, ContactItemData *contact, std::unique_ptr<ContactItemData> owned)
{
	if (!host || !contact)
		return nullptr;
	auto *wnd = new CChatWnd(host);
	wnd->m_ownedContact = std::move(owned);
	wnd->SetContact(contact);
	host->AddChatWnd(wnd);
	if (!wnd->CreateTopLevel(kTitleAndIconResource, kTopLevelStyle, nullptr, TRUE, TRUE)) {
		host->ForgetChatWnd(wnd);
		if (wnd->m_hWnd)
			wnd->DestroyWindow();
		else
			delete wnd;
		return nullptr;
	}
	return wnd;
}

void CChatWnd::SetContact(ContactItemData *contact)
{
	if (contact)
		m_pContact = contact;
}

std::string CChatWnd::GetContactUri() const { return m_pContact ? WideToAnsi(m_pContact->strSipUri) : std::string(); }

int CChatWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	CenterWindow();
	// Focus is set at creation and again on every show, so that typing always lands in the send
	// box.
	FocusTypingBox();
	return 0;
}

void CChatWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
	CUIWnd::OnShowWindow(bShow, nStatus);
	FocusTypingBox();
}

void CChatWnd::FocusTypingBox()
{
	if (CWnd *box = GetDlgItem(IDC_EDT_SENDMESSAGETEXT))
		box->SetFocus();
}

// Only hides the window: it stays listed with the host and keeps its transcript, so reopening
// shows the earlier lines.
void CChatWnd::OnBtnClose()
{
	ShowWindow(SW_HIDE);
	TellWatcher();
}

void CChatWnd::TellWatcher()
{
	// A watcher already gone refuses the post.
	if (m_hWatcher)
		::PostMessage(m_hWatcher, WM_CHAT_CLOSED, 0, 0);
}

void CChatWnd::OnClose()
{
	// The host drops the window from its list before it is destroyed, because PostNcDestroy
	// deletes the object afterwards.
	if (m_pHost)
		m_pHost->ForgetChatWnd(this);
	DestroyWindow();
}

BOOL CChatWnd::PreTranslateMessage(MSG *pMsg)
{
	CWnd *box = GetDlgItem(IDC_EDT_SENDMESSAGETEXT);
	const bool inTypingBox = pMsg && box && pMsg->hwnd == box->GetSafeHwnd();
	// The send keys count only when the typing box has them. They are Enter, or S pressed with Alt
	// held down (a negative GetKeyState means the key is down).
	const bool sendKey =
	    inTypingBox &&
	    ((pMsg->message == WM_KEYDOWN && pMsg->wParam == WPARAM(VK_RETURN)) ||
	     (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == WPARAM(kAltSKey) && GetKeyState(VK_MENU) < 0));
	if (sendKey)
		SendChatMessage();
	const BOOL answer = CUIWnd::PreTranslateMessage(pMsg);
	// The send keys are the window's own: Enter neither breaks the emptied box's line nor reaches the main
	// window, where it would dial.
	return sendKey ? TRUE : answer;
}

void CChatWnd::UpdateTitle()
{
	if (!m_pContact)
		return;
	std::string title = WideToAnsi(m_pContact->strDisplayName);
	// With no display name, the title comes from the URI: "sip:1001@host" is cut at '@' to
	// "sip:1001", and then "sip:" is removed, leaving "1001". A URI without '@' gives an empty
	// title.
	if (title.empty()) {
		const std::string uri = GetContactUri();
		const size_t at = uri.find('@');
		title = at == std::string::npos ? std::string() : uri.substr(0, at);
		const size_t scheme = title.find(kSipScheme);
		if (scheme != std::string::npos)
			title = title.substr(scheme + strlen(kSipScheme));
	}
	if (CWnd *label = GetDlgItem(IDC_STA_TITLE))
		label->SetWindowText(AnsiToWide(title));
}

CString CChatWnd::OwnHeaderName() const
{
	const UserInfo &user = theUser();
	const std::string name = user.displayName.empty() ? user.UserName : user.displayName;
	return AnsiToWide(name + "<" + user.UserName + "@" + user.ProxyServer + ">");
}

CString CChatWnd::ReceivedHeaderName(const std::string &sender) const
{
	std::string name = m_pContact ? WideToAnsi(m_pContact->strDisplayName) : std::string();
	const size_t at = name.find('@');
	if (at != std::string::npos)
		name.resize(at);
	return AnsiToWide(name + "<" + sender + ">");
}

void CChatWnd::AppendLine(bool own, const CString &headerName, const CString &text)
{
	CString &t = m_strTranscript;
	// A line joins the open block only when the writer matches the block's writer. Example: an
	// empty transcript plus an own line gives "Me<me@srv> " + the says-text + CR LF + "  hi". A
	// received line after that adds two CR LF pairs, a new header and the indented text.
	const bool continues = !t.IsEmpty() && m_bOwnBlock == own;
	if (continues) {
		t += kLineEnd;
	} else {
		if (!t.IsEmpty())
			t += CString(kLineEnd) + kLineEnd;
		t += headerName + L" " + Text(L"CHAT_WND", 31002) + kLineEnd;
	}
	t += CString(kIndent) + text;
	m_bOwnBlock = own;
}

void CChatWnd::ShowTranscript()
{
	CWnd *box = GetDlgItem(IDC_EDT_RECVMESSAGETEXT);
	if (!box)
		return;
	box->SetWindowText(m_strTranscript);
	// The box is scrolled down by its full line count, so the newest line is in view.
	const LRESULT lines = box->SendMessage(EM_GETLINECOUNT);
	box->SendMessage(EM_LINESCROLL, 0, LPARAM(lines));
	box->UpdateWindow();
}

void CChatWnd::SendChatMessage()
{
	// Nothing is sent without a contact, a host that is registered and an SDK handle.
	if (!m_pContact || !m_pHost || !m_pHost->IsRegistered() || !m_pHost->GetSdkHandle())
		return;
	CWnd *box = GetDlgItem(IDC_EDT_SENDMESSAGETEXT);
	const CString typed = box ? box->GetWindowTextString() : CString();
	// A missing box reads as empty text and returns here, so box is never null further down.
	if (typed.IsEmpty())
		return;
	const std::string recipient = GetContactUri();
	const std::string ansi = WideToAnsi(typed);
	// The limit applies to the ANSI bytes before the UTF-8 conversion. A 1025-byte text is refused
	// with a message box, and the typed text stays in the box.
	if (ansi.size() > kMaxSendBytes) {
		CMessageBox tooLong;
		tooLong.m_strTitle = Text(L"DLG_LOGIN", 20000);
		tooLong.SetText(Text(L"CHAT_WND", 31000));
		tooLong.DoModal(nullptr);
		return;
	}
	const std::string utf8 = TavUtility().AnsiToUtf8(ansi);
	// The body length is passed as the byte count of the UTF-8 text.
	Tavrel_sendOutOfDialogMessage(m_pHost->GetSdkHandle(), recipient.c_str(), "text", "plain", utf8.c_str(),
	                              int(utf8.size()));
	AppendLine(true, OwnHeaderName(), AnsiToWide(ansi));
	ShowTranscript();
	// The box is emptied only after the message has gone out and been written to the transcript.
	box->SetWindowText(L"");
}

void CChatWnd::AppendReceivedMessage(const std::string &sender, const std::string &body)
{
	// Span markup is removed first, then the UTF-8 body is converted to ANSI for the transcript.
	const std::string text = TavUtility().Utf8ToAnsi(StripSpanMarkup(body));
	AppendLine(false, ReceivedHeaderName(sender), AnsiToWide(text));
	// The title is worked out again from the record at each message.
	UpdateTitle();
	ShowTranscript();
}

void CChatWnd::AppendRefusedMessage(const std::string &sender)
{
	AppendLine(false, ReceivedHeaderName(sender), Text(L"CHAT_WND", kTooLongReceivedText));
	UpdateTitle();
	ShowTranscript();
}

std::string CChatWnd::StripSpanMarkup(const std::string &text)
{
	// Keeps what lies between the last '>' and the last "</span>". Example: "<p><span
	// a=1>hi</span></p>" is cut to "<p><span a=1>hi" and then to "hi". A body without "</span>"
	// comes back unchanged.
	const size_t end = text.rfind(kSpanEnd);
	if (end == std::string::npos)
		return text;
	std::string inner = text.substr(0, end);
	const size_t open = inner.rfind('>');
	if (open != std::string::npos)
		inner = inner.substr(open + 1);
	return inner;
}
