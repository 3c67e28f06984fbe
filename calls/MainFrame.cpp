/*
 * Implements the main window. On creation it starts the provisioning thread and builds the
 * contacts, call-lines and history panes inside the placeholder area. It then adds the tray icon
 * and arms a one-shot timer that signs in a second later. The frame and its window handle are
 * published in two atomics for Instance() and MainWindowHandle(). Closing only hides or minimises
 * the window unless m_bExiting is set. OnDestroy and the destructor then take down the panes, the
 * window, the SDK instance, the event receiver and the thread in a fixed order.
 */
#include "calls/MainFrame.h"

#include "calls/CallPhonesWnd.h"
#include "calls/ToolbarWnd.h"
#include "calls/UpdateWnd.h"
#include "calls/VoipEvent.h"
#include "contacts/ContactsWnd.h"
#include "core/ProgramObjects.h"
#include "core/ProvisionThread.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "history/HistoryWnd.h"
#include "localisation/LanguageStrings.h"
#include "uikit/SkinButton.h"
#include "win/MessageBox.h"
#include "win/Resources.h"
#include "win/Sound.h"
#include "win/TrayIcon.h"

#include <cwchar>

namespace {

// Set in OnCreate. The window handle is cleared in OnDestroy, and the frame pointer is cleared in
// the destructor only while it still points at that frame.
std::atomic<CMainFrame *> g_mainFrame{nullptr};
std::atomic<HWND> g_mainWindow{nullptr};

const CString &Text(const wchar_t *section, int key) { return theStrings().Get(section, key); }

} // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CUIWnd)
	ON_WM_CREATE()
	ON_WM_DESTROY()
	ON_WM_SIZE()
	ON_WM_CLOSE()
	ON_WM_ENDSESSION()
	ON_WM_TIMER()
	ON_WM_DRAWCLIPBOARD()
	ON_WM_CHANGECBCHAIN()
	ON_MESSAGE(WM_VOIP_EVENT, OnVoipEvent)
	ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
	ON_MESSAGE(WM_RELAYOUT_CHILD, OnRelayoutChild)
	ON_MESSAGE(WM_UPDATE_NOTICE, OnUpdateNotice)
	ON_MESSAGE(WM_CLEAR_AUDIO_CODECS, OnClearAudioCodecs)
	ON_BN_CLICKED(IDC_BTN_CLOSE, OnBtnClose)
	ON_BN_CLICKED(IDC_RAD_CONTACTS, OnTabContacts)
	ON_BN_CLICKED(IDC_RAD_CALLPHONES, OnTabCallPhones)
	ON_BN_CLICKED(IDC_RAD_HISTORY, OnTabHistory)
	ON_COMMAND(ID_SIGN_OUT, OnCmdSignOut)
	ON_COMMAND(ID_SIGN_OUT_STATUS, OnCmdSignOut)
	ON_COMMAND(ID_EXIT, OnCmdExit)
	// Menus and the commands behind them (MainFrameMenus.cpp).
	ON_WM_RBUTTONUP()
	ON_BN_CLICKED(IDC_BTN_DOWNMENU, OnBtnDownMenu)
	ON_BN_CLICKED(IDC_BTN_STATUSLIST, OnBtnStatusList)
	ON_BN_CLICKED(IDC_BTN_ADDCONTACT, OnBtnAddContact)
	ON_BN_CLICKED(IDC_BTN_WEBCAM, OnBtnWebcam)
	ON_BN_CLICKED(IDC_BTN_LOGO, OnBtnLogo)
	ON_COMMAND(ID_VIEW_AUDIO_RECORDS, OnCmdViewAudioRecords)
	ON_COMMAND(ID_VIEW_VIDEO_RECORDS, OnCmdViewVideoRecords)
	ON_COMMAND(ID_OPTIONS, OnCmdOptions)
	ON_COMMAND(ID_HELP, OnCmdHelp)
	ON_COMMAND(ID_ABOUT, OnCmdAbout)
	ON_COMMAND(ID_SUPPORT_MAIL, OnCmdSupportMail)
	ON_COMMAND(ID_RECOMMEND, OnCmdRecommend)
	ON_COMMAND_RANGE(ID_STATUS_AVAILABLE, ID_STATUS_IN_CALL, OnCmdStatus)
	ON_COMMAND_RANGE(ID_LANGUAGE_ENGLISH, ID_LANGUAGE_FRENCH, OnCmdLanguage)
	ON_COMMAND_RANGE(ID_LANGUAGE_RUSSIAN, ID_LANGUAGE_RUSSIAN, OnCmdLanguage)
	ON_COMMAND_RANGE(ID_LANGUAGE_PORTUGUESE, ID_LANGUAGE_PORTUGUESE, OnCmdLanguage)
	ON_COMMAND_RANGE(ID_LANGUAGE_CHINESE, ID_LANGUAGE_CHINESE, OnCmdLanguage)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

