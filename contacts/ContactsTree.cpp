// The items of the contacts tree: groups at the top level, contacts under them with their records.
#include "contacts/ContactsTree.h"

#include "contacts/ContactItemData.h"
#include "contacts/ContactsHost.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "tavrel/Tavrel.h"

namespace {

bool IsOfflineStatus(const std::string &status)
{
	// An empty status, or "offline" in any case, counts as offline.
	return status.empty() || AnsiToWide(status).CompareNoCase(L"offline") == 0;
}

} // namespace

CContactsTree::CContactsTree(ContactsHost *host) : m_pHost(host) {}

CContactsTree::~CContactsTree() = default;

CString CContactsTree::DefaultGroupLabel() { return theStrings().Get(L"CONTACTDETAILS_WND", 32000); }

bool CContactsTree::IsGroupItem(HTREEITEM item) const
{
	if (!item)
		return false;
	// Group items are exactly the top-level items.
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group))
		if (group == item)
			return true;
	return false;
}

bool CContactsTree::IsEmptyGroup(HTREEITEM item) const { return !GetChildItem(item); }

bool CContactsTree::IsContactItem(HTREEITEM item) const
{
	if (!item)
		return false;
	// A contact is a child of a group that still carries a record. An item whose record was
	// detached does not count.
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group))
		for (HTREEITEM child = GetChildItem(group); child; child = GetNextSiblingItem(child))
			if (child == item)
				return GetItemData(child) != 0;
	return false;
}

ContactItemData *CContactsTree::GetContactData(HTREEITEM item) const
{
	// Only items with a parent carry a record. Top-level items give null.
	return item && GetParentItem(item) ? reinterpret_cast<ContactItemData *>(GetItemData(item)) : nullptr;
}

HTREEITEM CContactsTree::FindGroupItem(const std::string &label) const
{
	const CString wide = AnsiToWide(label);
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group))
		if (GetItemText(group).CompareNoCase(wide.GetString()) == 0)
			return group;
	return nullptr;
}

bool CContactsTree::FindGroup(const CString &name) const
{
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group))
		if (GetItemText(group).CompareNoCase(name.GetString()) == 0)
			return true;
	return false;
}

HTREEITEM CContactsTree::FindContact(const std::string &uri) const
{
	const CString wide = AnsiToWide(uri);
	// The index serves only ASCII URIs. SameText drops entries whose item no longer holds a record
	// with this URI (ignoring case). The cast is needed because the look-up prunes the index.
	if (ContactIndex::Indexable(uri)) {
		const auto found = const_cast<ContactIndex &>(m_index).SameText(uri, [&](const ContactIndex::Entry &e) {
			const ContactItemData *data = GetContactData(e.item);
			return data && data->strSipUri.CompareNoCase(wide.GetString()) == 0;
		});
		// Several items of the same URI in other cases: the first in tree order, below.
		if (found.size() <= 1)
			return found.empty() ? nullptr : found.front().item;
	}
	// Non-ASCII URIs, and URIs with several matching items, are found by walking every group in
	// order.
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group))
		for (HTREEITEM child = GetChildItem(group); child; child = GetNextSiblingItem(child))
			if (const ContactItemData *data = GetContactData(child))
				if (data->strSipUri.CompareNoCase(wide.GetString()) == 0)
					return child;
	return nullptr;
}

HTREEITEM CContactsTree::AppendGroupItem(const CString &label)
{
	return InsertItem(label.GetString(), TVI_ROOT, TVI_LAST);
}

void CContactsTree::BeginFill()
{
	m_bFilling = true;
	// Redraw stays off until EndFill, which lays out every group once.
	SetRedraw(FALSE);
}

void CContactsTree::EndFill()
{
	m_bFilling = false;
	RelayoutGroups();
	SetRedraw(TRUE);
}

void CContactsTree::DeferLayout()
{
	// Only one layout message is pending at a time. Later calls return until it has been handled.
	if (m_bLayoutDeferred || !m_hWnd)
		return;
	m_bLayoutDeferred = true;
	SetRedraw(FALSE);
	PostMessage(WM_DEFERRED_LAYOUT);
}

LRESULT CContactsTree::OnDeferredLayout(WPARAM, LPARAM)
{
	if (!m_bLayoutDeferred)
		return 0;
	m_bLayoutDeferred = false;
	// During a fill, redraw is left off, and EndFill turns it back on.
	if (!m_bFilling)
		SetRedraw(TRUE);
	return 0;
}

void CContactsTree::RelayoutGroups()
{
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group)) {
		// Collapsing and then expanding each group makes the tree lay out its items again.
		Expand(group, TVE_COLLAPSE);
		Expand(group, TVE_EXPAND);
	}
}

HTREEITEM CContactsTree::InsertContactItem(const std::string &displayName, const std::string &uri,
                                           const std::string &groupLabel, const std::string &iconPath,
                                           const std::string &status)
{
	HTREEITEM group = FindGroupItem(groupLabel);
	// A contact goes only into an existing group. With an unknown label nothing is inserted and
	// null is returned.
	if (!group)
		return nullptr;
	const bool offline = IsOfflineStatus(status);
	// Online contacts go first in their group and offline ones last.
	HTREEITEM item = InsertItem(L"", group, offline ? TVI_LAST : TVI_FIRST);
	if (!item)
		return nullptr;
	SetItemHeightEx(item, kContactItemHeight);
	auto *data = new ContactItemData;
	data->strDisplayName = AnsiToWide(displayName);
	data->strSipUri = AnsiToWide(uri);
	// Every offline status is stored as kOfflineStatus. Example: "" and "OFFLINE" both become
	// kOfflineStatus.
	data->strStatus = offline ? CString(AnsiToWide(kOfflineStatus)) : AnsiToWide(status);
	data->hIcon = m_avatars.Get(AnsiToWide(iconPath));
	SetItemData(item, DWORD_PTR(data));
	m_index.Add(uri, item);
	if (!m_bFilling)
		RelayoutGroups();
	return item;
}

