// The start-up sequence. The steps up to the language clean-up always run and only keep their results, so a
// second instance or a broken database still leaves the program's files rewritten; then the results are tested.
#include "core/BrindleApp.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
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

BOOL CBrindleApp::InitInstance()
{
	SetRegistryKey(L"Local AppWizard-Generated Applications");
	const bool oleReady = AfxOleInit() != FALSE;
	m_hInstanceEvent = CreateEventW(nullptr, FALSE, FALSE, L"Orvane");
	const bool secondInstance = GetLastError() == ERROR_ALREADY_EXISTS;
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
	} checks[] = {{!oleReady, 37004}, {secondInstance, 37003}, {!databaseOpen, 37000}};
	for (const auto &check : checks)
		if (check.failed) {
			ShowStartupMessage(texts.Get(L"APP_INSTANCE", check.key));
			return FALSE;
		}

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