// m_pContactsWnd, m_pCallPhonesWnd and m_pHistoryWnd point at entries of m_panes, so they are only
// nulled after the panes are destroyed and deleted.
CMainFrame::~CMainFrame()
{
	// The chat windows point at the contacts tree's records: they go first.
	CloseAllChatWnds();
	for (CWnd *&pane : m_panes) {
		if (pane) {
			pane->DestroyWindow();
			delete pane;
			pane = nullptr;
		}
	}
	m_pContactsWnd = nullptr;
	m_pCallPhonesWnd = nullptr;
	m_pHistoryWnd = nullptr;
	delete m_pToolbar;
	m_pToolbar = nullptr;
	// The window goes before the receiver: no event can reach a half-destroyed frame.
	if (m_hWnd)
		DestroyWindow();
	// Gone without exit: the instance must not outlive its receiver.
	if (m_hSdk)
		Tavrel_unInitialize(m_hSdk);
	m_hSdk = nullptr;
	DeleteVoipEvent();
	// Nothing posts to the window any more, and what was still queued for it was dropped with it.
	__VOIP_EVENT::FreeQueuedForGoneWindows();
	// A frame that goes without exit (start-up failing after creation) still ends its thread.
	if (m_pProvisionThread)
		m_pProvisionThread->PostThreadMessage(WM_QUIT, 0, 0);
	m_pProvisionThread = nullptr;
	CMainFrame *self = this;
	// Clears the global only if it still names this frame, so a frame registered later is not
	// cleared.
	g_mainFrame.compare_exchange_strong(self, nullptr);
}

CMainFrame *CMainFrame::Instance() { return g_mainFrame.load(); }

HWND CMainFrame::MainWindowHandle() { return g_mainWindow.load(); }

// Returning -1 fails window creation when the base fails or a pane cannot be created. Panes
// already created stay in m_panes for the destructor.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1) {
		AfxMessageBox(Text(L"MAIN_WND", 35000), MB_ICONINFORMATION);
		return -1;
	}
	g_mainFrame = this;
	g_mainWindow = m_hWnd;

	InitOnCreate();

	m_pTabButtons[TAB_CONTACTS] = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_RAD_CONTACTS));
	m_pTabButtons[TAB_CALLPHONES] = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_RAD_CALLPHONES));
	m_pTabButtons[TAB_HISTORY] = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_RAD_HISTORY));

	if (!CreateTabPanes())
		return -1;

	if (m_pTabButtons[TAB_CONTACTS])
		m_pTabButtons[TAB_CONTACTS]->SetCheck(BST_CHECKED);
	ShowTab(TAB_CONTACTS);

	AddTrayIcon();

	CenterWindow();
	EnableBorderResize(FALSE);

	SetTabTexts();

	PrepareSignIn();
	// OnTimer kills this timer before calling SignIn, so sign-in runs once, about a second after
	// the window is built.
	SetTimer(TIMER_SIGN_IN, 1000);
	return 0;
}

void CMainFrame::InitOnCreate()
{
	// A failed start leaves the pointer null; exit then posts nothing.
	m_pProvisionThread = AfxBeginThread(RUNTIME_CLASS(CProvisionThread), THREAD_PRIORITY_NORMAL);
	CreateVideoWnd();
	SetButtonTips();
	RenameDefaultGroup();
}

void CMainFrame::SetButtonTips()
{
	auto tip = [this](UINT id, const CString &text) {
		if (auto *button = dynamic_cast<CSkinButton *>(GetDlgItem(int(id))))
			button->SetToolTipText(text);
	};
	tip(IDC_BTN_ADDCONTACT, Text(L"MENU_BLANK", 13000));
	tip(IDC_BTN_WEBCAM, Text(L"DLG_VIDEOSETP", 25001));
	if (CWnd *menuButton = GetDlgItem(IDC_BTN_DOWNMENU))
		menuButton->SetWindowText(Text(L"MENU_MAIN", 12015));
	tip(IDC_BTN_DOWNMENU, Text(L"MAIN_WND", 35017));
	tip(IDC_BTN_MIN, Text(L"MAIN_WND", 35015));
	tip(IDC_BTN_CLOSE, Text(L"MAIN_WND", 35016));
}

