// The settings window's tests: the program's folder with its skin, English texts and a database made as a first
// start makes it, the options loaded from it as start-up loads them, and the Options row read back column by
// column.
#pragma once

#include "calls/MessageBox.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/SystemHelpers.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "settings/SettingDlg.h"
#include "settings/SettingPage1.h"
#include "support/ModalRun.h"
#include "support/ProgramFixture.h"
#include "uikit/ControlMessages.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/Button.h"
#include "win/Dialogs.h"
#include "win/MessageBox.h"
#include "win/Shell.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace settings_test {

// The keys of the pages in the settings window's page tree.
constexpr int kDevicesKey = 1;
constexpr int kAudioKey = 2;
constexpr int kVideoKey = 3;
constexpr int kQosKey = 4;
constexpr int kMediaKey = 5;
constexpr int kNetworkKey = 6;

// Column name to value ("<null>" for NULL).
using Row = std::map<std::string, std::string>;

inline Row OptionsRow()
{
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	Row row;
	EXPECT_TRUE(theDatabase().Query("SELECT * FROM Options", table, rows, columns, error)) << error;
	EXPECT_EQ(rows, 1);
	for (int c = 0; rows == 1 && c < columns; ++c) {
		const char *value = table[columns + c];
		row[table[c]] = value ? value : "<null>";
	}
	TavSQL::FreeTable(table);
	return row;
}

// The columns whose values differ, with the values of after.
inline Row ChangedColumns(const Row &before, const Row &after)
{
	Row changed;
	for (const auto &[column, value] : after) {
		const auto found = before.find(column);
		if (found == before.end() || found->second != value)
			changed[column] = value;
	}
	for (const auto &[column, value] : before)
		if (!after.count(column))
			changed[column] = "<gone>";
	return changed;
}

// A golden file of "column=value" lines ('#' starts a comment line).
Row ReadGolden(const std::string &name);

inline CString Text(const wchar_t *section, int key) { return theStrings().Get(section, key); }

// A settings window that counts how often a way out let the pages stop what they run.
class WatchedSettingDlg : public CSettingDlg {
public:
	int pageStops = 0;

protected:
	void StopPageActivity() override
	{
		++pageStops;
		CSettingDlg::StopPageActivity();
	}
};

class SettingsTest : public testing::Test {
protected:
	void SetUp() override
	{
		m_program.UseOwnProgramFolder();
		m_program.FreshOptions();
		theUser() = UserInfo();
		ASSERT_NO_FATAL_FAILURE(m_program.LoadSkin());
		ASSERT_NO_FATAL_FAILURE(m_program.LoadLanguageFile(L"SP_ENG"));
		ASSERT_NO_FATAL_FAILURE(m_program.OpenProgramDatabase());
		theApp().LoadOptions();
		SetShellOpenerForTesting([this](const ShellOpenRequest &request) {
			opened.push_back(request);
			return true;
		});
	}
	void TearDown() override
	{
		m_modalRuns.reset();
		SetModalRunHook({});
		SetShellOpenerForTesting({});
		SetFileDialogHandlerForTesting({});
		m_program.Close();
	}

	// The settings window's run goes to act, which ends it; the test fails when it never opened.
	// message, when given, takes the text of a message box the run shows (each one is answered with OK).
	void onSettingsRun(std::function<void(CSettingDlg &)> act, CString *message = nullptr)
	{
		m_modalRuns.reset();
		ExpectModalRun::Aside aside;
		if (message)
			aside = [message](CWnd &window) {
				auto *box = dynamic_cast<CMessageBox *>(&window);
				if (!box)
					return false;
				*message += box->GetText();
				box->EndDialog(IDOK);
				return true;
			};
		m_modalRuns.emplace(std::vector<ModalStep>{{"settings window",
		                                            [act = std::move(act)](CWnd &window) {
			                                            auto *settings = dynamic_cast<CSettingDlg *>(&window);
			                                            ASSERT_NE(settings, nullptr) << "a modal run of another window";
			                                            act(*settings);
			                                            // A step that stopped at a failed assertion did not end
			                                            // the run; nothing else would.
			                                            if (testing::Test::HasFatalFailure())
				                                            settings->EndDialog(IDABORT);
		                                            }}},
		                    aside);
	}

	static CSettingPage1 &general(CSettingDlg &settings)
	{
		auto *page = dynamic_cast<CSettingPage1 *>(settings.GetPage(0));
		EXPECT_NE(page, nullptr);
		return *page;
	}
	static CSkinTreeCtrl *pageTree(CSettingDlg &settings)
	{
		return dynamic_cast<CSkinTreeCtrl *>(settings.GetDlgItem(CSettingDlg::IDC_TREECTRL_CONTROLS));
	}
	// The tree items in order.
	static std::vector<HTREEITEM> pageItems(CSettingDlg &settings)
	{
		std::vector<HTREEITEM> items;
		if (CSkinTreeCtrl *tree = pageTree(settings))
			for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
				items.push_back(item);
		return items;
	}
	// Chooses the page of key in the tree, as a click on its item does.
	static void choosePage(CSettingDlg &settings, int key)
	{
		const std::vector<HTREEITEM> items = pageItems(settings);
		ASSERT_LT(size_t(key), items.size());
		ASSERT_TRUE(pageTree(settings)->SelectItem(items[size_t(key)]));
	}
	static void click(CWnd &window, UINT id)
	{
		CWnd *button = window.GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		button->SendMessage(BM_CLICK);
	}
	static void setCheck(CWnd &window, UINT id, bool checked)
	{
		auto *box = dynamic_cast<CButton *>(window.GetDlgItem(int(id)));
		ASSERT_NE(box, nullptr) << id;
		box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
	}
	static int checkOf(CWnd &window, UINT id)
	{
		auto *box = dynamic_cast<CButton *>(window.GetDlgItem(int(id)));
		return box ? box->GetCheck() : -1;
	}
	static void type(CWnd &window, UINT id, const CString &text)
	{
		CWnd *control = window.GetDlgItem(int(id));
		ASSERT_NE(control, nullptr) << id;
		control->SetWindowText(text);
	}
	static CString textOf(CWnd &window, UINT id)
	{
		CWnd *control = window.GetDlgItem(int(id));
		return control ? control->GetWindowTextString() : CString(L"<no control>");
	}

	ProgramState m_program;
	TempHome &m_home = m_program.home;
	std::vector<ShellOpenRequest> opened;

private:
	std::optional<ExpectModalRun> m_modalRuns;
};

} // namespace settings_test
