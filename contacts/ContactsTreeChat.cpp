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
	const std::string sender = EventText(*event, &SdkEvent::GetRemoteUri);
	// The stored contact's own URI when the sender is one (SipAddress.h), so one person has one chat window.
	const std::string uri = StoredContactUri(kSipScheme + sender);
	// The copy stops short of a character it cannot take whole, so the buffer has room for the longest one
	// beyond the limit: a body the copy cut always reaches the limit and is refused as a whole, not shown in part.
	std::vector<char> body(TAVREL_LONG_TEXT_SIZE + kLongestCharacter - 1, '\0');
	int size = int(body.size());
	event->GetMessageBody(body.data(), &size);
	const bool whole = size < TAVREL_LONG_TEXT_SIZE - 1;

	CChatWnd *wnd = chats->FindChatWnd(uri);
	if (!wnd) {
		if (ContactItemData *contact = GetContactData(FindContact(uri))) {
			wnd = CChatWnd::Open(chats, contact);
		} else {
			auto stranger = std::make_unique<ContactItemData>();
			const std::string name = TavUtility().Utf8ToAnsi(EventText(*event, &SdkEvent::GetDisplayName));
			stranger->strDisplayName = AnsiToWide(name.empty() ? uri : name);
			stranger->strSipUri = AnsiToWide(uri);
			ContactItemData *record = stranger.get();
			wnd = CChatWnd::Open(chats, record, std::move(stranger));
		}
		if (!wnd)
			return;
	}
	wnd->SetWindowText(AnsiToWide(uri));
	wnd->ShowWindow(SW_SHOW);
	if (whole)
		wnd->AppendReceivedMessage(sender, ShowableChatBody(std::string(body.data(), size_t(size))));
	else
		wnd->AppendRefusedMessage(sender);
}
