// The main window's list of open chat windows: at most one per contact URI (compared without regard to case),
// each listed from before its creation until it is closed for good, so the list never holds a destroyed window.
#include "calls/MainFrame.h"

#include "contacts/ChatWnd.h"
#include "contacts/ContactItemData.h"
#include "core/TextConversions.h"

#include <algorithm>
#include <strings.h>

void CMainFrame::AddChatWnd(CChatWnd *wnd)
{
	if (wnd && std::find(m_chatWnds.begin(), m_chatWnds.end(), wnd) == m_chatWnds.end())
		m_chatWnds.push_back(wnd);
}

CChatWnd *CMainFrame::FindChatWnd(const std::string &uri) const
{
	for (CChatWnd *wnd : m_chatWnds)
		if (strcasecmp(wnd->GetContactUri().c_str(), uri.c_str()) == 0)
			return wnd;
	return nullptr;
}

void CMainFrame::ForgetChatWnd(CChatWnd *wnd) { std::erase(m_chatWnds, wnd); }

namespace {

// The window deletes itself once destroyed; one never created is deleted here.
void CloseForGood(CChatWnd *wnd)
{
	if (wnd->GetSafeHwnd())
		wnd->DestroyWindow();
	else
		delete wnd;
}

} // namespace

void CMainFrame::RemoveChatWnd(const CString &uri)
{
	CChatWnd *wnd = FindChatWnd(WideToAnsi(uri));
	if (!wnd)
		return;
	ForgetChatWnd(wnd);
	CloseForGood(wnd);
}

void CMainFrame::CloseAllChatWnds()
{
	while (!m_chatWnds.empty()) {
		CChatWnd *wnd = m_chatWnds.back();
		m_chatWnds.pop_back();
		CloseForGood(wnd);
	}
}

void CMainFrame::OpenChatWnd(ContactItemData *contact)
{
	if (!contact)
		return;
	CChatWnd *wnd = FindChatWnd(WideToAnsi(contact->strSipUri));
	if (!wnd) {
		wnd = CChatWnd::Open(this, contact);
		if (!wnd)
			return;
		wnd->SetWindowText(contact->strDisplayName);
	}
	wnd->UpdateTitle();
	wnd->ShowWindow(SW_SHOW);
}
