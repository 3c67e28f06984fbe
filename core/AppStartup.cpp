// The start-up sequence. A second instance stops before it touches any file. Otherwise the steps up to the
// language clean-up always run and only keep their results, so a broken database still leaves the program's
// files rewritten; then the results are tested.
#include "core/BrindleApp.h"

#include "core/Crypto.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/StoreWarning.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "settings/SipUrlProtocol.h"

#include "uikit/UIWnd.h"
#include "win/Kernel.h"
#include "win/MessageBox.h"
#include "win/Thread.h"

BEGIN_MESSAGE_MAP(CBrindleApp, CWinApp)
END_MESSAGE_MAP()

CBrindleApp::CBrindleApp() : CWinApp(nullptr)
{
	m_defaultGroupName = [] { return theStrings().Get(L"CONTACTDETAILS_WND", 32000); };
}

CBrindleApp::~CBrindleApp() = default;

namespace
{

void ShowStartupMessage(const CString &text)
{
	AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

} // namespace

// Decided before anything is written: the running instance owns the program's files, so this one only reads
// its language (through a private folder) to say that it is already running.
BOOL CBrindleApp::RunAsSecondInstance(bool oleReady)
{
	if (!LoadLanguageAside(AnsiToWide(StoredLanguage()), BuildLanguageKey(), theStrings())) {
		ShowStartupMessage(LanguageLoadFailedText);
		return FALSE;
	}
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
	// The program still works with a database it cannot write; the user is told what is not kept.
	if (theDatabase().IsReadOnly())
		ReportStoreCannotWrite("the file cannot be written");
	if (!PrepareInstallationKey())
		ShowStartupMessage(CStringFromUtf8(Crypto::KeyFileProblem()));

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
	return TRUE;
}
