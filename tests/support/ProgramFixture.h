// What the tests of the program's own windows start from, each part chosen by the suite: the program's folder
// with the skin written and loaded and a language loaded, fresh options, modal runs closed as they open, a
// database with the tables the suite needs, and the main window as start-up makes it. Close (or the destructor)
// undoes exactly the parts set up, in the order that keeps each one valid while the one before goes: the main
// window, the modal hook, the database, the skin, the program's folder, then the options, the account and the
// texts.
#pragma once

#include "support/TempHome.h"

#include <initializer_list>
#include <memory>
#include <string>

class CMainFrame;
namespace DatabaseSchema {
struct Table;
}

// Once per test program (SetUpTestSuite), in the folder of the test program itself: the skin written beside it
// and loaded, and the plain language files written with it deleted again. A failure fails the test (wrap it in
// ASSERT_NO_FATAL_FAILURE where the set-up goes on after it).
void LoadProgramSkin();
// The texts of a language as the sources hold them (code: "SP_ENG", "SP_CHS", ...) made the program's texts.
void LoadSourceLanguage(const char *code);
// Both, with the English texts.
void LoadProgramSkinAndEnglish();

class ProgramState {
public:
	ProgramState();
	~ProgramState();
	ProgramState(const ProgramState &) = delete;
	ProgramState &operator=(const ProgramState &) = delete;

	// The program's folder of its own, "program" in the home, which the program takes as its folder (as if its
	// executable were there) until Close.
	void UseOwnProgramFolder();
	std::string programFolder() const { return home.path("program"); }

	// Start-up's steps in the program's folder: the skin (and the language files) written and the skin loaded;
	// a language's texts read from its file there, which the read deletes again.
	void LoadSkin();
	void LoadLanguageFile(const wchar_t *name);

	// Fresh options with these audio codecs enabled first, in order (G.711 so a call through the rig rings).
	void FreshOptions(std::initializer_list<const char *> audioCodecs = {});

	// Every modal run (a login window after a sign-out, a message box) is ended with IDCLOSE as it opens.
	void CloseEveryModalRun();
	int closedModalRuns() const { return m_closedModalRuns; }

	// The program's own database (data/Data.db in its folder), made as a first start makes it.
	void OpenProgramDatabase();
	// A database file in the home with the tables.
	void OpenDatabase(const std::string &file, std::initializer_list<const DatabaseSchema::Table *> tables);

	// The main window as start-up creates it. Stopped, its sign-in timer does not sign in (the test does).
	enum class SignInTimer { Runs, Stopped };
	enum class Showing { Shown, Hidden };
	bool CreateMainFrame(SignInTimer timer, Showing showing = Showing::Shown);

	void Close();

	TempHome home;
	std::unique_ptr<CMainFrame> mainFrame;

private:
	bool m_ownFolder = false;
	bool m_skinLoaded = false;
	bool m_languageLoaded = false;
	bool m_modalHook = false;
	int m_closedModalRuns = 0;
};
