// Every call from the main window into the tab windows, the login window and the video window. Each is made
// only when that window exists; a tab that is still an empty pane takes no part.
#include "calls/MainFrame.h"

#include "calls/HistoryHandOver.h"

void CMainFrame::LinesSetAllText(const CString &, int) {}

void CMainFrame::LinesClearAllTexts() {}

void CMainFrame::LinesHangUpAll() {}

void CMainFrame::LinesRefreshVolumeSliders() {}

void CMainFrame::LinesSetLineButtonTexts() {}

void CMainFrame::LinesOnSdkEvent(SdkEvent *) {}

bool CMainFrame::LinesPreTranslateMessage(MSG *) { return false; }

void CMainFrame::ContactsOnSdkEvent(SdkEvent *) {}

void CMainFrame::ContactsPublishOffline() {}

void CMainFrame::ContactsClear() {}

void CMainFrame::HistoryClear() {}

void CMainFrame::CloseAllChatWnds() {}

void CMainFrame::ReloadContactsAndHistory() {}

void CMainFrame::HangUp() {}

void CMainFrame::AddContactWithNumber(const CString &) {}

bool CMainFrame::DialNumber(const CString &number)
{
	if (number.IsEmpty())
		return false;
	return false;
}

void CMainFrame::AddHistoryEntry(const std::string &text, const std::string &, const std::string &number,
	int callType)
{
	// The contact's name joins the number once the contacts window exists to find it by the URI; until the
	// history window exists, the row goes straight into the table that window loads from.
	StoreHistoryRow(text, number, callType);
}

void CMainFrame::StartLocalVideo() {}

void CMainFrame::StopLocalVideo() {}

bool CMainFrame::SendVideo(bool) { return false; }

