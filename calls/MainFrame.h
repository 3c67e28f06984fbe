// CMainFrame: the program's one top-level window and the hub every other window reaches through
// CMainFrame::Instance(). It holds the three tab panes (contacts, call lines, history), the status line and
// status button, owns the one VoIP SDK instance (sign-in, sign-out, exit, applying the options) and routes the
// SDK's events, which __VOIP_EVENT posts to it, to the call-lines and contacts windows. It is the call-lines
// window's host, and owns the handset that window drives.
//
// The source is split by topic: MainFrame.cpp (creation, tabs, layout, small services), MainFrameSignIn.cpp
// (the SDK instance's life), MainFrameSettings.cpp (options to the SDK), MainFrameEvents.cpp (routing),
// MainFrameMenus.cpp (the pop-up menus, their texts and the commands behind the buttons and menus),
// MainFramePanes.cpp (every call into the tab windows, each made only when that window exists),
// MainFrameContacts.cpp (the contacts window's part of both) and MainFrameClipboard.cpp (the clipboard viewer
// chain and the clipboard dial pop-up).
#pragma once

#include "calls/CallLinesHost.h"
#include "calls/VideoWnd.h"
#include "contacts/ChatHost.h"
#include "contacts/ContactsHost.h"
#include "core/Yealink.h"
#include "history/HistoryHost.h"
#include "orvane/MenuIds.h"
#include "orvane/SkinIds.h"
#include "tavrel/Tavrel.h"
#include "uikit/UIWnd.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct __VOIP_EVENT;
class CMenu;
class CSkinButton;
class CContactsWnd;
class CCallPhonesWnd;
class CHistoryWnd;
class CWinThread;
class SdkEvent;
class ToolbarWnd;

class CMainFrame : public CUIWnd, public CallLinesHost, public ContactsHost, public ChatHost, public HistoryHost {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;
	enum : UINT {
		TIMER_SIGN_IN = 11,
		WM_TRAY_NOTIFY = WM_USER + 100,
		WM_RELAYOUT_CHILD = WM_USER + 108,
		WM_UPDATE_NOTICE = WM_USER + 1029,
		WM_CLEAR_AUDIO_CODECS = WM_USER + 1061,
	};
	// The menus and their commands.
	using enum MenuIds::Id;
	// The tabs, in the order of their buttons and panes.
	enum Tab : int { TAB_CONTACTS = 0, TAB_CALLPHONES = 1, TAB_HISTORY = 2, TAB_COUNT = 3 };
	// What SignIn passes to the SDK besides the account.
	static constexpr const char *kUserAgent = "Orvane v1.0.0, Build 11212017";
	static constexpr int kServicePort = 5099;
	static constexpr int kStunPort = 3478;
	static constexpr int kDefaultRegisterSeconds = 90;
	static constexpr int kMaxLines = 5;

	CMainFrame();
	~CMainFrame() override;

	// The program's main window: set when its creation starts, cleared when the object goes.
	static CMainFrame *Instance();
	// Its handle while the window exists, readable from any thread; null after it goes.
	static HWND MainWindowHandle();

	void InitWindowID() override { m_nID = IDW_MAIN; }
	BOOL PreTranslateMessage(MSG *pMsg) override;

	// Tabs and status.
	void ShowTab(int tab);
	void ShowCallPhonesTab() override { ShowTab(TAB_CALLPHONES); }
	void BringToFront() override;
	void SetStatusText(const CString &text) override;
	CString GetStatusText() const;

	// The SDK instance (everything on the user-interface thread).
	TAVREL_HANDLE GetSdkHandle() const override { return m_hSdk; }
	bool IsSdkInitialized() const { return m_hSdk != nullptr; }
	bool IsRegistered() const override { return m_bRegistered != 0; }
	void SetRegistered(bool registered) override { m_bRegistered = registered ? 1 : 0; }
	bool IsSigningOut() const { return m_bSigningOut; }
	bool IsPresencePopupsOn() const override { return m_bPresencePopups != 0; }
	void SetPresencePopupsOn(bool on) override { m_bPresencePopups = on ? 1 : 0; }
	bool IsInClipboardViewerChain() const { return m_bInViewerChain; }
	HWND GetNextClipboardViewer() const { return m_hNextClipboardViewer; }
	static constexpr UINT kTrayIconId = 128;

	// Signs in with theUser(); true when the registration request went out (the outcome arrives as an event).
	bool SignIn();
	// Has the SDK get ready for SignIn's initialise while the sign-in timer runs.
	void PrepareSignIn() const;
	// Tears the SDK instance down; reset also empties theUser().
	void SignOut(bool reset);
	// Sign out, then the login window and a new sign-in; false when the user did not sign in again (or a
	// sign-out is already running).
	bool OnSignOut();
	// The sign-out a registration failure runs: the same, but the lines and the status line keep the failure's
	// texts, so the user still sees why while the login window is up and after it.
	bool OnSignOutAfterRegistrationFailure() override;
	// The login window, up to three tries to save an account; true when one was saved.
	bool ReLogin();
	// The skinned message box with why the sign-in failed, when it did.
	void TellSignInFailure();
	void OnExit();

