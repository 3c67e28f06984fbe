// Presence on the contacts tree: subscription requests from would-be watchers, contacts' status changes and
// their going offline, and the pop-ups that announce them.
#include "contacts/ContactsTree.h"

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
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	std::string stored = uri;
	if (!theDatabase().Query("select SIPUri from Contacts", table, rows, columns, error))
		return stored;
	for (int row = 0; row < rows; ++row) {
		const char *candidate = SqlCell(table, columns, row, "SIPUri");
		if (candidate && SameSipAddress(candidate, uri)) {
			stored = candidate;
			break;
		}
	}
	TavSQL::FreeTable(table);
	return stored;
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
		Tavrel_presenceOnline(sdk, subscribeId, kAvailableStatus);
		// Watched back only when no subscription of the contact is known since the list was loaded.
		if (subscribed && storedId == 0)
			Tavrel_presenceSubscribeContact(sdk, uri.c_str(), kAnswerSubscribeSubject);
		SetSubscribeId(uri, subscribeId);
		return;
	}
	// The window for this requester is open (or was answered): a repeat waits for an offline event.
	if (uri == m_strPendingRequestUri)
		return;
	m_strPendingRequestUri = uri;

	EventText buffer{};
	event->GetSubscribeText(buffer.data(), int(buffer.size()));
	std::string subject = buffer.data();
	if (subject.empty())
		subject = kEmptyRequestSubject;
	buffer.fill(0);
	event->GetDisplayName(buffer.data(), int(buffer.size()));
	std::string name = TavUtility().Utf8ToAnsi(buffer.data());
	if (name.empty())
		name = address;

	COnlineRequestWnd window;
	window.SetRequest(name + "<" + uri + ">", subject);
	const unsigned clearedBefore = m_nContactsCleared;
	const HWND tree = m_hWnd;
	m_pRequestWnd = &window;
	const INT_PTR answer = window.DoModal(nullptr);
	// The tree went while the window was open (the exit closed it): nothing of the tree may be used any more.
	if (CWnd::FromHandle(tree) != this)
		return;
	m_pRequestWnd = nullptr;
	// A sign-out (and maybe a new sign-in) while the window was open ended the request it asked about: the
	// subscribe id means nothing to the instance now, and the contacts belong to another load.
	if (m_nContactsCleared != clearedBefore || !m_pHost || m_pHost->GetSdkHandle() != sdk)
		return;
	if (answer != IDOK) {
		Tavrel_presenceRejectSubscribe(sdk, subscribeId);
		return;
	}
	Tavrel_presenceAcceptSubscribe(sdk, subscribeId);
	Tavrel_presenceOnline(sdk, subscribeId, kAvailableStatus);
	Tavrel_presenceSubscribeContact(sdk, uri.c_str(), kAnswerSubscribeSubject);
	const std::string group = WideToAnsi(window.GetGroupName());
	const std::string firstName = name.substr(0, name.find('@'));
	AddNewContact(firstName, "", "", "", uri, "", "", "", "", group, "", true, true, subscribeId, false);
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
	theDatabase().Exec(SqlFormat("update Contacts set subscribeid=0 where SIPUri=%Q", uri.c_str()));
	if (m_pHost)
		m_pHost->RemoveChatWnd(AnsiToWide(uri));
	std::string name;
	SetContactStatus(uri, false, kOfflineStatus, name);
	ShowPresencePopup(name + "<" + uri + ">" + " " + WideToAnsi(theStrings().Get(L"CONTACTTREE_WND", kOfflineTextKey)));
}

void CContactsTree::ShowPresencePopup(const std::string &text)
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
}
