// The fixture of the start-up tests: a temporary program folder for the carried skin and language files, with
// message boxes and the login window answered by the test.
#pragma once

#include "calls/LoginWnd.h"
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"

#include "support/ProgramFixture.h"
#include "tavrel/TavrelRecording.h"
#include "win/Files.h"
#include "win/Kernel.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <string>
#include <vector>

// The texts of the default language as the sources hold them.
inline const LanguageStrings &SourceTexts()
{
	static const LanguageStrings texts = [] {
		LanguageStrings strings;
		LoadLanguageStrings(CString(ORVANE_SOURCE_DIR "/resources/language/SP_CHS.ini"), strings);
		return strings;
	}();
	return texts;
}

inline CString Text(const wchar_t *section, int key)
{
	const CString text = SourceTexts().Get(section, key);
	EXPECT_FALSE(text.IsEmpty()) << "no source text for " << key;
	return text;
}

inline void FillAccount(UserInfo &user)
{
	user.UserName = "alice";
	// Enciphered under this home's key, as the login window stores it (and, like it, dropped when the key is
	// unusable).
	if (!Crypto::Encrypt("alice's secret", user.Password))
		user.Password.clear();
	user.ProxyServer = "127.0.0.1";
	user.ProxyPort = 5060;
	user.SIPUri = user.AccountKey();
}

class Startup : public testing::Test {
public:
	void SetUp() override
	{
		TavrelRecording::Reset();
		m_program.UseOwnProgramFolder();
		ResetRecords();
		SetMessageBoxHandlerForTesting([this](const MessageBoxRequest &box) {
			boxes.push_back(box);
			mainWindowAtBox.push_back(theApp().MainWindow() != nullptr);
			return answerBox ? answerBox(box) : IDOK;
		});
		SetModalRunHook([this](CWnd &window) {
			++loginRuns;
			loginWindows.push_back(dynamic_cast<CLoginWnd *>(&window) != nullptr);
			if (login)
				login(window, loginRuns);
			else
				window.EndDialog(IDCANCEL);
		});
	}
	void TearDown() override
	{
		theApp().ExitInstance();
		if (heldEvent)
			CloseHandle(heldEvent);
		SetModalRunHook(nullptr);
		SetMessageBoxHandlerForTesting(nullptr);
		SetOleInitResultForTesting(true);
		m_program.Close();
		ResetRecords();
		TavrelRecording::Reset();
	}
	static void ResetRecords()
	{
		theOptions() = OptionsInfo();
		theUser() = UserInfo();
		theStrings() = LanguageStrings();
		theApp().SetOptionsLoaded(false);
	}

	std::string program() const { return m_program.programFolder(); }
	std::string languageFolder() const { return program() + "/Language/Orvane"; }

	// A database made as a first start makes it, then changed by the statements.
	void PrepareDatabase(const std::string &statements = "")
	{
		ASSERT_TRUE(theApp().OpenDatabase());
		if (!statements.empty()) {
			std::string error;
			ASSERT_TRUE(theDatabase().Exec(statements, nullptr, nullptr, error)) << error;
		}
		theDatabase().Close();
		ResetRecords();
	}

	// A file where the data folder belongs: neither the folder nor the database can be made.
	void BreakDataFolder() { WriteTestFile(program() + "/data", "not a folder"); }
	// Another instance's event, held until the test ends.
	void HoldInstanceEvent()
	{
		heldEvent = CreateEventW(nullptr, FALSE, FALSE, L"Orvane");
		ASSERT_NE(heldEvent, nullptr);
		ASSERT_NE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
	}

	std::vector<std::string> UserRows()
	{
		TavSQL db;
		EXPECT_TRUE(db.Open(program() + "/data/Data.db"));
		char **table = nullptr;
		int rows = 0, columns = 0;
		std::string error;
		EXPECT_TRUE(db.Query("select SIPUri from User", table, rows, columns, error)) << error;
		std::vector<std::string> keys;
		for (int r = 1; r <= rows; ++r)
			keys.push_back(table[r * columns] ? table[r * columns] : "<null>");
		TavSQL::FreeTable(table);
		return keys;
	}

	std::vector<CString> BoxTexts() const
	{
		std::vector<CString> texts;
		for (const MessageBoxRequest &box : boxes)
			texts.push_back(box.text);
		return texts;
	}

	ProgramState m_program;
	TempHome &home = m_program.home;
	HANDLE heldEvent = nullptr;
	std::vector<MessageBoxRequest> boxes;
	// How a box is answered; OK when not set.
	std::function<int(const MessageBoxRequest &)> answerBox;
	// For each box, whether the main window (and with it the sign-in) was already running.
	std::vector<bool> mainWindowAtBox;
	int loginRuns = 0;
	std::vector<bool> loginWindows; // per run: whether it was the login window
	std::function<void(CWnd &, int run)> login;
};

inline void AcceptAccount(CWnd &window, int)
{
	FillAccount(theUser());
	window.EndDialog(IDOK);
}
