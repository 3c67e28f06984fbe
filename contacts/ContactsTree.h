// CContactsTree: the tree of the contacts tab. Groups are top-level items labelled with the group's name (the
// default group under the current language's label); contacts are their children, each a 64-pixel row drawn
// from its ContactItemData (avatar, name, SIP URI, status), online contacts above offline ones.
//
// It also holds the contact list's row operations on the Contacts and Groups tables of the program's database
// (names base64url-encoded, the default group stored as "Friends"), and answers what the user does on it: the
// three context menus, clicks, the Delete key, group label editing and moving contacts by drag and drop.
//
// The source is split by topic: ContactsTree.cpp (items), ContactsTreeStore.cpp (rows), ContactsTreeDraw.cpp
// (rows on screen), ContactsTreeCommands.cpp (menus, mouse, keys, label editing), ContactsTreeDragDrop.cpp and
// ContactsTreeChat.cpp (incoming messages).
// Texts are ANSI unless said; items hold wide text.
#pragma once

#include "contacts/AvatarIcons.h"
#include "contacts/BoundedQueue.h"
#include "contacts/ContactIndex.h"
#include "orvane/MenuIds.h"
#include "uikit/OleDropTargetEx.h"
#include "uikit/SkinTreeCtrl.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct BackupRow;
struct ContactItemData;
class ContactsHost;
class SdkEvent;

class CContactsTree : public CSkinTreeCtrl {
public:
	using enum MenuIds::Id;
	static constexpr COLORREF kSelectionColour = 0xFFFFE3;
	static constexpr COLORREF kLineColour = 0xBEBEBE;
	static constexpr int kContactItemHeight = 64;
	static constexpr int kGroupItemHeight = 32;
	// The private clipboard format a dragged contact item travels under (its handle in 4 bytes).
	static constexpr CLIPFORMAT kDragFormat = 513;
	// The default group's name in the Contacts table, whatever the language; its Groups row has this key.
	static constexpr const char *kDefaultGroupName = "Friends";
	static constexpr int kDefaultGroupKey = 10;
	static constexpr const char *kOfflineStatus = "Offline";
	// The subject of every presence subscription the list makes.
	static constexpr const char *kSubscribeSubject = "Hello";
	// The subject of the subscription made back to someone whose request is allowed, and the one shown for a
	// request that carries none.
	static constexpr const char *kAnswerSubscribeSubject = "Hello.";
	static constexpr const char *kEmptyRequestSubject = "Hi.";
	// The status a newly accepted watcher is told.
	static constexpr const char *kAvailableStatus = "Available";
	// The presence pop-up: bitmap resource, cut-out colour, text, and its slide times.
	static constexpr UINT kPopupBitmap = 255;
	static constexpr int kPopupCutOut = 255;
	static constexpr const wchar_t *kPopupFace = L"Trebuchet MS";
	static constexpr int kPopupPointSize = 90;
	static constexpr int kPopupTextInsetLeft = 20, kPopupTextInsetTop = 25, kPopupTextInsetRight = 20,
	                     kPopupTextInsetBottom = 15;
	static constexpr UINT kPopupSlideInMs = 500, kPopupWaitMs = 3000, kPopupSlideOutMs = 500;
	// Posted to itself: the layout that a burst of status changes put off is done once, after the burst.
	static constexpr UINT WM_DEFERRED_LAYOUT = WM_APP + 0x41;
	// Posted to itself: the next slice of the subscriptions a long import left to make.
	static constexpr UINT WM_SUBSCRIBE_IMPORTED = WM_APP + 0x42;
	// Presence pop-ups slide one at a time; a few more wait, the rest of a burst is dropped.
	static constexpr size_t kWaitingPopupsMax = 3;
	// Subscription requests from others than accepted contacts: one window at a time, a few more wait, the rest
	// of a flood is refused at once.
	static constexpr size_t kWaitingRequestsMax = 5;
	// Chat windows that incoming messages open: a few at once; messages of further senders wait (a bounded
	// number) until one is hidden or closed, the rest of a flood is dropped.
	static constexpr size_t kIncomingChatsMax = 4;
	static constexpr size_t kWaitingMessagesMax = 16;
	// An import of more contacts than this shows its progress and can be cancelled.
	static constexpr int kImportStepsWithoutBox = 500;

	explicit CContactsTree(ContactsHost *host = nullptr);
	~CContactsTree() override;
	void SetHost(ContactsHost *host) { m_pHost = host; }
	ContactsHost *GetHost() const { return m_pHost; }

