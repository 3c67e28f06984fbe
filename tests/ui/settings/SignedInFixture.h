// The settings pages that depend on the sign-in: a main window against the recording SDK, signed in or not, the
// pages reached by key, and what applying the options then sends the SDK.
#pragma once

#include "SettingsFixture.h"
#include "core/TextConversions.h"

#include "calls/MainFrame.h"
#include "core/Crypto.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/SkinComboBox.h"

#include <set>

namespace settings_test {

class SignedInSettingsTest : public SettingsTest {
protected:
	void SetUp() override
	{
		TavrelRecording::Reset();
		ASSERT_NO_FATAL_FAILURE(SettingsTest::SetUp());
		UserInfo &user = theUser();
		user.UserName = user.AuthName = "alice";
		ASSERT_TRUE(Crypto::Encrypt("alicepw", user.Password));
		user.ProxyServer = "127.0.0.1";
		user.ProxyPort = 5099;
		user.RegVal = 120;
		ASSERT_NO_FATAL_FAILURE(arrangeSdk());
		ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
	}
	// What the recording SDK is to answer, set before the main window makes its instance.
	virtual void arrangeSdk() {}
	void TearDown() override
	{
		SettingsTest::TearDown();
		TavrelRecording::Reset();
	}
	CMainFrame &frame() { return *m_program.mainFrame; }
	void signIn() { ASSERT_TRUE(frame().SignIn()); }

	// The page of key, chosen in the tree (and so created on its first show).
	template <class Page> static Page &showPage(CSettingDlg &settings, int key)
	{
		choosePage(settings, key);
		auto *page = dynamic_cast<Page *>(settings.GetPage(key));
		EXPECT_NE(page, nullptr) << key;
		EXPECT_TRUE(page && page->IsCreated()) << key;
		return *page;
	}

	// Opens the settings window, lets act work on it, then presses OK; gives the text of the message OK showed,
	// which there must be only when one is expected.
	CString okAfter(std::function<void(CSettingDlg &)> act, bool messageExpected = false)
	{
		CSettingDlg settings;
		CString message;
		onSettingsRun(
		    [&](CSettingDlg &w) {
			    act(w);
			    click(w, CSettingDlg::IDC_BTN_OK);
		    },
		    &message);
		EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
		EXPECT_TRUE(settings.PagesSaved());
		EXPECT_EQ(!message.IsEmpty(), messageExpected) << Utf8FromCString(message);
		return message;
	}

	// The calls of the named functions that applying the stored options makes now, in order, as text.
	std::vector<std::string> appliedCallsOf(const std::set<std::string> &functions)
	{
		TavrelRecording::ClearCalls();
		frame().ApplySettings();
		std::vector<std::string> texts;
		for (const TavrelRecording::Call &call : TavrelRecording::Calls())
			if (functions.count(call.function))
				texts.push_back(call.Text());
		TavrelRecording::ClearCalls();
		return texts;
	}

	// The items of a list and the index of the selected one.
	static std::vector<std::wstring> listItems(CWnd &page, UINT id)
	{
		std::vector<std::wstring> items;
		if (auto *list = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id))))
			for (int i = 0; i < list->GetCount(); ++i) {
				CString text;
				list->GetLBText(i, text);
				items.emplace_back(text.GetString());
			}
		return items;
	}
	static int selectionOf(CWnd &page, UINT id)
	{
		auto *list = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id)));
		return list ? list->GetCurSel() : -2;
	}
	static void selectIn(CWnd &page, UINT id, int index)
	{
		auto *list = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id)));
		ASSERT_NE(list, nullptr) << id;
		ASSERT_EQ(list->SetCurSel(index), index);
	}
};

// Every call the recording SDK took since it was last cleared, in order, as text.
std::vector<std::string> RecordedCalls();

// A golden file of one text per line ('#' starts a comment line), e.g. the SDK calls of an apply.
std::vector<std::string> ReadGoldenLines(const std::string &name);

} // namespace settings_test
