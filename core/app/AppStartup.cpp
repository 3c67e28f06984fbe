// The start-up sequence and its shorter steps: the record folder, the options, the skin, the login loop and
// the main window. A second instance stops before it touches any file. Otherwise the steps up to the language
// clean-up always run and only keep their results, so a broken database still leaves the program's files
// rewritten; then the results are tested.
#include "core/app/BrindleApp.h"

#include "calls/LoginWnd.h"
#include "calls/MainFrame.h"
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/StoreWarning.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "settings/SipUrlProtocol.h"

#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "win/Files.h"
#include "win/Kernel.h"
#include "win/MessageBox.h"
#include "win/Thread.h"

BEGIN_MESSAGE_MAP(CBrindleApp, CWinApp)
END_MESSAGE_MAP()

CBrindleApp &theApp()
{
	static CBrindleApp app;
	return app;
}

CBrindleApp::CBrindleApp() : CWinApp(nullptr)
{
	m_defaultGroupName = [] { return theStrings().Get(L"CONTACTDETAILS_WND", 32000); };
}

CBrindleApp::~CBrindleApp() = default;

namespace {

void ShowStartupMessage(const CString &text) { AfxMessageBox(text, MB_OK | MB_ICONINFORMATION); }

// APP_INSTANCE: whether to start with a new password key in place of an unusable one.
constexpr int kNewKeyQuestion = 37006;

} // namespace

// Decided before anything is written: the running instance owns the program's files, so this one only reads
// its language (through a private folder) to say that it is already running.
BOOL CBrindleApp::RunAsSecondInstance(bool oleReady)
{
	const CString language = LanguageToLoad(AnsiToWide(StoredLanguage()));
	if (!LoadLanguageAside(language, BuildLanguageKey(), theStrings())) {
		ShowStartupMessage(LanguageLoadFailedText);
		return FALSE;
	}
	SpeakLanguageInSystemWindows(language);
	ShowStartupMessage(theStrings().Get(L"APP_INSTANCE", oleReady ? 37003 : 37004));
	return FALSE;
}

BOOL CBrindleApp::InitInstance()
{
	SetRegistryKey(L"Local AppWizard-Generated Applications");
	const bool oleReady = AfxOleInit() != FALSE;
	m_hInstanceEvent = CreateEventW(nullptr, FALSE, FALSE, L"Orvane");
	const bool secondInstance = GetLastError() == ERROR_ALREADY_EXISTS;
	if (secondInstance)
		return RunAsSecondInstance(oleReady);

	ResetStoreWarning();
	RegisterSipUrlProtocol();
	ExtractSkinFiles();
	CreateRecordFolder();
	const bool databaseOpen = OpenDatabase();
	LoadOptions();
	const bool languageLoaded = LoadLanguage();
	DeleteLanguageFiles();

	// Without the language there is no other text to show.
	if (!languageLoaded) {
		ShowStartupMessage(LanguageLoadFailedText);
		return FALSE;
	}
	const LanguageStrings &texts = theStrings();
	const struct {
		bool failed;
		int key;
	} checks[] = {{!oleReady, 37004}, {!databaseOpen, 37000}};
	for (const auto &check : checks)
		if (check.failed) {
			ShowStartupMessage(texts.Get(L"APP_INSTANCE", check.key));
			return FALSE;
		}
	if (!SkinWriteFailure().empty()) {
		theDatabase().Close();
		ShowStartupMessage(texts.Get(L"APP_INSTANCE", 37002) + L"\n\n" + CStringFromUtf8(SkinWriteFailure()));
		return FALSE;
	}
	if (!PrepareInstallationKey())
		OfferNewInstallationKey();

	if (!LoadSkin()) {
		ShowStartupMessage(texts.Get(L"APP_INSTANCE", 37002));
		return FALSE;
	}

	while (!OptionsLoaded())
		Sleep(100);

	if (!theOptions().AutoLoginSIPUri.empty())
		LoadAutoLoginAccount();
	if (!theUser().IsComplete()) {
		theUser().Reset();
		if (!RunLogin())
			return FALSE;
	}

	if (!CreateMainWindow()) {
		theDatabase().Close();
		return FALSE;
	}
	m_pMainFrame->ShowWindow(SW_SHOW);
	m_pMainFrame->UpdateWindow();
	// The program still works with a database it cannot write; the user is told what is not kept. Told once the
	// main window runs, so the sign-in goes on while the message is open.
	if (theDatabase().IsReadOnly())
		ReportStoreCannotWrite("the file cannot be written");
	return TRUE;
}