	// The options to the SDK; nothing happens without an SDK instance.
	void ApplySettings();
	void ApplyCallForward();
	void ApplyDevices();
	void ApplyMediaSettings();
	void ApplyAudioCodecs();
	void ApplyVideoCodecs();
	void ApplyQos();
	static int AudioCodecNumber(const std::string &name);
	static int VideoCodecNumber(const std::string &name);
	struct VideoSize {
		int width;
		int height;
	};
	static VideoSize GetVideoSize();

	// Forwarders the tab windows use.
	void ReloadContactsAndHistory() override;
	void HangUp();
	void AddContactWithNumber(const CString &number) override;
	bool DialNumber(const CString &number) override;
	void AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
	                     int callType) override;
	void StartLocalVideo() override;
	void StopLocalVideo();
	bool SendVideo(bool on) override;
	// The rest of the call-lines window's host.
	void PlayWaveFile(const char *name) override;
	Yealink &GetHandset() override { return m_handset; }
	// The clipboard dial pop-up's hang-up button, when the pop-up exists.
	void EnableToolbarHangUp(bool enable) override;
	// The video window: made hidden with the main window (and again by the camera button when it is gone).
	void CreateVideoWnd();
	CVideoWnd &GetVideoWnd() { return m_videoWnd; }
	HWND GetRemoteVideoWnd() override { return m_videoWnd.GetRemoteVideoWnd(); }
	void SetSendVideoButton(bool on) override { m_videoWnd.SetSendVideoButton(on); }
	bool IsLocalVideoOn() const { return m_nLocalVideoOn != 0; }
	// The rest of the contacts window's host.
	void RemoveChatWnd(const CString &uri) override;
	void OpenChatWnd(ContactItemData *contact) override;
	void RunContactEditor(int mode, const std::string &sipNumber, CContactsTree *tree) override;
	ChatHost *GetChatHost() override { return this; }
	// SDK events held during an import are routed now, in their order; then what waited for the import runs.
	void ImportEnded() override;
	// The open chat windows (MainFrameChat.cpp).
	void AddChatWnd(CChatWnd *wnd) override;
	CChatWnd *FindChatWnd(const std::string &uri) const override;
	void ForgetChatWnd(CChatWnd *wnd) override;
	size_t GetChatWndCount() const { return m_chatWnds.size(); }

	// Gives a pop-up menu (the sub-menu 0 of a menu resource) the texts of the chosen language, for the main
	// window's menus and those of the contact list and history. A null menu or an unknown id changes nothing.
	static void LocalizeMenu(CMenu *menu, UINT resourceId);

	// Small services.
	static std::string AvatarBmpPath(const std::string &iconPath);
	static std::string AvatarIcoPath(const std::string &bitmapPath);
	static std::string CanonicalGroupName(const std::string &groupName);
	// Whether a copied text passes as a phone number under the ClipMin and ClipMax options: its white space
	// (blank, tab, line feed, vertical tab, form feed, carriage return) is removed from it in place, and the rest
	// must be ClipMin to ClipMax bytes long and digits only.
	static bool IsPhoneNumber(std::string &text);
	// Opens the maker's help page in the desktop's browser, owned by the window given (null for none).
	static void OpenHelpPage(HWND owner);

	// The tab panes (null before creation); each is the real window once that window exists.
	CWnd *GetTabPane(int tab) const { return (tab >= 0 && tab < TAB_COUNT) ? m_panes[tab] : nullptr; }
	CContactsWnd *GetContactsWnd() const { return m_pContactsWnd; }
	CCallPhonesWnd *GetCallPhonesWnd() const { return m_pCallPhonesWnd; }
	CHistoryWnd *GetHistoryWnd() const { return m_pHistoryWnd; }
	// The clipboard dial pop-up: null until the first number is detected.
	ToolbarWnd *GetDialToolbar() const { return m_pToolbar; }

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnDestroy();
	afx_msg void OnSize(UINT nType, int cx, int cy);
	afx_msg void OnClose();
	afx_msg void OnEndSession(bool ending);
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	afx_msg void OnDrawClipboard();
	afx_msg void OnChangeCbChain(HWND removed, HWND after);
	afx_msg LRESULT OnVoipEvent(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnRelayoutChild(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnUpdateNotice(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnClearAudioCodecs(WPARAM wParam, LPARAM lParam);
	afx_msg void OnBtnClose();
	afx_msg void OnTabContacts();
	afx_msg void OnTabCallPhones();
	afx_msg void OnTabHistory();
	afx_msg void OnCmdSignOut();
	afx_msg void OnCmdExit();
	afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
	afx_msg void OnBtnDownMenu();
	afx_msg void OnBtnStatusList();
	afx_msg void OnBtnAddContact();
	afx_msg void OnBtnWebcam();
	afx_msg void OnBtnLogo();
	afx_msg void OnCmdViewAudioRecords();
	afx_msg void OnCmdViewVideoRecords();
	afx_msg void OnCmdOptions();
	afx_msg void OnCmdHelp();
	afx_msg void OnCmdAbout();
	afx_msg void OnCmdSupportMail();
	afx_msg void OnCmdRecommend();
	afx_msg void OnCmdStatus(UINT id);
	afx_msg void OnCmdLanguage(UINT id);
	DECLARE_MESSAGE_MAP()

private:
	void InitOnCreate();
	void SetButtonTips();
	void RenameDefaultGroup();
	bool CreateTabPanes();
	void SetTabTexts();
	void AddTrayIcon();
	// The close box and WM_CLOSE outside the exit: hides, or minimises where no notification area shows the icon.
	void PutAway();
	void RemoveTrayIcon();
	void DestroySdkInstance();
	void ShowSignInText(const CString &text, bool withUserName);
	void EmptyTheClipboard();
	void JoinClipboardViewerChain();
	void LeaveClipboardViewerChain();
	// The clipboard's text as CF_TEXT; false when it cannot be opened or holds no text.
	bool ReadClipboardText(std::string &text);
	// The pop-up at the cursor with the copied text (or the detected number alone, where its field cannot hold
	// the text as copied), the call tab shown, and the number dialled.
	void ShowDialToolbar(const CString &copied, const CString &number);
	void DeleteVoipEvent();
	// Menus (MainFrameMenus.cpp).
	void TrackMenuAtCursor(UINT resourceId);
	void ShowTrayMenu();
	void ViewRecordFiles(const wchar_t *filter);
	void OnWebcam();
	// The settings window (re-applying the options after it) and the about window, each run modally.
	void RunSettingsWindow();
	void RunAboutWindow();
	// The contacts window's add-contact command (MainFrameContacts.cpp).
	void ContactsAddContact();
	// The user's status word to every watcher, through the contacts window.
	void ContactsPublishStatus(const std::string &status);

	// Calls into the tab windows (MainFramePanes.cpp); each does nothing while its window does not exist.
	void LinesSetAllText(const CString &text, int which);
	// Empties the three labels of every line; keepStatus leaves the status labels as they are.
	void LinesClearTexts(bool keepStatus);
	// The status text the active line shows.
	CString LinesStatusText() const;
	void LinesHangUpAll();
	void LinesClearConference();
	void LinesRefreshVolumeSliders();
	// The mute boxes keep their state across sign-ins; a new SDK instance is told it.
	void LinesApplyMuteBoxes();
	void LinesSetLineButtonTexts();
	void LinesOnSdkEvent(SdkEvent *event);
	bool LinesPreTranslateMessage(MSG *pMsg);
	void ContactsOnSdkEvent(SdkEvent *event);
	// An import of the contacts tree is under way (its progress box runs).
	bool ContactsImporting() const;
	// While an import runs, nothing may empty the list under it: the import is cancelled and the action runs
	// once it has undone itself. False when no import runs (the caller goes on).
	bool AfterImport(std::function<void()> action);
	void RouteVoipEvent(SdkEvent *event, LPARAM generation);
	void ContactsPublishOffline();
	void ContactsClear();
	void HistoryClear();
	void CloseAllChatWnds();

	TAVREL_HANDLE m_hSdk = nullptr;
	BYTE m_bPresencePopups = 0;
	CWinThread *m_pProvisionThread = nullptr;
	void *m_hOutlook = nullptr;
	CContactsWnd *m_pContactsWnd = nullptr;
	CCallPhonesWnd *m_pCallPhonesWnd = nullptr;
	CHistoryWnd *m_pHistoryWnd = nullptr;
	CWnd *m_panes[TAB_COUNT] = {};
	CSkinButton *m_pTabButtons[TAB_COUNT] = {};
	__VOIP_EVENT *m_pVoipEvent = nullptr;
	BYTE m_bRegistered = 0;
	BYTE m_bExiting = 0;
	int m_nLocalVideoOn = 0;
	HWND m_hNextClipboardViewer = nullptr;
	bool m_bInViewerChain = false;
	// Set while joining: the chain greets a new viewer with WM_DRAWCLIPBOARD, which is no copy.
	bool m_bJoiningViewerChain = false;
	ToolbarWnd *m_pToolbar = nullptr;
	// The settings window while it runs: there is only ever one.
	CWnd *m_pSettingsWnd = nullptr;
	bool m_bTrayIconAdded = false;
	// The receiver generation whose events are routed; events of an older one are only freed.
	LPARAM m_nEventGeneration = 0;
	bool m_bSigningOut = false;
	bool m_bKeepFailureTexts = false;
	// Why the last sign-in failed, told to the user before the login window comes back; empty otherwise.
	CString m_strSignInFailure;
	Yealink m_handset;
	std::vector<CChatWnd *> m_chatWnds;
	// SDK events that came while an import ran (the contacts they name may be half imported), with their
	// generation; routed when it ends, as the import had run straight through.
	std::vector<std::pair<SdkEvent *, LPARAM>> m_heldEvents;
	std::function<void()> m_afterImport;
	CVideoWnd m_videoWnd;
};

// Plays sound/<name>.wav of the program's folder, cutting off the sound playing; an empty name plays nothing.
void PlayWaveFile(const std::string &name);
