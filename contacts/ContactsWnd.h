// CContactsWnd: the contacts tab of the main window, holding the contacts tree. The main window fills it after
// the first successful registration of a sign-in (groups, then contacts, all offline, each contact marked for
// presence subscribed), empties it at sign-out, and asks it for a contact's name by URI.
#pragma once

#include "contacts/ContactsTree.h"
#include "orvane/SkinIds.h"

#include "uikit/UIWnd.h"

#include <string>
#include <unordered_set>

class ContactsHost;
class SdkEvent;

class CContactsWnd : public CUIWnd {
public:
	using enum SkinIds::Id;
	static constexpr UINT kTreeId = 1111;
	static constexpr DWORD kTreeStyle =
	    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS | TVS_EDITLABELS | TVS_FULLROWSELECT;
	static constexpr UINT kCollapsedGroupIcon = 211;
	static constexpr UINT kExpandedGroupIcon = 212;
	static constexpr int kScrollButtonLength = 19;

	explicit CContactsWnd(ContactsHost *host = nullptr);
	~CContactsWnd() override;
	void InitWindowID() override { m_nID = IDW_CONTACTS; }

	CContactsTree &GetTree() { return m_tree; }

	void AddContact() { m_tree.AddContact(); }
	void AddContactWithNumber(const CString &number) { m_tree.AddContactWithNumber(number); }
	void DeleteAllContacts() { m_tree.DeleteAllContacts(); }
	void DeleteEmptyGroups() { m_tree.DeleteEmptyGroups(); }
	void OnSdkEvent(SdkEvent *event) { m_tree.OnSdkEvent(event); }
	// The display name (ANSI) of the contact item with this URI; false, and name unchanged, when there is none.
	bool FindContactName(const std::string &uri, std::string &name) const;

	// A group item for every Groups row the tree does not show yet.
	void LoadGroups();
	// Every watch of the user's presence forgotten (subscribeid 0), then a contact item for every Contacts row
	// under its group (one the tree does not show yet), and a presence subscription for each row marked so.
	void LoadContacts();

	// Row callbacks of the two loads (argument: this window).
	static int OnGroupRow(void *argument, int columns, char **values, char **names);
	static int OnContactRow(void *argument, int columns, char **values, char **names);

	// The user's status word (ANSI, always English) to every watcher: a contact the user accepted whose
	// subscription is known since the list was loaded. The stack keeps one status for all watchers, so it is
	// handed over once (with the first watcher's id); the tree keeps it for watchers accepted later. Nothing
	// without an SDK instance.
	void PublishStatus(const std::string &status);
	// "Offline" to every watcher, at sign-out and exit.
	void PublishOffline();
	// Row callbacks of the two (argument: a PublishTarget); they stop at the first watcher.
	static int OnStatusRow(void *argument, int columns, char **values, char **names);
	static int OnOfflineRow(void *argument, int columns, char **values, char **names);

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnSize(UINT nType, int cx, int cy);
	afx_msg void OnDestroy();
	DECLARE_MESSAGE_MAP()

private:
	void SkinScrollBars();
	// The URIs of the contact items shown, exactly (URIs differing in case are different rows).
	std::unordered_set<std::string> ShownContacts() const;

	CContactsTree m_tree;
	// The label the default group's contacts ("Friends") are shown under.
	std::string m_defaultGroupLabel;
	// While LoadContacts runs: the URIs that have an item.
	std::unordered_set<std::string> m_loadedUris;
};
