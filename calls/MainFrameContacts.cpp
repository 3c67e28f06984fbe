// Every call from the main window into the contacts window, and the services the contacts window asks of it
// (ContactsHost). Each call into the window is made only when it exists.
#include "calls/MainFrame.h"

#include "calls/HistoryHandOver.h"
#include "contacts/ContactDetailsWnd.h"
#include "contacts/ContactsWnd.h"

void CMainFrame::ContactsOnSdkEvent(SdkEvent *event)
{
	if (m_pContactsWnd)
		m_pContactsWnd->OnSdkEvent(event);
}

// Without an SDK instance there is nobody to tell: the contacts window then sends nothing.
void CMainFrame::ContactsPublishStatus(const std::string &status)
{
	if (m_pContactsWnd)
		m_pContactsWnd->PublishStatus(status);
}

void CMainFrame::ContactsPublishOffline()
{
	if (m_pContactsWnd)
		m_pContactsWnd->PublishOffline();
}

void CMainFrame::ContactsClear()
{
	if (!m_pContactsWnd)
		return;
	m_pContactsWnd->DeleteAllContacts();
	m_pContactsWnd->DeleteEmptyGroups();
}

void CMainFrame::ContactsAddContact()
{
	if (m_pContactsWnd)
		m_pContactsWnd->AddContact();
}

void CMainFrame::AddContactWithNumber(const CString &number)
{
	if (m_pContactsWnd)
		m_pContactsWnd->AddContactWithNumber(number);
}

void CMainFrame::ReloadContactsAndHistory()
{
	if (m_pContactsWnd) {
		m_pContactsWnd->LoadGroups();
		m_pContactsWnd->LoadContacts();
	}
	// The history list loads here once the history window exists; until then its rows stay in the table.
}

void CMainFrame::AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
                                 int callType)
{
	std::string name;
	const std::string caption =
	    m_pContactsWnd && m_pContactsWnd->FindContactName(uri, name) ? name + " | " + number : number;
	// Until the history window exists, the row goes straight into the table that window loads from.
	StoreHistoryRow(text, caption, callType);
}

// The chat windows come with their own windows; until then there is no chat window to close or show.
void CMainFrame::CloseAllChatWnds() {}

void CMainFrame::RemoveChatWnd(const CString &) {}

void CMainFrame::OpenChatWnd(ContactItemData *) {}

void CMainFrame::RunContactEditor(int mode, const std::string &sipNumber, CContactsTree *tree)
{
	CContactDetailsWnd editor;
	editor.SetContactsTree(tree);
	editor.SetMode(mode);
	editor.SetSipUri(sipNumber);
	editor.DoModal(nullptr);
}
