// Presence on the contacts tree: subscription requests from would-be watchers, contacts' status changes and
// their going offline, and the pop-ups that announce them.
#include "contacts/ContactsTree.h"

#include "contacts/ContactItemData.h"
#include "contacts/ContactsHost.h"
#include "contacts/OnlineRequestWnd.h"
#include "contacts/SipAddress.h"
#include "contacts/TaskbarNotifier.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "tavrel/Tavrel.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char *kSipScheme = "sip:";
constexpr int kOfflineTextKey = 33004;

// Every text of an event is read through a zero-filled buffer of this size.
using EventText = std::array<char, 512>;

std::string RemoteUri(const SdkEvent *event)
{
	EventText buffer{};
	event->GetRemoteUri(buffer.data(), int(buffer.size()));
	return buffer.data();
}

std::string StatusText(const SdkEvent *event)
{
	EventText buffer{};
	event->GetStatusText(buffer.data(), int(buffer.size()));
	return buffer.data();
}

bool IsOffline(const std::string &status) { return AnsiToWide(status).CompareNoCase(L"offline") == 0; }

} // namespace

std::string CContactsTree::StoredContactUri(const std::string &uri)
{
	const auto candidates = m_index.SameAddress(uri, [&](const ContactIndex::Entry &e) {
		const ContactItemData *data = GetContactData(e.item);
		return data && data->strSipUri == AnsiToWide(e.uri);
	});
	for (const ContactIndex::Entry &entry : candidates)
		if (SameSipAddress(entry.uri, uri))
			return entry.uri;
	return uri;
}

void CContactsTree::OnPresenceSubscribeRequest(SdkEvent *event)
{
	const std::string address = RemoteUri(event);
	const int subscribeId = event->GetSubscribeId();
	TAVREL_HANDLE sdk = m_pHost ? m_pHost->GetSdkHandle() : nullptr;
	// A request that names nobody cannot be answered or stored.
	if (!sdk || address.empty())
		return;
	const std::string uri = StoredContactUri(kSipScheme + address);
	int storedId = 0;
	bool accepted = false, subscribed = true;
	GetSubscriptionState(uri, storedId, accepted, subscribed);
	if (accepted) {
		Tavrel_presenceAcceptSubscribe(sdk, subscribeId);
		// The watcher is told what the status button shows (the stack has one status for all watchers).
		Tavrel_presenceOnline(sdk, subscribeId, m_strOwnStatus.c_str());
		// Watched back only when no subscription of the contact is known since the list was loaded.
		if (subscribed && storedId == 0)
			Tavrel_presenceSubscribeContact(sdk, uri.c_str(), kAnswerSubscribeSubject);
		SetSubscribeId(uri, subscribeId);
		return;
	}
	// The window for this requester is open (or was answered), or its request waits: a repeat is dropped.
	if (uri == m_strPendingRequestUri)
		return;
	if (m_waitingRequests.Any([&](const WaitingRequest &waiting) { return waiting.uri == uri; }))
		return;

	WaitingRequest request;
	request.address = address;
	request.uri = uri;
	request.subscribeId = subscribeId;
	EventText buffer{};
	event->GetSubscribeText(buffer.data(), int(buffer.size()));
	request.subject = buffer.data();
	if (request.subject.empty())
		request.subject = kEmptyRequestSubject;
	buffer.fill(0);
	event->GetDisplayName(buffer.data(), int(buffer.size()));
	request.name = TavUtility().Utf8ToAnsi(buffer.data());
	if (request.name.empty())
		request.name = address;

	// One window at a time: while it is open a few requests wait, and a flood beyond them is refused.
	if (m_pRequestWnd) {
		if (!m_waitingRequests.TryPush(std::move(request)))
			Tavrel_presenceRejectSubscribe(sdk, subscribeId);
		return;
	}
	const HWND tree = m_hWnd;
	for (;;) {
		AskUser(std::move(request));
		// The tree went while the window was open (the exit closed it): nothing of the tree may be used any more.
		if (CWnd::FromHandle(tree) != this)
			return;
		std::optional<WaitingRequest> next = m_waitingRequests.Pop();
		if (!next)
			return;
		request = std::move(*next);
	}
}

