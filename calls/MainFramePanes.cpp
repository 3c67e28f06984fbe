// Every call from the main window into the tab windows, the login window and the video window. Each is made
// only when that window exists; a tab that is still an empty pane takes no part.
#include "calls/MainFrame.h"

#include "calls/CallPhonesWnd.h"
#include "history/HistoryWnd.h"

void CMainFrame::LinesSetAllText(const CString &text, int which)
{
	if (m_pCallPhonesWnd)
		m_pCallPhonesWnd->SetAllLinesText(text, which);
}

// Blanks each line's labels; keepStatus leaves only the status label as it was.
void CMainFrame::LinesClearTexts(bool keepStatus)
{
	if (!m_pCallPhonesWnd)
		return;
	for (int line = 1; line <= kMaxLines; ++line) {
		// Every label id from LABEL_PARTY to LABEL_TIME inclusive is cleared, so these ids are
		// taken as one run of consecutive values.
		for (int which = CCallPhonesWnd::LABEL_PARTY; which <= CCallPhonesWnd::LABEL_TIME; ++which) {
			if (which != CCallPhonesWnd::LABEL_STATUS || !keepStatus)
				m_pCallPhonesWnd->SetLineText(L"", line, which, true, true);
		}
	}
}

CString CMainFrame::LinesStatusText() const
{
	// Reads the control one id after IDC_STA_LINE1. OnSignOutAfterRegistrationFailure keeps this
	// text to show it after sign-out. A missing window or control gives an empty text.
	CWnd *label = m_pCallPhonesWnd ? m_pCallPhonesWnd->GetDlgItem(int(CCallPhonesWnd::IDC_STA_LINE1) + 1) : nullptr;
	return label ? label->GetWindowTextString() : CString();
}

void CMainFrame::LinesHangUpAll()
{
	if (m_pCallPhonesWnd)
		m_pCallPhonesWnd->HangUpAll();
}

void CMainFrame::LinesClearConference()
{
	if (m_pCallPhonesWnd)
		m_pCallPhonesWnd->ClearConference();
}

void CMainFrame::LinesRefreshVolumeSliders()
{
	if (m_pCallPhonesWnd)
		m_pCallPhonesWnd->RefreshVolumeSliders();
}

void CMainFrame::LinesApplyMuteBoxes()
{
	if (!m_pCallPhonesWnd)
		return;
	m_pCallPhonesWnd->MuteMicrophone();
	m_pCallPhonesWnd->MuteSpeaker();
}

void CMainFrame::LinesSetLineButtonTexts()
{
	if (m_pCallPhonesWnd)
		m_pCallPhonesWnd->SetLineButtonTexts();
}

void CMainFrame::LinesOnSdkEvent(SdkEvent *event)
{
	if (m_pCallPhonesWnd)
		m_pCallPhonesWnd->OnSdkEvent(event);
}

bool CMainFrame::LinesPreTranslateMessage(MSG *pMsg)
{
	if (!m_pCallPhonesWnd || !pMsg)
		return false;
	// Enter dials from the number box and is consumed by returning true. Every other message goes
	// to TranslateDialKey, which decides whether it is handled.
	if (pMsg->message == WM_KEYDOWN && pMsg->wParam == WPARAM(VK_RETURN)) {
		m_pCallPhonesWnd->DialFromComboBox();
		return true;
	}
	return m_pCallPhonesWnd->TranslateDialKey(pMsg);
}

void CMainFrame::HistoryClear()
{
	if (m_pHistoryWnd)
		m_pHistoryWnd->ClearList(false);
}

void CMainFrame::HangUp()
{
	// The hang-up button's own handler, as a click on it.
	if (!m_pCallPhonesWnd)
		return;
	// A missing button gives a null handle in lParam. SendMessage is synchronous, so the hang-up
	// has been handled when this returns.
	CWnd *button = m_pCallPhonesWnd->GetDlgItem(CCallPhonesWnd::IDC_BTN_HANGUP);
	m_pCallPhonesWnd->SendMessage(WM_COMMAND, MAKEWPARAM(CCallPhonesWnd::IDC_BTN_HANGUP, BN_CLICKED),
	                              LPARAM(button ? button->GetSafeHwnd() : nullptr));
}

bool CMainFrame::DialNumber(const CString &number)
{
	// An empty number returns false without reaching the call-lines window.
	if (number.IsEmpty() || !m_pCallPhonesWnd)
		return false;
	return m_pCallPhonesWnd->DialNumber(number);
}

void CMainFrame::CreateVideoWnd()
{
	// The window is created only once; later calls return here.
	if (m_videoWnd.GetSafeHwnd())
		return;
	constexpr DWORD kVideoWindowStyle = WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX;
	// If creation fails no window exists, which is why OnWebcam checks GetSafeHwnd after calling
	// this. HideVideo keeps the new window hidden despite WS_VISIBLE.
	if (!m_videoWnd.CreateTopLevel(128, kVideoWindowStyle, nullptr))
		return;
	m_videoWnd.SetWindowText(L"Video");
	m_videoWnd.HideVideo();
}

void CMainFrame::StartLocalVideo()
{
	m_videoWnd.InvalidateVideo();
	if (!IsRegistered() || !m_pCallPhonesWnd)
		return;
	// Without a video call on the active line the local picture takes the big area.
	Tavrel_setLocalVideoWindow(m_hSdk, m_pCallPhonesWnd->IsActiveLineVideoCall() ? m_videoWnd.GetLocalVideoWnd()
	                                                                             : m_videoWnd.GetRemoteVideoWnd());
	// The preview starts only while the video window is shown. m_nLocalVideoOn records it, so
	// ApplyMediaSettings can stop and restart the preview around a new layout.
	if (m_videoWnd.IsShown()) {
		Tavrel_displayLocalVideo(m_hSdk, 1);
		m_nLocalVideoOn = 1;
	}
}

void CMainFrame::StopLocalVideo()
{
	m_videoWnd.InvalidateVideo();
	if (!IsRegistered() || !m_pCallPhonesWnd)
		return;
	Tavrel_displayLocalVideo(m_hSdk, 0);
	m_nLocalVideoOn = 0;
}

bool CMainFrame::SendVideo(bool on)
{
	if (!IsRegistered() || !m_pCallPhonesWnd)
		return false;
	return m_pCallPhonesWnd->SendVideo(on);
}

void CMainFrame::OnWebcam()
{
	// Acts as a toggle: a shown window is hidden, otherwise it is created if needed and shown.
	if (m_videoWnd.IsShown()) {
		m_videoWnd.HideVideo();
		return;
	}
	CreateVideoWnd();
	if (!m_videoWnd.GetSafeHwnd())
		return;
	m_videoWnd.ShowVideo();
	// Beside the main window, to its left, tops aligned, at its client size.
	CRect frame, client;
	GetWindowRect(&frame);
	m_videoWnd.GetClientRect(&client);
	// The window's right edge meets the frame's left edge. For example, frame.left 500 and a
	// client width of 352 put it at x 148, with the window sized to its client size.
	m_videoWnd.SetWindowPos(nullptr, frame.left - client.Width(), frame.top, client.Width(), client.Height(),
	                        SWP_NOZORDER | SWP_NOACTIVATE);
	if (m_pCallPhonesWnd)
		m_pCallPhonesWnd->ShowActiveLineVideo();
}
