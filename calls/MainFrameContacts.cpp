// Every call from the main window into the contacts window, and the services the contacts window asks of it
// (ContactsHost). Each call into the window is made only when it exists.
#include "calls/MainFrame.h"

#include "contacts/ContactDetailsWnd.h"
#include "contacts/ContactsTree.h"
#include "contacts/ContactsWnd.h"
#include "history/HistoryStore.h"
#include "history/HistoryWnd.h"

void CMainFrame::ContactsOnSdkEvent(SdkEvent *event)
{
	if (m_pContactsWnd)
		m_pContactsWnd->OnSdkEvent(event);
}

bool CMainFrame::ContactsImporting() const { return m_pContactsWnd && m_pContactsWnd->GetTree().IsImporting(); }

bool CMainFrame::AfterImport(std::function<void()> action)
{
	if (!ContactsImporting())
		return false;
	m_afterImport = std::move(action);
	m_pContactsWnd->GetTree().CancelImport();
	return true;
}

void CMainFrame::ImportEnded()
{
	// Routing may start another modal run: the list is taken first.
	std::vector<std::pair<SdkEvent *, LPARAM>> held;
	held.swap(m_heldEvents);
	for (const auto &[event, generation] : held)
		RouteVoipEvent(event, generation);
	if (std::function<void()> action = std::exchange(m_afterImport, nullptr))
		action();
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
	if (m_pHistoryWnd)
		m_pHistoryWnd->LoadHistory();
}

void CMainFrame::AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
                                 int callType)
{
	std::string name;
	const std::string caption =
	    m_pContactsWnd && m_pContactsWnd->FindContactName(uri, name) ? name + " | " + number : number;
	// Without a history window (its creation failed) the row still reaches the table, so no call is lost.
	if (m_pHistoryWnd)
		m_pHistoryWnd->AddHistory(text, caption, callType);
	else
		StoreHistoryRow(text, caption, callType);
}

void CMainFrame::RunContactEditor(int mode, const std::string &sipNumber, CContactsTree *tree)
{
	CContactDetailsWnd editor;
	editor.SetContactsTree(tree);
	editor.SetMode(mode);
	editor.SetSipUri(sipNumber);
	editor.DoModal(nullptr);
}