	// The default group's label in the current language.
	static CString DefaultGroupLabel();

	// --- Rows (the program's database) ---
	// False only when the query succeeds without a row: a failed query counts as a stored contact.
	bool ContactExists(const std::string &uri);
	std::string GetContactIcon(const std::string &uri);
	// Outputs stay as the caller set them when there is no row or the query fails.
	void GetSubscriptionState(const std::string &uri, int &subscribeId, bool &accepted, bool &subscribed);
	std::string GetWorkPhone(const std::string &uri);
	std::string GetMobilePhone(const std::string &uri);
	std::string GetHomePhone(const std::string &uri);
	void SetSubscribeId(const std::string &uri, int subscribeId);
	void DeleteContactRow(HTREEITEM item);
	// A Groups row (key 0) unless one of that name is stored; nothing for an empty name.
	void AddGroupRow(const std::string &groupName);
	void DeleteGroupRow(HTREEITEM item);
	// groupLabel: the group as the tree shows it. A contact whose URI is stored only gets, with updateIfPresent,
	// its subscription columns set. A new contact's group gets its row and item when it has none; a refused
	// insert changes nothing else. The new contact's item; null when none was added.
	HTREEITEM AddNewContact(const std::string &firstName, const std::string &lastName, const std::string &nickName,
	                        const std::string &jobTitle, const std::string &uri, const std::string &email,
	                        const std::string &homePhone, const std::string &workPhone, const std::string &mobilePhone,
	                        const std::string &groupLabel, const std::string &avatarPath, bool updateIfPresent,
	                        bool accepted, int subscribeId, bool subscribeNow);
	// The item keeps its place and status; a changed group shows from the next load (its row and item are made
	// at once when it has none).
	void UpdateContact(const std::string &firstName, const std::string &lastName, const std::string &nickName,
	                   const std::string &jobTitle, const std::string &uri, const std::string &email,
	                   const std::string &homePhone, const std::string &workPhone, const std::string &mobilePhone,
	                   const std::string &groupLabel, const std::string &avatarPath);
	// The display name of a contact: the nickname, else first name, blank, last name.
	static std::string DisplayName(const std::string &firstName, const std::string &lastName,
	                               const std::string &nickName);
	// The avatar icon file stored for a contact's avatar picture (the default avatar for an empty one).
	static std::string IconPathOf(const std::string &avatarPath);
	// Subscribes to the URI's presence; nothing without an SDK instance.
	void SubscribePresence(const std::string &uri);

	// --- Items ---
	// A whole list's items are inserted between these two: the tree is laid out once, at the end.
	void BeginFill();
	void EndFill();
	// An import stores its rows in one transaction and shows each at once (BeginImport, a step per row, then
	// EndImport: committed, or undone with the contacts and groups it showed; TellImportEnded last). Steps run at
	// once for a short import, else in slices under a progress box; false when cancelled before the last.
	void BeginImport();
	bool RunImportSteps(const std::function<bool()> &step);
	void ImportShown(HTREEITEM item);
	// When a refused row made the store undo the whole transaction (a full disk does), what the import showed
	// leaves the tree and a new transaction takes the rest: true then.
	bool ImportUndoneByTheStore();
	void EndImport(bool keep);
	void TellImportEnded();
	// The presence of the contacts an import stored: at once for a few, else in slices between which the window
	// thread runs (each subscription costs the SDK a parse of the address).
	void SubscribeImported(std::vector<std::string> uris);
	// One row of a backup file: stored and shown unless its contact is stored already; subscribed after the
	// import when the row says so.
	void ImportBackupRow(BackupRow &row, std::vector<std::string> &toSubscribe);
	// The contacts shown (shown) and the groups added (the group items not in groupsBefore whose rows are not
	// stored) by an import whose rows the store no longer holds leave the tree; shown is emptied.
	std::vector<HTREEITEM> GroupItems() const;
	void ForgetUndoneImport(std::vector<HTREEITEM> &shown, const std::vector<HTREEITEM> &groupsBefore);
	// Under the group item of the label (ignoring case): first when online, last when offline (empty or
	// "offline" in any case, shown as "Offline"); then every group expanded. Null when the group has no item.
	HTREEITEM InsertContactItem(const std::string &displayName, const std::string &uri, const std::string &groupLabel,
	                            const std::string &iconPath, const std::string &status);
	// A group item appended at the end of the top level.
	HTREEITEM AppendGroupItem(const CString &label);
	// Moves the contact first or last in its group with the new status; the previous status ("Offline" when no
	// item has the URI). displayName gets the record's name (empty when there is no item).
	std::string SetContactStatus(const std::string &uri, bool putFirst, const std::string &status,
	                             std::string &displayName);
	// The first contact item whose URI equals the URI ignoring case, in tree order; null when none.
	HTREEITEM FindContact(const std::string &uri) const;
	bool FindGroup(const CString &name) const;
	// The first group item whose label equals the ANSI label ignoring case; null when none.
	HTREEITEM FindGroupItem(const std::string &label) const;
	bool IsGroupItem(HTREEITEM item) const;
	bool IsEmptyGroup(HTREEITEM item) const;
	// Whether the handle names a contact item of this tree (one with a record).
	bool IsContactItem(HTREEITEM item) const;
	ContactItemData *GetContactData(HTREEITEM item) const;
	// onlyWhenEmpty: a group with children stays (-1).
	int DeleteGroupItem(HTREEITEM item, bool onlyWhenEmpty);
	// freeRecord: the contact's chat window is closed, then the record freed. -1 when the tree refuses.
	int DeleteContactItem(HTREEITEM item, bool freeRecord);
	// Sign-out: every contact item goes with its record (each chat window closed first); groups stay.
	void DeleteAllContacts();
	void DeleteEmptyGroups();
	void SetGroupIcons(HICON collapsed, HICON expanded);
	int DrawItem(CDC *pDC, HTREEITEM hItem) override;

