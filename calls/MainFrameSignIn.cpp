// The SDK instance's life: sign-in, sign-out, the login window again, exit.
#include "calls/MainFrame.h"

#include "calls/CallPhonesWnd.h"
#include "calls/LoginWnd.h"
#include "calls/MessageBox.h"
#include "calls/VoipEvent.h"
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h" // the re-login stores the account: the one call up to the application object
#include "localisation/LanguageStrings.h"
#include "orvane/BuildSettings.h"
#include "win/MessageBox.h"
#include "win/Thread.h"
#include "win/WinThread.h"

#include <ctime>
#include <random>
#include <string.h>

namespace {

const CString &Text(const wchar_t *section, int key) { return theStrings().Get(section, key); }

// Seeded once per process: two sign-ins in the same second still get independent ports.
int NextLocalSipPort()
{
	static std::mt19937 generator(std::random_device{}() ^ unsigned(std::time(nullptr)));
	return 5000 + int(generator() % 4000);
}

void Wipe(std::string &secret)
{
	if (!secret.empty())
		explicit_bzero(secret.data(), secret.size());
	secret.clear();
	secret.shrink_to_fit();
}

LPARAM NextGeneration()
{
	static LPARAM generation = 0;
	return ++generation;
}

} // namespace

void CMainFrame::ShowSignInText(const CString &text, bool withUserName)
{
	SetStatusText(text);
	if (withUserName)
		LinesSetAllText(AnsiToWide(theUser().UserName) + L": " + text, CCallPhonesWnd::LABEL_STATUS);
	else
		LinesSetAllText(text, CCallPhonesWnd::LABEL_STATUS);
}

void CMainFrame::DeleteVoipEvent()
{
	delete m_pVoipEvent;
	m_pVoipEvent = nullptr;
}

void CMainFrame::DestroySdkInstance()
{
	Tavrel_unInitialize(m_hSdk);
	m_hSdk = nullptr;
	DeleteVoipEvent();
}

void CMainFrame::PrepareSignIn() const
{
	const OptionsInfo &options = theOptions();
	Tavrel_prepare(theUser().Transport, options.logLevel, options.logPath.c_str(), kMaxLines, kUserAgent);
}

bool CMainFrame::SignIn()
{
	UserInfo &user = theUser();
	const OptionsInfo &options = theOptions();

	ShowSignInText(Text(L"MAIN_WND", 35005), true);

	DeleteVoipEvent();
	m_nEventGeneration = NextGeneration();
	m_pVoipEvent = new __VOIP_EVENT(m_hWnd, m_nEventGeneration);

	const int localSipPort = NextLocalSipPort();

	std::string password;
	Crypto::Decrypt(user.Password, password);

	ShowTab(TAB_CALLPHONES);

	int errorCode = 0;
	m_hSdk = Tavrel_initialize(m_pVoipEvent, user.Transport, options.logLevel, options.logPath.c_str(), kMaxLines,
	                           kUserAgent, 0, 0, &errorCode);
	if (!m_hSdk || errorCode != 0) {
		// A failing initialise that still handed out an instance must not leave it running.
		DestroySdkInstance();
		Wipe(password);
		ShowSignInText(Text(L"MAIN_WND", 35006), false);
		return false;
	}

	LinesRefreshVolumeSliders();

	const char *localIp = user.ProxyServer.find(':') != std::string::npos ? "::" : "0.0.0.0";
	if (user.StunServer.empty()) {
		user.StunServer = BuildSettings::StunServerHost;
		user.StunServerPort = kStunPort;
	}
	user.UserDomain.clear();
	user.ProxyServer = BuildSettings::ServiceSipServerHost();
	user.ProxyPort = kServicePort;

	TavUtility utility;
	const std::string displayName = utility.AnsiToUtf8(user.displayName);

	const int setUserResult =
	    Tavrel_setUser(m_hSdk, user.UserName.c_str(), displayName.c_str(), user.AuthName.c_str(), password.c_str(),
	                   localIp, localSipPort, user.UserDomain.c_str(), user.ProxyServer.c_str(), user.ProxyPort,
	                   user.StunServer.c_str(), user.StunServerPort, user.OutboundServer.c_str(), user.OutboundPort);
	Wipe(password);
	if (setUserResult != 0) {
		ShowSignInText(Text(L"MAIN_WND", 35018), false);
		DestroySdkInstance();
		return false;
	}

	ApplySettings();
	LinesApplyMuteBoxes();
	Tavrel_enableCheckMwi(m_hSdk, 1);

	const int expires = user.RegVal > 0 ? user.RegVal : kDefaultRegisterSeconds;
	if (Tavrel_registerServer(m_hSdk, expires, 0) != 0) {
		DestroySdkInstance();
		ShowSignInText(Text(L"MAIN_WND", 35007), true);
		return false;
	}
	ShowSignInText(Text(L"MAIN_WND", 35008), true);
	return true;
}

