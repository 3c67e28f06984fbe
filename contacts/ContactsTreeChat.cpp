// Incoming messages: the sender's chat window, found in the main window's list or opened, shows each one.
#include "contacts/ContactsTree.h"

#include "contacts/ChatBodyText.h"
#include "contacts/ChatHost.h"
#include "contacts/ChatWnd.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsHost.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"

#include "tavrel/Tavrel.h"

#include <memory>
#include <vector>

namespace {

constexpr const char *kSipScheme = "sip:";
// The bytes of the longest UTF-8 character.
constexpr int kLongestCharacter = 4;

std::string EventText(const SdkEvent &event, int (SdkEvent::*accessor)(char *, int) const)
{
	std::vector<char> buffer(TAVREL_TEXT_SIZE, '\0');
	(event.*accessor)(buffer.data(), int(buffer.size()));
	return std::string(buffer.data());
}

} // namespace

void CContactsTree::OnInstantMessage(SdkEvent *event)
{
	ChatHost *chats = m_pHost ? m_pHost->GetChatHost() : nullptr;
	if (!event || !chats)
		return;
	ReceivedMessage message;
	message.sender = EventText(*event, &SdkEvent::GetRemoteUri);
	// The stored contact's own URI when the sender is one (SipAddress.h), so one person has one chat window.
	message.uri = StoredContactUri(kSipScheme + message.sender);
	// The copy stops short of a character it cannot take whole, so the buffer has room for the longest one
	// beyond the limit: a body the copy cut always reaches the limit and is refused as a whole, not shown in part.
	std::vector<char> body(TAVREL_LONG_TEXT_SIZE + kLongestCharacter - 1, '\0');
	int size = int(body.size());
	event->GetMessageBody(body.data(), &size);
	message.whole = size < TAVREL_LONG_TEXT_SIZE - 1;
	if (message.whole)
		message.body = ShowableChatBody(std::string(body.data(), size_t(size)));
	message.displayName = TavUtility().Utf8ToAnsi(EventText(*event, &SdkEvent::GetDisplayName));

	// The sender's earlier messages that wait go first, so none is shown out of its order.
	const auto sameSender = [&](const ReceivedMessage &m) { return m.uri == message.uri; };
	if (m_waitingMessages.Any(sameSender) && chats->FindChatWnd(message.uri))
		for (const ReceivedMessage &earlier : m_waitingMessages.TakeAll(sameSender))
			ShowMessage(earlier);
	if (m_waitingMessages.Any(sameSender) || !ShowMessage(message))
		m_waitingMessages.TryPush(std::move(message)); // a flood beyond the waiting ones is dropped
}

bool CContactsTree::ShowMessage(const ReceivedMessage &message)
{
	ChatHost *chats = m_pHost ? m_pHost->GetChatHost() : nullptr;
	if (!chats)
		return false;
	CChatWnd *wnd = chats->FindChatWnd(message.uri);
	if (!wnd) {
		if (!RoomForIncomingChat())
			return false;
		if (ContactItemData *contact = GetContactData(FindContact(message.uri))) {
			wnd = CChatWnd::Open(chats, contact);
		} else {
			auto stranger = std::make_unique<ContactItemData>();
			stranger->strDisplayName = AnsiToWide(message.displayName.empty() ? message.uri : message.displayName);
			stranger->strSipUri = AnsiToWide(message.uri);
			ContactItemData *record = stranger.get();
			wnd = CChatWnd::Open(chats, record, std::move(stranger));
		}
		// A window that cannot be made loses the message, as a flood beyond the waiting ones does.
		if (!wnd)
			return true;
		wnd->SetWatcher(m_hWnd);
		m_incomingChats.push_back(wnd->GetSafeHwnd());
	}
	wnd->SetWindowText(AnsiToWide(message.uri));
	wnd->ShowWindow(SW_SHOW);
	if (message.whole)
		wnd->AppendReceivedMessage(message.sender, message.body);
	else
		wnd->AppendRefusedMessage(message.sender);
	return true;
}

bool CContactsTree::RoomForIncomingChat()
{
	std::erase_if(m_incomingChats, [](HWND hWnd) { return !::IsWindow(hWnd); });
	if (m_incomingChats.size() < kIncomingChatsMax)
		return true;
	ChatHost *chats = m_pHost ? m_pHost->GetChatHost() : nullptr;
	for (auto it = m_incomingChats.begin(); chats && it != m_incomingChats.end(); ++it) {
		auto *wnd = dynamic_cast<CChatWnd *>(CWnd::FromHandle(*it));
		if (wnd && !wnd->IsWindowVisible()) {
			m_incomingChats.erase(it);
			chats->RemoveChatWnd(AnsiToWide(wnd->GetContactUri()));
			return true;
		}
	}
	return false;
}

void CContactsTree::ShowWaitingMessages()
{
	while (const ReceivedMessage *next = m_waitingMessages.Front()) {
		if (!ShowMessage(*next))
			return;
		const std::string uri = m_waitingMessages.Pop()->uri;
		for (const ReceivedMessage &same :
		     m_waitingMessages.TakeAll([&](const ReceivedMessage &m) { return m.uri == uri; }))
			ShowMessage(same);
	}
}

LRESULT CContactsTree::OnChatClosed(WPARAM, LPARAM)
{
	ShowWaitingMessages();
	return 0;
}
