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
#include "support/ModalRun.h"
#include "support/ProgramFixture.h"
#include "uikit/ControlMessages.h"
#include "uikit/UIKit.h"
#include "win/Files.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A control's text, and text typed into a control, by the control's number.
inline CString text(CWnd &window, UINT id)
{
	CWnd *control = window.GetDlgItem(int(id));
	return control ? control->GetWindowTextString() : CString(L"<no control>");
}

inline void type(CWnd &window, UINT id, const wchar_t *value)
{
	CWnd *control = window.GetDlgItem(int(id));
	ASSERT_NE(control, nullptr);
	control->SetWindowText(value);
}

class LoginFixture : public testing::Test {
protected:
	void SetUp() override
	{
		m_program.UseOwnProgramFolder();
		m_program.FreshOptions();
		theUser() = UserInfo();
		ASSERT_NO_FATAL_FAILURE(m_program.LoadSkin());
		loadLanguage(L"SP_ENG");
		ASSERT_NO_FATAL_FAILURE(m_program.OpenProgramDatabase());
	}
	void TearDown() override
	{
		m_modalRuns.reset();
		SetModalRunHook({});
		m_program.Close();
	}

	// The language files were written with the skin; each load deletes its plain file again.
	void loadLanguage(const wchar_t *name) { ASSERT_NO_FATAL_FAILURE(m_program.LoadLanguageFile(name)); }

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

	// Every window whose modal run starts goes to the steps in order, and the test fails for a step whose window
	// never opened (checked when the next steps are given, and at the end of the test) or for a run beyond them;
	// a message box is recorded and answered with OK on the side.
	struct ShownBox {
		CString title, text;
	};
	void onModalRun(std::string window, std::function<void(CWnd &)> act)
	{
		onModalRuns({{std::move(window), std::move(act)}});
	}
	void onModalRuns(std::vector<ModalStep> steps)
	{
		m_modalRuns.reset();
		m_modalRuns.emplace(std::move(steps), [this](CWnd &window) {
			auto *box = dynamic_cast<CMessageBox *>(&window);
			if (!box)
				return false;
			CString title, text;
			if (CWnd *t = box->GetDlgItem(CMessageBox::IDC_STA_TITLE))
				title = t->GetWindowTextString();
			if (CWnd *t = box->GetDlgItem(CMessageBox::IDC_STA_TEXT))
				text = t->GetWindowTextString();
			boxes.push_back({title, text});
			box->EndDialog(IDOK);
			return true;
		});
	}

	static void click(CWnd &window, UINT id)
	{
		CWnd *button = window.GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		button->SendMessage(BM_CLICK);
	}

	ProgramState m_program;
	std::vector<ShownBox> boxes;

private:
	std::optional<ExpectModalRun> m_modalRuns;
};