std::string CContactsTree::SetContactStatus(const std::string &uri, bool putFirst, const std::string &status,
                                            std::string &displayName)
{
	HTREEITEM item = FindContact(uri);
	ContactItemData *data = GetContactData(item);
	// An unknown URI returns kOfflineStatus, and displayName is left unchanged.
	if (!data)
		return kOfflineStatus;
	HTREEITEM group = GetParentItem(item);
	// Events come in bursts (a whole list at sign-in): the tree is laid out once after them.
	DeferLayout();
	const std::string previous = WideToAnsi(data->strStatus);
	displayName = WideToAnsi(data->strDisplayName);
	data->strStatus = AnsiToWide(status);
	// The record moves to the new item; the old one goes without it.
	SetItemData(item, 0);
	DeleteItem(item);
	// The contact's position follows putFirst, and the index is moved to the new handle.
	HTREEITEM moved = InsertItem(L"", group, putFirst ? TVI_FIRST : TVI_LAST);
	if (moved) {
		SetItemHeightEx(moved, kContactItemHeight);
		SetItemData(moved, DWORD_PTR(data));
		m_index.Moved(WideToAnsi(data->strSipUri), item, moved);
	} else {
		// If the new item could not be made, the chat window pointing at the record is closed
		// before the record is deleted.
		if (m_pHost)
			m_pHost->RemoveChatWnd(data->strSipUri);
		delete data;
	}
	RelayoutGroups();
	// The caller gets the status from before this change.
	return previous;
}

int CContactsTree::DeleteGroupItem(HTREEITEM item, bool onlyWhenEmpty)
{
	// Returns -1 and keeps the group when it still has contacts and onlyWhenEmpty is set.
	if (onlyWhenEmpty && !IsEmptyGroup(item))
		return -1;
	DeleteItem(item);
	return 0;
}

int CContactsTree::DeleteContactItem(HTREEITEM item, bool freeRecord)
{
	if (!IsContactItem(item))
		return -1;
	// With freeRecord false the record is detached from nothing and left to the caller.
	if (freeRecord) {
		ContactItemData *data = GetContactData(item);
		// A chat window points at the record: it goes first.
		if (m_pHost)
			m_pHost->RemoveChatWnd(data->strSipUri);
		SetItemData(item, 0);
		delete data;
	}
	return DeleteItem(item) ? 0 : -1;
}

void CContactsTree::DeleteAllContacts()
{
	// Counts each clearing of the list. The index and the waiting queues are emptied first, since
	// their items are about to go.
	++m_nContactsCleared;
	m_index.Clear();
	m_waitingRequests.Clear();
	m_waitingMessages.Clear();
	m_incomingChats.clear();
	// The next load subscribes them.
	m_importedToSubscribe.clear();
	m_bEmptying = true;
	// Laid out once at the end, each group emptied from its last item: a large list would otherwise be laid out
	// and searched again at every item.
	const bool layoutPutOff = m_bFilling || m_bLayoutDeferred;
	SetRedraw(FALSE);
	for (HTREEITEM group = GetRootItem(); group; group = GetNextSiblingItem(group)) {
		std::vector<HTREEITEM> children;
		for (HTREEITEM child = GetChildItem(group); child; child = GetNextSiblingItem(child))
			children.push_back(child);
		// Each group is emptied from its last child, with each chat window closed before its
		// record is deleted.
		for (auto child = children.rbegin(); child != children.rend(); ++child) {
			if (ContactItemData *data = GetContactData(*child)) {
				if (m_pHost)
					m_pHost->RemoveChatWnd(data->strSipUri);
				SetItemData(*child, 0);
				delete data;
			}
			DeleteItem(*child);
		}
	}
	if (!layoutPutOff)
		SetRedraw(TRUE);
	m_bEmptying = false;
}

void CContactsTree::DeleteEmptyGroups()
{
	m_bEmptying = true;
	HTREEITEM group = GetRootItem();
	while (group) {
		// The next sibling is read before the group may be deleted.
		HTREEITEM next = GetNextSiblingItem(group);
		if (IsEmptyGroup(group))
			DeleteItem(group);
		group = next;
	}
	m_bEmptying = false;
}

void CContactsTree::SetGroupIcons(HICON collapsed, HICON expanded)
{
	m_hCollapsedIcon = collapsed;
	m_hExpandedIcon = expanded;
}

void CContactsTree::OnSdkEvent(SdkEvent *event)
{
	// Registration events need nothing here.
	if (!event)
		return;
	// Only registration success, presence requests, online and offline presence, and received
	// messages are handled. Every other event type is ignored.
	switch (event->GetType()) {
	case TAVREL_REGISTER_SUCCESS:
		// The status button shows "Available" again.
		m_strOwnStatus = kAvailableStatus;
		break;
	case TAVREL_PRESENCE_SUBSCRIBE:
		OnPresenceSubscribeRequest(event);
		break;
	case TAVREL_PRESENCE_ONLINE:
		OnPresenceStatus(event);
		break;
	case TAVREL_PRESENCE_OFFLINE:
		OnPresenceOffline(event);
		break;
	case TAVREL_RECEIVED_MESSAGE:
		OnInstantMessage(event);
		break;
	default:
		break;
	}
}
