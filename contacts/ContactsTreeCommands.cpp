// What the user does on the contacts tree: the context menus and their commands, clicks, the Delete key and
// the label editing of groups.
#include "contacts/ContactsTree.h"

#include "contacts/TaskbarNotifier.h"

#include "calls/MainFrame.h"
#include "calls/MessageBox.h"
#include "contacts/ChatWnd.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsHost.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "uikit/SkinMenu.h"
#include "win/Edit.h"
#include "win/MessageBox.h"

namespace {

constexpr int kEmptyNameText = 33000;
constexpr int kDuplicateNameText = 33001;

CString TreeText(int key) { return theStrings().Get(L"CONTACTTREE_WND", key); }
CString TitleText() { return theStrings().Get(L"DLG_LOGIN", 20000); }

} // namespace

// Notifications the tree sends about itself are reflected here: the OLE drag messages and the
// WM_DEFERRED_LAYOUT, WM_SUBSCRIBE_IMPORTED, notifier and chat-closed messages posted to the tree,
// and the context-menu commands, which reach these ON_COMMAND entries because TrackPopupMenu is
// given this window.
BEGIN_MESSAGE_MAP(CContactsTree, CSkinTreeCtrl)
	ON_NOTIFY_REFLECT(NM_CLICK, OnNMClick)
	ON_NOTIFY_REFLECT(NM_DBLCLK, OnNMDblclk)
	ON_NOTIFY_REFLECT(NM_RCLICK, OnNMRClick)
	ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
	ON_NOTIFY_REFLECT(TVN_BEGINLABELEDITW, OnBeginLabelEdit)
	ON_NOTIFY_REFLECT(TVN_ENDLABELEDITW, OnEndLabelEdit)
	ON_WM_CREATE()
	ON_WM_DESTROY()
	ON_WM_RBUTTONDOWN()
	ON_WM_LBUTTONDBLCLK()
	ON_WM_KEYDOWN()
	ON_MESSAGE(WM_OLEDRAGOVER, OnDragOverMsg)
	ON_MESSAGE(WM_OLEDROP, OnDropMsg)
	ON_MESSAGE(WM_OLEDROPEX, OnDropExMsg)
	ON_MESSAGE(WM_OLEDRAGSCROLL, OnDragScrollMsg)
	ON_MESSAGE(WM_DEFERRED_LAYOUT, OnDeferredLayout)
	ON_MESSAGE(WM_SUBSCRIBE_IMPORTED, OnSubscribeImported)
	ON_MESSAGE(CTaskbarNotifier::WM_NOTIFIER_GONE, OnPopupGone)
	ON_MESSAGE(CChatWnd::WM_CHAT_CLOSED, OnChatClosed)
	ON_COMMAND(ID_ADD_CONTACT, OnAddContact)
	ON_COMMAND(ID_NEW_GROUP, OnCreateNewGroup)
	ON_COMMAND(ID_DELETE_GROUP, OnDeleteGroup)
	ON_COMMAND(ID_RENAME_GROUP, OnRenameGroup)
	ON_COMMAND(ID_DELETE_CONTACT, OnDeleteContact)
	ON_COMMAND(ID_INSTANT_MESSAGE, OnInstantMessageCmd)
	ON_COMMAND(ID_VIEW_CONTACT, OnViewContactInfo)
	ON_COMMAND(ID_EDIT_CONTACT, OnEditContactInfo)
	ON_COMMAND(ID_CALL_SIP, OnCallSipNumber)
	ON_COMMAND(ID_CALL_WORK, OnCallWorkPhone)
	ON_COMMAND(ID_CALL_HOME, OnCallHomePhone)
	ON_COMMAND(ID_CALL_MOBILE, OnCallMobilePhone)
	ON_COMMAND(ID_EXPORT_CONTACTS, OnExportContacts)
	ON_COMMAND(ID_IMPORT_CONTACTS, OnImportContacts)
	ON_COMMAND(ID_IMPORT_OUTLOOK, OnImportFromOutlook)
	ON_COMMAND(ID_MESSAGE_HISTORY, OnMessageHistory)