// The label is Base64-encoded before it is stored in the row with GroupKey 10.
void CMainFrame::RenameDefaultGroup()
{
	// The default group's row carries the label of the current language; its contacts keep "Friends".
	TavUtility utility;
	const std::string label = utility.Base64Encode(WideToAnsi(Text(L"CONTACTDETAILS_WND", 32000)), true);
	theDatabase().Exec(SqlFormat("UPDATE Groups SET GroupName=%Q WHERE GroupKey=10", label.c_str()));
}

// The panes take the placeholder's rectangle in client coordinates; without the placeholder the
// rectangle stays empty. Tabs that already have a pane are skipped. On a failure that pane is
// deleted, a message is shown and false is returned, and earlier panes are kept.
bool CMainFrame::CreateTabPanes()
{
	CRect area;
	if (CWnd *placeholder = GetDlgItem(IDC_STA_TASKWND)) {
		placeholder->GetWindowRect(&area);
		ScreenToClient(&area);
	}
	struct PaneSpec {
		UINT id;
		const wchar_t *title;
		int failureText;
	};
	static const PaneSpec specs[TAB_COUNT] = {
	    {IDW_CONTACTS, L"Contacts Window", 35001},
	    {IDW_CALLPHONES, L"Call Phones Window", 35002},
	    {IDW_HISTORY, L"History Window", 35003},
	};
	for (int tab = 0; tab < TAB_COUNT; ++tab) {
		if (m_panes[tab])
			continue;
		// The call-phones tab gets CCallPhonesWnd, contacts gets CContactsWnd, and any other index
		// gets CHistoryWnd.
		CUIWnd *pane = tab == TAB_CALLPHONES ? static_cast<CUIWnd *>(new CCallPhonesWnd(this))
		               : tab == TAB_CONTACTS ? static_cast<CUIWnd *>(new CContactsWnd(this))
		                                     : static_cast<CUIWnd *>(new CHistoryWnd(this));
		if (!pane->Create(nullptr, specs[tab].title, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, area, this,
		                  specs[tab].id)) {
			delete pane;
			AfxMessageBox(Text(L"MAIN_WND", specs[tab].failureText), MB_ICONINFORMATION);
			return false;
		}
		m_panes[tab] = pane;
		if (tab == TAB_CALLPHONES)
			m_pCallPhonesWnd = static_cast<CCallPhonesWnd *>(pane);
		if (tab == TAB_CONTACTS)
			m_pContactsWnd = static_cast<CContactsWnd *>(pane);
		if (tab == TAB_HISTORY)
			m_pHistoryWnd = static_cast<CHistoryWnd *>(pane);
	}
	return true;
}

void CMainFrame::SetTabTexts()
{
	static const int keys[TAB_COUNT] = {35012, 35013, 35014};
	for (int tab = 0; tab < TAB_COUNT; ++tab) {
		if (!m_pTabButtons[tab])
			continue;
		m_pTabButtons[tab]->SetWindowText(Text(L"MAIN_WND", keys[tab]));
		// The text is white in all four button states.
		m_pTabButtons[tab]->SetTextColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
	}
	LinesSetLineButtonTexts();
}

// An index outside 0 to TAB_COUNT - 1 is ignored. The chosen pane is shown and the others hidden,
// and the tab buttons are checked to match, so they act as one radio group.
void CMainFrame::ShowTab(int tab)
{
	if (tab < 0 || tab >= TAB_COUNT)
		return;
	for (int i = 0; i < TAB_COUNT; ++i) {
		if (m_panes[i])
			m_panes[i]->ShowWindow(i == tab ? SW_SHOW : SW_HIDE);
		if (m_pTabButtons[i])
			m_pTabButtons[i]->SetCheck(i == tab ? BST_CHECKED : BST_UNCHECKED);
	}
}

void CMainFrame::OnTabContacts() { ShowTab(TAB_CONTACTS); }
void CMainFrame::OnTabCallPhones() { ShowTab(TAB_CALLPHONES); }
void CMainFrame::OnTabHistory() { ShowTab(TAB_HISTORY); }

