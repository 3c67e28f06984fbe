/*
 * Keeps the video window's captions, its shape and the local camera in step with showing and
 * hiding it. Showing and hiding set a flag and start a one-shot timer. The start timer turns on
 * the local picture only if the flag still says shown, while the stop timer always turns it off.
 * Each resize lays out the remote area again from the VideoResolution option. The send button's
 * caption doubles as its state.
 */
#include "calls/VideoWnd.h"

#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "localisation/LanguageStrings.h"
#include "win/Button.h"
#include "win/MessageMap.h"

#include <iterator>

namespace {

// VIDEO_WND keys.
constexpr int kTitleKey = 36000;
constexpr int kViewMyVideoKey = 36001;
constexpr int kNotSendingKey = 36002;
constexpr int kSendingKey = 36003;
constexpr int kLocalOnKey = 36004;

const CString &VideoText(int key) { return theStrings().Get(L"VIDEO_WND", key); }

// The aspect ratio of each VideoResolution index.
struct Aspect {
	int width;
	int height;
};
constexpr Aspect kAspects[] = {{176, 144}, {352, 288}, {640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
// The widest picture sits one pixel right of the centre.
constexpr int kWideIndex = 5;

} // namespace

BEGIN_MESSAGE_MAP(CVideoWnd, CUIWnd)
	ON_WM_CREATE()
	ON_WM_SIZE()
	ON_WM_WINDOWPOSCHANGING()
	ON_WM_TIMER()
	ON_BN_CLICKED(IDC_BTN_SENDVIDEO, OnSendVideo)
	ON_BN_CLICKED(IDC_BTN_CLOSE, OnBtnClose)
END_MESSAGE_MAP()

CVideoWnd::CVideoWnd() = default;
CVideoWnd::~CVideoWnd() = default;

int CVideoWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	SetCaption(IDC_STA_TITLE, kTitleKey);
	SetCaption(IDC_CHK_VIEWMYVIDEO, kViewMyVideoKey);
	auto *sendCheck = dynamic_cast<CButton *>(GetDlgItem(IDC_CHK_SENDVIDEO));
	// The send check's caption follows its current check state, while the send button always
	// starts off.
	SetCaption(IDC_CHK_SENDVIDEO, sendCheck && sendCheck->GetCheck() == BST_CHECKED ? kSendingKey : kNotSendingKey);
	SetCaption(IDC_BTN_VIEWMYVIDEO, kViewMyVideoKey);
	SetSendVideoButton(false);
	return 0;
}

void CVideoWnd::SetCaption(UINT id, int key)
{
	if (CWnd *control = GetDlgItem(int(id)))
		control->SetWindowText(VideoText(key));
}

void CVideoWnd::OnSize(UINT nType, int cx, int cy)
{
	CUIWnd::OnSize(nType, cx, cy);
	LayoutVideo();
}

void CVideoWnd::OnWindowPosChanging(WINDOWPOS *lpwndpos)
{
	CUIWnd::OnWindowPosChanging(lpwndpos);
	if (lpwndpos)
		lpwndpos->cy = lpwndpos->cx * kShapeHeight / kShapeWidth;
}

void CVideoWnd::OnTimer(UINT_PTR nIDEvent)
{
	if (nIDEvent == TIMER_START_LOCAL) {
		KillTimer(TIMER_START_LOCAL);
		// A hide that happened before this timer fired has already cleared the flag, so the camera
		// is not started for a hidden window.
		if (m_bShown) {
			SetCaption(IDC_BTN_VIEWMYVIDEO, kLocalOnKey);
			if (CMainFrame *frame = CMainFrame::Instance())
				frame->StartLocalVideo();
		}
	} else if (nIDEvent == TIMER_STOP_LOCAL) {
		KillTimer(TIMER_STOP_LOCAL);
		if (CMainFrame *frame = CMainFrame::Instance())
			frame->StopLocalVideo();
	}
	CUIWnd::OnTimer(nIDEvent);
}

void CVideoWnd::ShowVideo()
{
	if (m_bShown)
		return;
	// The stop delay is shorter than the start delay, so after a hide followed by a show, the old
	// stop always fires before the new start.
	SetTimer(TIMER_START_LOCAL, kStartLocalDelayMs);
	m_bShown = true;
	ShowWindow(SW_SHOW);
}

void CVideoWnd::HideVideo()
{
	SetTimer(TIMER_STOP_LOCAL, kStopLocalDelayMs);
	m_bShown = false;
	ShowWindow(SW_HIDE);
}

HWND CVideoWnd::ControlHandle(UINT id) const
{
	// Before the window exists there are no controls to look up, so null is returned.
	CWnd *control = GetSafeHwnd() ? GetDlgItem(int(id)) : nullptr;
	return control ? control->GetSafeHwnd() : nullptr;
}

HWND CVideoWnd::GetLocalVideoWnd() const { return ControlHandle(IDC_STA_LOCALVIDEO); }

HWND CVideoWnd::GetRemoteVideoWnd() const { return ControlHandle(IDC_STA_REMOTEVIDEO); }

void CVideoWnd::InvalidateVideo()
{
	for (HWND area : {GetRemoteVideoWnd(), GetLocalVideoWnd()})
		if (area)
			::InvalidateRect(area, nullptr, TRUE);
}

void CVideoWnd::SetSendVideoButton(bool on)
{
	if (!GetSafeHwnd())
		return;
	SetCaption(IDC_BTN_SENDVIDEO, on ? kSendingKey : kNotSendingKey);
	if (auto *button = dynamic_cast<CButton *>(GetDlgItem(IDC_BTN_SENDVIDEO)))
		button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

void CVideoWnd::LayoutVideo()
{
	CWnd *remote = GetSafeHwnd() ? GetDlgItem(IDC_STA_REMOTEVIDEO) : nullptr;
	if (!remote)
		return;
	const int index = theOptions().VideoResolution;
	if (index < 0 || index >= int(std::size(kAspects)))
		return;
	CRect rect;
	GetWindowRect(&rect);
	ScreenToClient(&rect);
	// Example with VideoResolution 2 (640:480) in a window 390 high and 450 wide: height is 247,
	// width is 247*640/480 = 329, and x is rect.left + (450-329)/2 = rect.left + 60.
	const int height = rect.bottom - rect.top - kRemoteHeightMargin;
	const int available = rect.right - rect.left;
	const int width = height * kAspects[index].width / kAspects[index].height;
	int x = rect.left + (available - width) / 2;
	if (index == kWideIndex)
		++x;
	remote->MoveWindow(x, rect.top + kRemoteTop, width, height);
	remote->ShowWindow(SW_SHOW);
}

void CVideoWnd::OnSendVideo()
{
	CWnd *button = GetDlgItem(IDC_BTN_SENDVIDEO);
	// The button's caption is its state: if it shows the not-sending text, this click asks to
	// start sending.
	const bool notSending = button && button->GetWindowTextString() == VideoText(kNotSendingKey);
	CMainFrame *frame = CMainFrame::Instance();
	const bool ok = frame && frame->SendVideo(notSending);
	// The button first shows the requested state, then falls back to off when the main window is
	// missing or refuses.
	SetSendVideoButton(notSending);
	if (!ok)
		SetSendVideoButton(false);
}

void CVideoWnd::OnBtnClose() { HideVideo(); }