void CContactsTree::AskUser(WaitingRequest request)
{
	TAVREL_HANDLE sdk = m_pHost ? m_pHost->GetSdkHandle() : nullptr;
	if (!sdk)
		return;
	m_strPendingRequestUri = request.uri;
	COnlineRequestWnd window;
	window.SetRequest(request.name + "<" + request.uri + ">", request.subject);
	const unsigned clearedBefore = m_nContactsCleared;
	const HWND tree = m_hWnd;
	m_pRequestWnd = &window;
	const INT_PTR answer = window.DoModal(nullptr);
	if (CWnd::FromHandle(tree) != this)
		return;
	m_pRequestWnd = nullptr;
	// A sign-out (and maybe a new sign-in) while the window was open ended the request it asked about: the
	// subscribe id means nothing to the instance now, and the contacts belong to another load.
	if (m_nContactsCleared != clearedBefore || !m_pHost || m_pHost->GetSdkHandle() != sdk) {
		m_waitingRequests.Clear();
		return;
	}
	if (answer != IDOK) {
		Tavrel_presenceRejectSubscribe(sdk, request.subscribeId);
		return;
	}
	Tavrel_presenceAcceptSubscribe(sdk, request.subscribeId);
	Tavrel_presenceOnline(sdk, request.subscribeId, m_strOwnStatus.c_str());
	Tavrel_presenceSubscribeContact(sdk, request.uri.c_str(), kAnswerSubscribeSubject);
	const std::string group = WideToAnsi(window.GetGroupName());
	const std::string firstName = request.name.substr(0, request.name.find('@'));
	AddNewContact(firstName, "", "", "", request.uri, "", "", "", "", group, "", true, true, request.subscribeId,
	              false);
}

void CContactsTree::OnPresenceStatus(SdkEvent *event)
{
	const std::string address = RemoteUri(event);
	if (address.empty())
		return;
	const std::string uri = StoredContactUri(kSipScheme + address);
	const std::string status = StatusText(event);
	std::string name;
	const std::string previous = SetContactStatus(uri, true, status, name);
	if (!m_pHost || !m_pHost->IsPresencePopupsOn())
		return;
	if (!IsOffline(status) && !IsOffline(previous))
		return;
	ShowPresencePopup(name + "<" + uri + ">" + " is " + status + ".");
}

void CContactsTree::OnPresenceOffline(SdkEvent *event)
{
	const std::string address = RemoteUri(event);
	StatusText(event);
	if (address.empty())
		return;
	const std::string uri = StoredContactUri(kSipScheme + address);
	if (uri == m_strPendingRequestUri)
		m_strPendingRequestUri.clear();
	// A row already at 0 is not written again (each write is a transaction of its own).
	theDatabase().Exec(SqlFormat("update Contacts set subscribeid=0 where SIPUri=%Q and subscribeid<>0", uri.c_str()));
	if (m_pHost)
		m_pHost->RemoveChatWnd(AnsiToWide(uri));
	std::string name;
	SetContactStatus(uri, false, kOfflineStatus, name);
	// The burst of offline events at sign-in (every contact not online) announces nothing, as status changes.
	if (!m_pHost || !m_pHost->IsPresencePopupsOn())
		return;
	ShowPresencePopup(name + "<" + uri + ">" + " " + WideToAnsi(theStrings().Get(L"CONTACTTREE_WND", kOfflineTextKey)));
}

void CContactsTree::ShowPresencePopup(const std::string &text)
{
	const auto existing = CTaskbarNotifier::Existing();
	if (m_pPopup && std::find(existing.begin(), existing.end(), m_pPopup) == existing.end())
		m_pPopup = nullptr;
	if (!m_pPopup) {
		SlidePopup(text);
		return;
	}
	if (m_waitingPopups.size() < kWaitingPopupsMax)
		m_waitingPopups.push_back(text);
}

LRESULT CContactsTree::OnPopupGone(WPARAM, LPARAM)
{
	m_pPopup = nullptr;
	while (!m_pPopup && !m_waitingPopups.empty()) {
		const std::string text = std::move(m_waitingPopups.front());
		m_waitingPopups.pop_front();
		SlidePopup(text);
	}
	return 0;
}

void CContactsTree::SlidePopup(const std::string &text)
{
	auto *notifier = new CTaskbarNotifier;
	if (!notifier->Create(this)) {
		delete notifier;
		return;
	}
	notifier->SetSkin(kPopupBitmap, kPopupCutOut, kPopupCutOut, kPopupCutOut);
	notifier->SetTextFont(kPopupFace, kPopupPointSize, 0, CTaskbarNotifier::kStyleBold);
	notifier->SetTextColor(RGB(0, 0, 0), RGB(0, 0, 0));
	const CSize size = notifier->GetBitmapSize();
	notifier->SetTextRect(CRect(kPopupTextInsetLeft, kPopupTextInsetTop, size.cx - kPopupTextInsetRight,
	                            size.cy - kPopupTextInsetBottom));
	notifier->Show(AnsiToWide(text), kPopupSlideInMs, kPopupWaitMs, kPopupSlideOutMs);
	m_pPopup = notifier;
}
