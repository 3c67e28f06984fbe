/*
 * Keeps page windows by key inside one parent and shows one at a time. A page is registered with
 * its skin window id, title and style, is created as a child of the parent only on its first
 * SwitchTo, and is fitted to the page rectangle set before. Switching to another key hides the
 * page that was shown.
 */
#include "uikit/TaskWndMgr.h"

CTaskWndMgr::CTaskWndMgr(UINT, BOOL) {}

void CTaskWndMgr::SetParent(CWnd *pParent) { m_parent = pParent; }

void CTaskWndMgr::SetTaskWndRect(const RECT &rect) { m_rect = rect; }

BOOL CTaskWndMgr::AddTaskWindow(int key, CUIWnd *pWnd, UINT nSkinWindowID, LPCTSTR title, DWORD dwStyle)
{
	// A null window or a key already taken is refused, so a key's page is never replaced.
	if (!pWnd || m_pages.count(key))
		return FALSE;
	m_pages[key] = Page{pWnd, nSkinWindowID, CString(title ? title : L""), dwStyle};
	return TRUE;
}

BOOL CTaskWndMgr::SwitchTo(int key, BOOL bFocus)
{
	const auto found = m_pages.find(key);
	if (found == m_pages.end() || !m_parent || !m_parent->GetSafeHwnd())
		return FALSE;
	Page &page = found->second;
	if (!page.window->GetSafeHwnd()) {
		if (page.window->GetWindowID() == 0)
			page.window->SetWindowID(page.skinWindowId);
		// Whatever style was given, the page is made a child window and never a popup.
		const DWORD style = (page.style | WS_CHILD) & ~WS_POPUP;
		if (!page.window->Create(nullptr, page.title, style, m_rect, m_parent, page.skinWindowId))
			return FALSE;
		// The page fills the page rectangle whatever its background's size.
		if (!m_rect.IsRectEmpty())
			page.window->MoveWindow(&m_rect);
	}
	if (m_current != key) {
		const auto previous = m_pages.find(m_current);
		if (previous != m_pages.end() && previous->second.window->GetSafeHwnd())
			previous->second.window->ShowWindow(SW_HIDE);
	}
	page.window->ShowWindow(SW_SHOW);
	if (bFocus)
		page.window->SetFocus();
	m_current = key;
	return TRUE;
}

CUIWnd *CTaskWndMgr::GetTaskWindow(int key) const
{
	const auto found = m_pages.find(key);
	return found == m_pages.end() ? nullptr : found->second.window;
}
