// The program's own skin and English texts in a temporary program folder with a fresh database, and a way to
// act inside a modal run (each window that starts a run is handed to the hook in turn).
#pragma once

#include "calls/MessageBox.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "support/TempHome.h"
#include "uikit/ControlMessages.h"
#include "uikit/UIKit.h"
#include "win/Files.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <string>
#include <vector>

class LoginFixture : public testing::Test {
protected:
	void SetUp() override
	{
		QDir().mkpath(QString::fromStdString(program()));
		SetModuleFileNameForTesting(QString::fromStdString(program() + "/orvane").toStdWString());
		theOptions() = OptionsInfo();
		theUser() = UserInfo();
		theApp().ExtractSkinFiles();
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString((program() + "/Skins/Orvane/the.xui").c_str()), 1),
			LibUIDK::SKIN_LOADED);
		loadLanguage(L"SP_ENG");
		ASSERT_TRUE(theApp().OpenDatabase());
	}
	void TearDown() override
	{
		SetModalRunHook({});
		theDatabase().Close();
		LibUIDK::ReleaseSkin();
		SetModuleFileNameForTesting(L"");
		theOptions() = OptionsInfo();
		theUser() = UserInfo();
		theStrings() = LanguageStrings();
	}

	// The language files were written with the skin; each load deletes its plain file again.
	static void loadLanguage(const wchar_t *name)
	{
		LanguageStrings strings;
		ASSERT_TRUE(LoadLanguageFile(LanguageFolder(), name, BuildLanguageKey(), strings));
		theStrings() = strings;
	}

	std::string program() const { return home.path("program"); }

	static void sql(const std::string &statement)
	{
		std::string error;
		ASSERT_TRUE(theDatabase().Exec(statement, nullptr, nullptr, error)) << error << "\n" << statement;
	}
	static std::vector<std::string> rows(const std::string &query)
	{
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		EXPECT_TRUE(theDatabase().Query(query, table, count, columns, error)) << error;
		std::vector<std::string> out;
		for (int r = 1; r <= count; ++r) {
			std::string line;
			for (int c = 0; c < columns; ++c) {
				const char *value = table[r * columns + c];
				line += (c ? "|" : "") + std::string(value ? value : "<null>");
			}
			out.push_back(line);
		}
		TavSQL::FreeTable(table);
		return out;
	}

	// Every window whose modal run starts goes to the steps in order; a message box not expected by a step is
	// recorded and answered with OK.
	struct ShownBox {
		CString title, text;
	};
	void onModalRuns(std::vector<std::function<void(CWnd &)>> steps)
	{
		m_steps = std::move(steps);
		m_step = 0;
		SetModalRunHook([this](CWnd &window) {
			if (auto *box = dynamic_cast<CMessageBox *>(&window)) {
				CString title, text;
				if (CWnd *t = box->GetDlgItem(CMessageBox::IDC_STA_TITLE))
					title = t->GetWindowTextString();
				if (CWnd *t = box->GetDlgItem(CMessageBox::IDC_STA_TEXT))
					text = t->GetWindowTextString();
				boxes.push_back({title, text});
				box->EndDialog(IDOK);
				return;
			}
			if (m_step < m_steps.size())
				m_steps[m_step++](window);
			else
				window.EndDialog(IDCANCEL);
		});
	}

	static void click(CWnd &window, UINT id)
	{
		CWnd *button = window.GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		button->SendMessage(BM_CLICK);
	}

	TempHome home;
	std::vector<ShownBox> boxes;

private:
	std::vector<std::function<void(CWnd &)>> m_steps;
	size_t m_step = 0;
};