void CMainFrame::SignOut(bool reset)
{
	// The local picture goes off while the instance is still registered.
	StopLocalVideo();
	if (m_hSdk) {
		// Busy lines end first, registered or not, before the lists they may still write to are emptied.
		LinesHangUpAll();
		if (m_bRegistered)
			Tavrel_unRegisterServer(m_hSdk);
	}
	// The conference ends with the instance; a new sign-in starts without one.
	LinesClearConference();
	ContactsClear();
	HistoryClear();
	CloseAllChatWnds();
	if (!m_hSdk)
		return;
	Tavrel_unInitialize(m_hSdk);
	m_hSdk = nullptr;
	m_bRegistered = 0;
	// Events of this instance still queued are freed without being routed.
	m_nEventGeneration = 0;
	if (!m_bKeepFailureTexts)
		SetStatusText(Text(L"MAIN_WND", 35004));
	LinesClearTexts(m_bKeepFailureTexts);
	if (reset)
		theUser().Reset();
	DeleteVoipEvent();
}

bool CMainFrame::OnSignOutAfterRegistrationFailure()
{
	if (m_bSigningOut)
		return false;
	m_bKeepFailureTexts = true;
	m_strSignInFailure = LinesStatusText();
	const bool signedIn = OnSignOut();
	m_bKeepFailureTexts = false;
	m_strSignInFailure.Empty();
	return signedIn;
}

bool CMainFrame::OnSignOut()
{
	if (m_bSigningOut || AfterImport([this] { OnSignOut(); }))
		return false;
	m_bSigningOut = true;
	if (CWnd *statusButton = GetDlgItem(IDC_BTN_STATUSLIST))
		statusButton->SetWindowText(Text(L"MENU_STATUS", 16005));
	if (m_hSdk && m_bRegistered)
		ContactsPublishOffline();
	// Lets the offline notice leave before the instance goes.
	Sleep(200);
	SignOut(true);
	TellSignInFailure();
	bool signedIn = false;
	if (ReLogin())
		signedIn = SignIn();
	m_bSigningOut = false;
	return signedIn;
}

void CMainFrame::OnExit()
{
	if (AfterImport([this] { OnExit(); }))
		return;
	if (m_hSdk && m_bRegistered)
		ContactsPublishOffline();
	SignOut(true);
	theDatabase().Close();
	if (m_pProvisionThread)
		m_pProvisionThread->PostThreadMessage(WM_QUIT, 0, 0);
	// The thread deletes itself once it has ended.
	m_pProvisionThread = nullptr;
	RemoveTrayIcon();
	m_bExiting = 1;
	SendMessage(WM_CLOSE);
}

void CMainFrame::TellSignInFailure()
{
	// The failure's texts stay on the main window, under the login window: the user would not see why.
	if (m_strSignInFailure.IsEmpty())
		return;
	CMessageBox box;
	box.m_strTitle = Text(L"DLG_LOGIN", 20000);
	box.SetText(m_strSignInFailure);
	m_strSignInFailure.Empty();
	box.DoModal(nullptr);
}

bool CMainFrame::ReLogin()
{
	CLoginWnd login;
	for (int attempt = 1; attempt <= 3; ++attempt) {
		if (login.DoModal() != IDOK)
			return false;
		if (theApp().SaveAccount())
			return true;
		AfxMessageBox(Text(L"MAIN_WND", 35010), MB_ICONINFORMATION);
	}
	return false;
}