// Setting topmost and then clearing it raises the window above others without leaving it always on
// top.
void CMainFrame::BringToFront()
{
	ShowWindow(SW_SHOWNORMAL);
	ShowWindow(SW_RESTORE);
	SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainFrame::SetStatusText(const CString &text)
{
	if (CWnd *status = GetDlgItem(IDC_STA_USERNAME))
		status->SetWindowText(text);
}

CString CMainFrame::GetStatusText() const
{
	CString text;
	if (CWnd *status = GetDlgItem(IDC_STA_USERNAME))
		status->GetWindowText(text);
	return text;
}

// The contacts and history panes fill the placeholder area. The call-lines pane keeps its size and
// is centred: an area 400 wide with a pane 300 wide gives left = area.left + 50.
void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
	CUIWnd::OnSize(nType, cx, cy);
	CWnd *placeholder = GetDlgItem(IDC_STA_TASKWND);
	if (!placeholder)
		return;
	CRect area;
	placeholder->GetWindowRect(&area);
	ScreenToClient(&area);
	for (int tab = 0; tab < TAB_COUNT; ++tab) {
		CWnd *pane = m_panes[tab];
		if (!pane || !pane->GetSafeHwnd())
			continue;
		if (tab == TAB_CALLPHONES) {
			// The call lines keep their own size, centred at the top of the area.
			CRect own;
			pane->GetClientRect(&own);
			const int left = area.left + (area.Width() - own.Width()) / 2;
			pane->MoveWindow(left, area.top, own.Width(), own.Height(), TRUE);
			pane->Invalidate();
		} else {
			pane->MoveWindow(&area, TRUE);
		}
	}
}

// Returns 0 when the child named by lParam is one of the tab buttons, and 1 for any other child.
LRESULT CMainFrame::OnRelayoutChild(WPARAM, LPARAM lParam)
{
	for (CSkinButton *button : m_pTabButtons) {
		if (button && HWND(lParam) == button->GetSafeHwnd())
			return 0;
	}
	return 1;
}

// Keys reach the call lines only while the call-phones tab is checked; otherwise only the base
// class sees them.
BOOL CMainFrame::PreTranslateMessage(MSG *pMsg)
{
	if (m_pTabButtons[TAB_CALLPHONES] && m_pTabButtons[TAB_CALLPHONES]->GetCheck() == BST_CHECKED &&
	    LinesPreTranslateMessage(pMsg))
		return TRUE;
	return CUIWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::OnBtnClose() { PutAway(); }

// Only an exit in progress lets the default close run; any other close request only puts the
// window away.
void CMainFrame::OnClose()
{
	if (m_bExiting)
		Default();
	else
		PutAway();
}

void CMainFrame::PutAway()
{
	// Hidden only where the tray icon can bring it back; elsewhere the desktop's own minimised window does.
	if (m_bTrayIconAdded && IsTrayIconShown(m_hWnd, kTrayIconId))
		ShowWindow(SW_HIDE);
	else
		ShowWindow(SW_MINIMIZE);
}

void CMainFrame::OnEndSession(bool ending)
{
	// The session ends (log-out, shut-down, a termination request): leave as the Exit command does, so the
	// account is unregistered and the database closed.
	if (ending && !m_bExiting)
		OnExit();
}

// The sign-in timer is killed so SignIn cannot run on a destroyed window. g_mainWindow is cleared,
// and the event receiver stops posting, before the base destroys the window.
void CMainFrame::OnDestroy()
{
	KillTimer(TIMER_SIGN_IN);
	CloseAllChatWnds();
	// Leave the viewer chain while the window still exists, so the chain is relinked past it.
	LeaveClipboardViewerChain();
	RemoveTrayIcon();
	if (m_videoWnd.GetSafeHwnd())
		m_videoWnd.DestroyWindow();
	g_mainWindow = nullptr;
	if (m_pVoipEvent)
		m_pVoipEvent->StopPosting();
	CUIWnd::OnDestroy();
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
	if (nIDEvent == TIMER_SIGN_IN) {
		KillTimer(TIMER_SIGN_IN);
		SignIn();
		return;
	}
	CUIWnd::OnTimer(nIDEvent);
}

// Messages for other icon ids are ignored. lParam carries the mouse message: a left click or
// double click restores the window, and a right click opens the tray menu.
LRESULT CMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
	if (wParam != kTrayIconId)
		return 0;
	if (lParam == WM_LBUTTONDOWN || lParam == WM_LBUTTONDBLCLK) {
		ShowWindow(SW_RESTORE);
		BringToFront();
	} else if (lParam == WM_RBUTTONDOWN) {
		ShowTrayMenu();
	}
	return 0;
}