void CBrindleApp::OfferNewInstallationKey()
{
	const CString question =
	    CStringFromUtf8(Crypto::KeyFileProblem()) + L"\n\n" + theStrings().Get(L"APP_INSTANCE", kNewKeyQuestion);
	if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
		return;
	if (!Crypto::SetKeyFileAside() || !PrepareInstallationKey())
		ShowStartupMessage(CStringFromUtf8(Crypto::KeyFileProblem()));
}

bool CBrindleApp::CreateRecordFolder()
{
	CreateDirectoryW((TavUtility::GetAppDirectory() + L"RecordFiles").c_str(), nullptr);
	return true;
}

void CBrindleApp::LoadOptions()
{
	std::string error;
	const bool ok = theDatabase().Exec("select * from Options", OnOptionsRow, this, error);
	// Start-up waits for this flag, so it is set also when the statement failed or gave no row.
	if (!ok || !OptionsLoaded())
		SetOptionsLoaded(true);
}

int CBrindleApp::OnOptionsRow(void *application, int columns, char **values, char **names)
{
	OptionsInfo &options = theOptions();
	for (int i = 0; i < columns; ++i)
		options.LoadColumn(names ? names[i] : nullptr, values ? values[i] : nullptr);
	if (application)
		static_cast<CBrindleApp *>(application)->SetOptionsLoaded(true);
	return 0;
}

std::string CBrindleApp::StoredLanguage()
{
	TavUtility utility;
	std::string programFolder;
	utility.GetAppDirectory(programFolder, 1);
	TavSQL db;
	if (!db.OpenReadOnly(utility.AnsiToUtf8(programFolder + "/data/Data.db")))
		return {};
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	std::string language;
	if (db.Query("select Language from Options where ID = 1", table, rows, columns, error) && rows > 0 &&
	    table[columns])
		language = table[columns];
	TavSQL::FreeTable(table);
	return language;
}

bool CBrindleApp::LoadSkin()
{
	const CString program = TavUtility::GetAppDirectory();
	CreateDirectoryW(program + L"Skins", nullptr);
	CreateDirectoryW(program + L"Skins/Orvane", nullptr);
	if (LibUIDK::LoadSkinFile(program + L"Skins/Orvane/the.xui", 1) == LibUIDK::SKIN_LOADED) {
		LibUIDK::RegisterSkinMenuClass();
		return true;
	}
	theDatabase().Close();
	return false;
}

// Three tries to store the account the login window gives.
bool CBrindleApp::RunLogin()
{
	CLoginWnd login;
	constexpr int attempts = 3;
	for (int attempt = 1;; ++attempt) {
		if (login.DoModal(nullptr) != IDOK)
			return false;
		if (SaveAccount())
			return true;
		// A key file that cannot be used is why no password can be stored: the message names it.
		const std::string keyProblem = Crypto::KeyFileProblem();
		AfxMessageBox(keyProblem.empty() ? theStrings().Get(L"DLG_LOGIN", 20021) : CStringFromUtf8(keyProblem),
		              MB_OK | MB_ICONINFORMATION);
		if (attempt == attempts) {
			theDatabase().Close();
			return false;
		}
	}
}

// Created once the account is known; the window's own creation goes on to the tabs and the sign-in.
bool CBrindleApp::CreateMainWindow()
{
	m_pMainFrame = new CMainFrame;
	m_pMainWnd = m_pMainFrame;
	return m_pMainFrame->CreateTopLevel(128, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, TRUE,
	                                    TRUE) != FALSE;
}
