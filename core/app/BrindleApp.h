// The application object: start-up and shut-down, and the start-up steps that put the program's files on
// disk, open the database, load the options, the language and the account.
//
// It stands above every other system folder: core's services, localisation/ and settings/ never reach it, and
// calls/ only for the one call named at SaveAccount. Each group of steps lives in its own source file beside
// this header: AppStartup.cpp (the sequence and its short steps), AppProgramFiles.cpp (skin and language files),
// AppDatabase.cpp, AppAccounts.cpp and AppShutdown.cpp.
#pragma once

#include "win/CString.h"
#include "win/WinApp.h"

#include <atomic>
#include <functional>
#include <string>

class CUIWnd;

class CBrindleApp : public CWinApp {
public:
	// Named by its title string; the default group is named by the language texts.
	CBrindleApp();
	~CBrindleApp() override;

	// The start-up sequence: true runs the message loop, false ends the program.
	BOOL InitInstance() override;
	// Deletes the main window object and releases the skin.
	int ExitInstance() override;

	// Loads "Skins/Orvane/the.xui" into the kit; on failure closes the database and returns false.
	bool LoadSkin();
	// Creates the main window object and its top-level window, kept both here and as the framework's main
	// window (the object even when the window could not be made). False when the window could not be made.
	bool CreateMainWindow();
	CUIWnd *MainWindow() const { return m_pMainFrame; }

	// Database, options and accounts.
	bool OpenDatabase();
	void LoadOptions();
	// Options.Language as stored, read without writing anything (empty when there is no such row or file).
	static std::string StoredLanguage();
	static int OnOptionsRow(void *application, int columns, char **values, char **names);
	// The automatic-login account; a stored password the installation key cannot read is dropped from it.
	void LoadAutoLoginAccount();
	// Reads the installation key, or makes it and clears the passwords stored under the lost one. False when
	// the key file is unusable (Crypto::KeyFileProblem says why).
	bool PrepareInstallationKey();
	// An unusable key file: the user may start with a new key (the old file kept aside, the passwords stored
	// under it cleared, as for a lost key) or go on without stored passwords.
	void OfferNewInstallationKey();
	// Stores a complete UserInfo as the User row of its key (replacing the old row only when the new one is
	// written), records the automatic-login choice and the last account in Options, and adds the default
	// group (GroupKey 10) to an empty group list. False when the account is incomplete or its row was not
	// written.
	// The one call from below: the main window's re-login stores the account through the application object.
	bool SaveAccount();
	// The default group's name in the chosen language; start-up points this at the language texts.
	void SetDefaultGroupNameSource(std::function<CString()> source) { m_defaultGroupName = std::move(source); }

	// Skin and language files.
	// Writes the skin files, then the language files. The first skin file that could not be written is kept
	// (empty when all were), so start-up can name it.
	void ExtractSkinFiles();
	const std::string &SkinWriteFailure() const { return m_skinWriteFailure; }
	void ExtractLanguageFiles(const CString &languageFolder);
	bool LoadLanguage();
	void DeleteLanguageFiles();

	bool CreateRecordFolder();

	bool OptionsLoaded() const { return m_optionsLoaded; }
	void SetOptionsLoaded(bool loaded) { m_optionsLoaded = loaded; }

protected:
	DECLARE_MESSAGE_MAP()

private:
	// Start-up of an instance that finds another running: says so and changes nothing.
	BOOL RunAsSecondInstance(bool oleReady);
	// Runs the login window until an account is stored; false when the program is to end.
	bool RunLogin();

	CUIWnd *m_pMainFrame = nullptr;
	std::atomic<bool> m_optionsLoaded{false};
	// Kept open for the life of the process: it marks this instance as the running one.
	HANDLE m_hInstanceEvent = nullptr;
	std::function<CString()> m_defaultGroupName;
	std::string m_skinWriteFailure;
};

// The one application object, constructed first of the program-wide objects (core/ProgramObjects.h).
CBrindleApp &theApp();

// Start-up's language steps: loads the chosen language, then deletes every language file whatever the result.
// False means start-up shows LanguageLoadFailedText and ends.
bool LoadLanguageThenDeleteFiles(CBrindleApp &app);