LRESULT CMainFrame::OnUpdateNotice(WPARAM, LPARAM)
{
	CUpdateWnd notice;
	notice.m_strNewVersion = AnsiToWide(theUser().updateVersionText);
	notice.DoModal(nullptr);
	return 0;
}

LRESULT CMainFrame::OnClearAudioCodecs(WPARAM, LPARAM)
{
	Tavrel_clearAudioCodec(m_hSdk);
	return 0;
}

void CMainFrame::OnCmdSignOut() { OnSignOut(); }
void CMainFrame::OnCmdExit() { OnExit(); }

// The tip is cut to 127 characters plus the terminator. m_bTrayIconAdded records whether the shell
// took the icon, so RemoveTrayIcon deletes only an icon that was added.
void CMainFrame::AddTrayIcon()
{
	NOTIFYICONDATAW data;
	data.hWnd = m_hWnd;
	data.uID = kTrayIconId;
	data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
	data.uCallbackMessage = WM_TRAY_NOTIFY;
	data.hIcon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(128));
	const CString &tip = Text(L"DLG_LOGIN", 20000);
	std::wcsncpy(data.szTip, tip.GetString(), 127);
	data.szTip[127] = L'\0';
	m_bTrayIconAdded = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void CMainFrame::RemoveTrayIcon()
{
	if (!m_bTrayIconAdded)
		return;
	NOTIFYICONDATAW data;
	data.hWnd = m_hWnd;
	data.uID = kTrayIconId;
	Shell_NotifyIconW(NIM_DELETE, &data);
	m_bTrayIconAdded = false;
}

// Maps face01.ico to face015.ico (ignoring case) to the .bmp of the same number in the same
// folder; for example, "a/FACE03.ico" gives "a/face03.bmp". Only '/' separates folders. A path
// without one, or any other file name, gives face01.bmp in the skin's avatars folder.
std::string CMainFrame::AvatarBmpPath(const std::string &iconPath)
{
	const size_t slash = iconPath.find_last_of('/');
	if (slash != std::string::npos) {
		const std::string name = iconPath.substr(slash + 1);
		for (int n = 1; n <= 15; ++n) {
			const std::string candidate = "face0" + std::to_string(n) + ".ico";
			if (TavUtility().CompareNoCase(name, candidate) == 0)
				return iconPath.substr(0, slash) + "/face0" + std::to_string(n) + ".bmp";
		}
	}
	return WideToAnsi(TavUtility::GetAppDirectory()) + "Skins/Orvane/avatars/face01.bmp";
}

// The inverse of AvatarBmpPath: face01.bmp to face015.bmp map to the .ico of the same number, and
// anything else falls back to face01.ico.
std::string CMainFrame::AvatarIcoPath(const std::string &bitmapPath)
{
	const size_t slash = bitmapPath.find_last_of('/');
	if (slash != std::string::npos) {
		const std::string name = bitmapPath.substr(slash + 1);
		for (int n = 1; n <= 15; ++n) {
			const std::string candidate = "face0" + std::to_string(n) + ".bmp";
			if (TavUtility().CompareNoCase(name, candidate) == 0)
				return bitmapPath.substr(0, slash) + "/face0" + std::to_string(n) + ".ico";
		}
	}
	return WideToAnsi(TavUtility::GetAppDirectory()) + "Skins/Orvane/avatars/face01.ico";
}

// The current language's label for the default group maps back to "Friends", the name its contacts
// keep; any other name is returned unchanged.
std::string CMainFrame::CanonicalGroupName(const std::string &groupName)
{
	if (AnsiToWide(groupName) == Text(L"CONTACTDETAILS_WND", 32000))
		return "Friends";
	return groupName;
}

// A null name is passed on as empty, and an empty name plays nothing.
void CMainFrame::PlayWaveFile(const char *name) { ::PlayWaveFile(name ? name : ""); }

// Plays sound/<name>.wav from the application directory without waiting for it to finish.
void PlayWaveFile(const std::string &name)
{
	if (name.empty())
		return;
	const CString path = TavUtility::GetAppDirectory() + AnsiToWide("sound/" + name + ".wav");
	PlaySoundW(path.GetString(), nullptr, SND_ASYNC | SND_FILENAME);
}