END_MESSAGE_MAP()

int CContactsTree::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	// The drop target is registered only once the base creation has succeeded.
	if (CSkinTreeCtrl::OnCreate(lpCreateStruct) == -1)
		return -1;
	m_dropTarget.Register(this);
	return 0;
}

void CContactsTree::OnDestroy()
{
	// The program exits while a subscription request waits for the user: it ends unanswered, as a rejection.
	if (m_pRequestWnd) {
		// This ends the modal loop that AskUser waits in. The pointer is cleared so nothing
		// reaches the window after this.
		m_pRequestWnd->EndDialog(IDCANCEL);
		m_pRequestWnd = nullptr;
	}
	CSkinTreeCtrl::OnDestroy();
}

// Null when nothing or a group is selected; every contact command below checks for that.
ContactItemData *CContactsTree::SelectedContact() const { return GetContactData(GetSelectedItem()); }

HTREEITEM CContactsTree::SelectedGroup() const
{
	HTREEITEM item = GetSelectedItem();
	// Null when nothing or a contact is selected, so the group commands act only on a group row.
	return IsGroupItem(item) ? item : nullptr;
}

void CContactsTree::Dial(const std::string &number)
{
	// The main window ignores an empty number.
	if (m_pHost)
		m_pHost->DialNumber(AnsiToWide(number));
}

// --- Mouse and keys ---

void CContactsTree::OnRButtonDown(UINT nFlags, CPoint point)
{
	// The right button selects the row under it, so the menu commands that follow act on that row
	// through the selection.
	SelectItem(HitTest(point));
	CSkinTreeCtrl::OnRButtonDown(nFlags, point);
}