	// --- From outside ---
	// The contact editor in add mode, empty or with the number.
	void AddContact();
	void AddContactWithNumber(const CString &number);
	// The backup file "Orvane_Back.db" written into the folder (ANSI); false, with the failure shown and no file
	// left, when any part of it could not be written. An older backup stays until a whole new one replaces it.
	bool ExportContactsTo(const std::string &folder);
	// The contacts of a backup file (ANSI path) that are not stored yet; false, with the failure shown and
	// nothing changed, when the file cannot be read as a backup.
	bool ImportContactsFrom(const std::string &path);
	// The contacts of the address-book reader, completed against the signed-in account; nothing without a
	// reader.
	void ImportFromAddressBook();
	// From the start of an import to its end (TellImportEnded), cancelled or not.
	bool IsImporting() const { return m_bImporting; }
	// Ends the progress box of the import under way as its cancel button does; the import then undoes itself.
	void CancelImport();
	// Presence and message events (types 28, 31 to 35), from the main window.
	void OnSdkEvent(SdkEvent *event);
	// Someone asks to watch the user's presence: answered at once for an accepted contact, else by the user in
	// the request window.
	void OnPresenceSubscribeRequest(SdkEvent *event);
	void OnPresenceStatus(SdkEvent *event);
	void OnPresenceOffline(SdkEvent *event);
	// The "sip:" URI of the first contact item that names the same address (SipAddress.h), else the URI.
	std::string StoredContactUri(const std::string &uri);
	// The status word (ANSI, English) the user's status button shows, told to every newly accepted watcher;
	// "Available" from each registration on.
	void SetOwnStatus(const std::string &status) { m_strOwnStatus = status; }
	const std::string &GetOwnStatus() const { return m_strOwnStatus; }
	// An incoming message (event 28): the sender's chat window, opened when there is none, shows it.
	void OnInstantMessage(SdkEvent *event);
	// How many messages wait for a chat window of their own.
	size_t WaitingMessageCount() const { return m_waitingMessages.Size(); }
	// How many subscription requests wait for the request window.
	size_t WaitingRequestCount() const { return m_waitingRequests.Size(); }