void CContactsTree::OnNMRClick(NMHDR *, LRESULT *result)
{
	*result = 0;
	// The NM_RCLICK header carries no point. The screen position is kept for TrackPopupMenu, and a
	// client copy is used for HitTest.
	POINT cursor{};
	GetCursorPos(&cursor);
	CPoint client(cursor);
	ScreenToClient(&client);
	HTREEITEM item = HitTest(client);
	// Blank space, a group and a contact each get their own menu.
	const UINT menuId = !item ? IDR_MENU_BLANK : IsGroupItem(item) ? IDR_MENU_GROUP : IDR_MENU_CONTACT;
	CSkinMenu menu;
	menu.SetMenuStyle(L"IDR_MENU_DEFAULT");
	// If the menu cannot be loaded or has no first submenu, no menu is shown.
	if (!menu.LoadMenu(menuId))
		return;
	CSkinMenu *popup = menu.GetSubMenu(0);
	if (!popup)
		return;
	CMainFrame::LocalizeMenu(popup, menuId);
	popup->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

void CContactsTree::OnNMClick(NMHDR *, LRESULT *result)
{
	*result = 0;
	POINT cursor{};
	GetCursorPos(&cursor);
	CPoint client(cursor);
	ScreenToClient(&client);
	HTREEITEM item = HitTest(client);
	// Only a click on a group row does anything, and it toggles that group open or closed.
	if (!IsGroupItem(item))
		return;
	// Redrawing is off during the toggle, and Invalidate then paints the result in one pass.
	SetRedraw(FALSE);
	Expand(item, TVE_TOGGLE);
	SetRedraw(TRUE);
	Invalidate();
}

// Dialing on a double-click is done in OnLButtonDblClk; this notification is only marked handled.
void CContactsTree::OnNMDblclk(NMHDR *, LRESULT *result) { *result = 0; }

void CContactsTree::OnLButtonDblClk(UINT nFlags, CPoint point)
{
	// This dials the selected contact. Double-clicking a group dials nothing, and the base handler
	// still runs.
	if (const ContactItemData *data = SelectedContact())
		Dial(WideToAnsi(data->strSipUri));
	CSkinTreeCtrl::OnLButtonDblClk(nFlags, point);
}

void CContactsTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
	// Delete tries both handlers. Each one returns unless the selection is its own kind of row.
	if (nChar == UINT(VK_DELETE)) {
		OnDeleteGroup();
		OnDeleteContact();
	}
	CSkinTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

// --- Contact commands ---

void CContactsTree::AddContact() { OnAddContact(); }

void CContactsTree::OnAddContact()
{
	// An empty number opens a blank editor.
	if (m_pHost)
		m_pHost->RunContactEditor(ContactsHost::EDITOR_ADD, "", this);
}

void CContactsTree::AddContactWithNumber(const CString &number)
{
	if (m_pHost)
		m_pHost->RunContactEditor(ContactsHost::EDITOR_ADD, WideToAnsi(number), this);
}

void CContactsTree::OnViewContactInfo()
{
	// The editor identifies the contact by its SIP URI.
	if (const ContactItemData *data = SelectedContact(); data && m_pHost)
		m_pHost->RunContactEditor(ContactsHost::EDITOR_VIEW, WideToAnsi(data->strSipUri), this);
}

void CContactsTree::OnEditContactInfo()
{
	if (const ContactItemData *data = SelectedContact(); data && m_pHost)
		m_pHost->RunContactEditor(ContactsHost::EDITOR_EDIT, WideToAnsi(data->strSipUri), this);
}

void CContactsTree::OnDeleteContact()
{
	// The stored row is deleted first, while the item still exists to name it.
	HTREEITEM item = GetSelectedItem();
	if (!GetContactData(item))
		return;
	DeleteContactRow(item);
	DeleteContactItem(item, true);
}

void CContactsTree::OnInstantMessageCmd()
{
	if (ContactItemData *data = SelectedContact(); data && m_pHost)
		m_pHost->OpenChatWnd(data);
}

void CContactsTree::OnCallSipNumber()
{
	if (const ContactItemData *data = SelectedContact())
		Dial(WideToAnsi(data->strSipUri));
}

void CContactsTree::OnCallWorkPhone()
{
	if (const ContactItemData *data = SelectedContact())
		Dial(GetWorkPhone(WideToAnsi(data->strSipUri)));
}

void CContactsTree::OnCallHomePhone()
{
	if (const ContactItemData *data = SelectedContact())
		Dial(GetHomePhone(WideToAnsi(data->strSipUri)));
}

void CContactsTree::OnCallMobilePhone()
{
	if (const ContactItemData *data = SelectedContact())
		Dial(GetMobilePhone(WideToAnsi(data->strSipUri)));
}

void CContactsTree::OnMessageHistory() {}

// --- Groups and label editing ---

void CContactsTree::StartLabelEdit(HTREEITEM item)
{
	// TVN_BEGINLABELEDIT is sent from inside EditLabel, so the flag is set only for that call.
	// OnBeginLabelEdit refuses any edit started another way, such as a click on a selected label.
	SetFocus();
	m_bCommandEdit = true;
	EditLabel(item);
	m_bCommandEdit = false;
}

// A nonzero result cancels the edit before it starts.
void CContactsTree::OnBeginLabelEdit(NMHDR *, LRESULT *result)
{
	// Labels change only through the group commands, so every group's row follows its label.
	*result = m_bCommandEdit ? 0 : 1;
}

void CContactsTree::OnCreateNewGroup()
{
	// The group starts with an empty label for the user to fill in. Its row is stored only by
	// OnEndLabelEdit.
	HTREEITEM item = AppendGroupItem(L"");
	if (!item)
		return;
	Expand(item, TVE_EXPAND);
	StartLabelEdit(item);
}

void CContactsTree::OnDeleteGroup()
{
	HTREEITEM group = SelectedGroup();
	// The default group is matched case-insensitively. Only an empty group other than the default
	// can be deleted.
	if (!group || GetItemText(group).CompareNoCase(DefaultGroupLabel().GetString()) == 0 || !IsEmptyGroup(group))
		return;
	DeleteGroupRow(group);
	DeleteGroupItem(group, false);
}

void CContactsTree::OnRenameGroup()
{
	HTREEITEM group = SelectedGroup();
	// The default group keeps its name: its contacts are stored under "Friends" and its row, found by its key,
	// is named after the language at every start.
	if (!group || GetItemText(group).CompareNoCase(DefaultGroupLabel().GetString()) == 0)
		return;
	Expand(group, TVE_EXPAND);
	// The item and its old name are kept so that OnEndLabelEdit can move the group's contacts to
	// the new name.
	m_hRenaming = group;
	m_strRenamingFrom = WideToAnsi(GetItemText(group));
	StartLabelEdit(group);
	// The old row goes now, and OnEndLabelEdit stores a row either way. Renaming "Work" to
	// "Office" stores "Office" and moves the contacts of "Work"; a cancelled rename stores "Work"
	// again.
	DeleteGroupRow(group);
}

void CContactsTree::ShowEditRefusal(int textKey)
{
	// The box has no owner window and blocks until it is dismissed.
	CMessageBox box;
	box.m_strTitle = TitleText();
	box.SetText(TreeText(textKey));
	box.DoModal(nullptr);
}

void CContactsTree::RefuseEditAgain(HTREEITEM item, int textKey)
{
	ShowEditRefusal(textKey);
	// The result stays 0, so the label keeps its old text while the same item is reopened for
	// editing.
	StartLabelEdit(item);
}

void CContactsTree::OnEndLabelEdit(NMHDR *header, LRESULT *result)
{
	*result = 0;
	// For TVN_ENDLABELEDITW the header is an NMTVDISPINFOW.
	const auto *info = reinterpret_cast<const NMTVDISPINFOW *>(header);
	HTREEITEM item = info->item.hItem;
	const bool group = IsGroupItem(item);
	const bool renaming = group && item == m_hRenaming;
	// A null text means the user cancelled the edit.
	if (info->item.pszText) {
		const CString text(info->item.pszText);
		if (text.IsEmpty()) {
			RefuseEditAgain(item, kEmptyNameText);
			return;
		}
		if (ContactItemData *data = GetContactData(item))
			data->strDisplayName = text;
		// The item still holds its old label here, because the new text applies only when this
		// handler returns 1.
		if (FindGroup(text)) {
			RefuseEditAgain(item, kDuplicateNameText);
			return;
		}
		// A result of 1 makes the control take the new text.
		SelectItem(item);
		*result = 1;
		Invalidate();
		if (group) {
			const std::string name = WideToAnsi(text);
			AddGroupRow(name);
			if (renaming && !m_strRenamingFrom.empty())
				MoveGroupContacts(m_strRenamingFrom, name);
		}
	} else {
		const CString current = GetItemText(item);
		// A group still being named goes with the sign-out: nothing to ask, nothing to store.
		if (current.IsEmpty() && m_bEmptying)
			return;
		// A new group cancelled while still unnamed is asked for a name again.
		if (current.IsEmpty()) {
			MessageBox(GetSafeHwnd(), TreeText(kEmptyNameText).GetString(), TitleText().GetString(),
			           MB_ICONINFORMATION);
			StartLabelEdit(item);
			return;
		}
		*result = 1;
		Invalidate();
		if (ContactItemData *data = GetContactData(item))
			data->strDisplayName = current;
		// After a cancelled rename, this stores the row that OnRenameGroup deleted, under its
		// unchanged name.
		if (group)
			AddGroupRow(WideToAnsi(current));
	}
	// A refused edit returns before this point, so the rename state survives for the reopened
	// edit.
	if (renaming) {
		m_hRenaming = nullptr;
		m_strRenamingFrom.clear();
	}
}