	// The URI of the last requester the subscription request window was opened for.
	std::string m_strPendingRequestUri;

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnDestroy();
	afx_msg void OnNMClick(NMHDR *header, LRESULT *result);
	afx_msg void OnNMDblclk(NMHDR *header, LRESULT *result);
	afx_msg void OnNMRClick(NMHDR *header, LRESULT *result);
	afx_msg void OnBeginDrag(NMHDR *header, LRESULT *result);
	afx_msg void OnBeginLabelEdit(NMHDR *header, LRESULT *result);
	afx_msg void OnEndLabelEdit(NMHDR *header, LRESULT *result);
	afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
	afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
	afx_msg LRESULT OnDragOverMsg(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnDropMsg(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnDropExMsg(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnDragScrollMsg(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnDeferredLayout(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnSubscribeImported(WPARAM wParam, LPARAM lParam);
	// The pop-up on screen has gone: the next waiting text slides.
	afx_msg LRESULT OnPopupGone(WPARAM wParam, LPARAM lParam);
	// A chat window was hidden or closed: waiting messages may get its place.
	afx_msg LRESULT OnChatClosed(WPARAM wParam, LPARAM lParam);
	afx_msg void OnAddContact();
	afx_msg void OnCreateNewGroup();
	afx_msg void OnDeleteGroup();
	afx_msg void OnRenameGroup();
	afx_msg void OnDeleteContact();
	afx_msg void OnInstantMessageCmd();
	afx_msg void OnViewContactInfo();
	afx_msg void OnEditContactInfo();
	afx_msg void OnCallSipNumber();
	afx_msg void OnCallWorkPhone();
	afx_msg void OnCallHomePhone();
	afx_msg void OnCallMobilePhone();
	afx_msg void OnExportContacts();
	afx_msg void OnImportContacts();
	afx_msg void OnImportFromOutlook();
	afx_msg void OnMessageHistory();
	DECLARE_MESSAGE_MAP()

private:
	// The selected item when it is a contact item with a record; null otherwise.
	ContactItemData *SelectedContact() const;
	HTREEITEM SelectedGroup() const;
	void Dial(const std::string &number);
	void RelayoutGroups();
	// A group's row and item, for a contact added or moved under a group the tree does not show.
	HTREEITEM EnsureGroup(const std::string &groupLabel);
	// Label edits are started by the group commands only.
	void StartLabelEdit(HTREEITEM item);
	void ShowEditRefusal(int textKey);
	void RefuseEditAgain(HTREEITEM item, int textKey);
	// Stores the contacts of a renamed group under its new name.
	void MoveGroupContacts(const std::string &fromLabel, const std::string &toLabel);
	// A pop-up that slides in with the text (ANSI) and deletes itself after; while another one is on screen it
	// waits its turn (the waiting ones bounded).
	void ShowPresencePopup(const std::string &text);
	void SlidePopup(const std::string &text);
	// Tree layout put off until the burst of changes under way is over.
	void DeferLayout();
	// A request that came while the request window was open, answered after it.
	struct WaitingRequest {
		std::string address, uri, subject, name;
		int subscribeId = 0;
	};
	void AskUser(WaitingRequest request);
	// A received message as the event gave it, kept while it waits for a window.
	struct ReceivedMessage {
		std::string sender, uri, displayName, body;
		bool whole = true;
	};
	// False when it needs a window and none may open now.
	bool ShowMessage(const ReceivedMessage &message);
	// Room for one more window opened by a message: the oldest such window the user hid is closed for good when
	// the others are full.
	bool RoomForIncomingChat();
	void ShowWaitingMessages();

	ContactsHost *m_pHost = nullptr;
	HICON m_hCollapsedIcon = nullptr;
	HICON m_hExpandedIcon = nullptr;
	COleDropTargetEx m_dropTarget;
	bool m_bCommandEdit = false;
	// Set while sign-out empties the tree: a label edit that ends because its item goes asks for nothing.
	bool m_bEmptying = false;
	// The group being renamed and its label before the edit; null when no rename runs.
	HTREEITEM m_hRenaming = nullptr;
	std::string m_strRenamingFrom;
	// Counts the emptyings at sign-out: a request window that returns after one answers nothing.
	unsigned m_nContactsCleared = 0;
	// The subscription request window while it runs (inside the event handler): the tree going closes it.
	CWnd *m_pRequestWnd = nullptr;
	BoundedQueue<WaitingRequest> m_waitingRequests{kWaitingRequestsMax};
	BoundedQueue<ReceivedMessage> m_waitingMessages{kWaitingMessagesMax};
	// The windows incoming messages opened, oldest first (destroyed ones are dropped as they are found).
	std::vector<HWND> m_incomingChats;
	ContactIndex m_index;
	AvatarIcons m_avatars;
	// The import under way.
	struct ImportRun {
		bool inTransaction = false;
		std::vector<HTREEITEM> groupsBefore;
		std::vector<HTREEITEM> shown;
		int imported = 0;
	};
	ImportRun m_import;
	std::deque<std::string> m_importedToSubscribe;
	bool m_bImporting = false;
	class CImportProgressBox *m_pImportBox = nullptr;
	bool m_bFilling = false;
	bool m_bLayoutDeferred = false;
	std::string m_strOwnStatus = kAvailableStatus;
	// The presence pop-up on screen (it deletes itself; it tells the tree when it goes) and those waiting.
	class CTaskbarNotifier *m_pPopup = nullptr;
	std::deque<std::string> m_waitingPopups;
};
