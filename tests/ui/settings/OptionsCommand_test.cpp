// The main window's Options command: it runs the settings window, and re-applies the stored options to the SDK
// after OK, Cancel and Close, but not after Escape.
#include "SignedInFixture.h"

#include "support/EventWait.h"

#include <QApplication>
#include <QTest>

using namespace settings_test;

class OptionsCommand : public SignedInSettingsTest {
protected:
	void TearDown() override
	{
		SetPopupMenuHook({});
		SignedInSettingsTest::TearDown();
	}
	// What re-applying the stored options sends the SDK now.
	std::vector<std::string> appliedNow()
	{
		TavrelRecording::ClearCalls();
		frame().ApplySettings();
		const std::vector<std::string> calls = RecordedCalls();
		TavrelRecording::ClearCalls();
		return calls;
	}
	void options() { frame().SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_OPTIONS, 0), 0); }
};

TEST_F(OptionsCommand, EveryCloseButEscapeReappliesTheStoredOptions)
{
	ASSERT_TRUE(frame().SignIn());
	// The stored devices, which the SDK gets back after the window closes.
	theOptions().AudioInputDeviceId = 2;
	theOptions().AudioOutputDeviceId = 3;
	const std::vector<std::string> reapplied = appliedNow();
	ASSERT_FALSE(reapplied.empty());
	EXPECT_NE(std::find(reapplied.begin(), reapplied.end(), "Tavrel_setAudioDeviceId(2, 3)"), reapplied.end())
	    << testing::PrintToString(reapplied);

	const struct {
		const char *name;
		UINT button; // 0: Escape
		bool reapplies;
	} ways[] = {
	    {"OK", CSettingDlg::IDC_BTN_OK, true},
	    {"Cancel", CSettingDlg::IDC_BTN_CANCEL, true},
	    {"Close", CSettingDlg::IDC_BTN_CLOSE, true},
	    {"Escape", 0, false},
	};
	for (const auto &way : ways) {
		SCOPED_TRACE(way.name);
		bool ran = false;
		onSettingsRun([&](CSettingDlg &w) {
			ran = true;
			// The main window waits for the settings window.
			EXPECT_FALSE(frame().IsWindowEnabled());
			EXPECT_TRUE(RecordedCalls().empty());
			if (way.button) {
				click(w, way.button);
			} else {
				CWnd *tree = pageTree(w);
				tree->SetFocus();
				ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == tree; }, 2000));
				QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
			}
		});
		options();
		EXPECT_TRUE(ran);
		EXPECT_TRUE(frame().IsWindowEnabled());
		EXPECT_EQ(RecordedCalls(), way.reapplies ? reapplied : std::vector<std::string>{});
		TavrelRecording::ClearCalls();
	}
}

// Signed out there is no SDK to apply to: the window still opens and OK still stores the general page.
TEST_F(OptionsCommand, SignedOutTheWindowStillStores)
{
	const Row before = OptionsRow();
	onSettingsRun([&](CSettingDlg &w) {
		type(general(w), CSettingPage1::IDC_EDT_VOICEMAILNUM, L"*55");
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	options();
	EXPECT_TRUE(RecordedCalls().empty());
	Row changed = ChangedColumns(before, OptionsRow());
	EXPECT_EQ(changed["VoicemailNum"], "*55");
	EXPECT_TRUE(frame().IsWindow());
}

// The tray's menu still works while the settings window runs: its Options brings the open window forward
// (restored when it was minimised) and opens no second one.
TEST_F(OptionsCommand, TheTraysOptionsWhileTheWindowIsOpenBringsItForward)
{
	const HWND hWnd = frame().GetSafeHwnd();
	constexpr UINT kTrayIconId = 128;
	int menus = 0;
	SetPopupMenuHook([&](const PopupMenuShown &) {
		++menus;
		return UINT(CMainFrame::ID_OPTIONS);
	});
	const struct {
		const char *name;
		int show; // how the window is when the request comes
	} starts[] = {{"minimised", SW_MINIMIZE}, {"shown", SW_SHOW}};
	for (const auto &start : starts) {
		SCOPED_TRACE(start.name);
		menus = 0;
		int runs = 0;
		onSettingsRun([&](CSettingDlg &w) {
			++runs;
			w.ShowWindow(start.show);
			ASSERT_EQ(w.IsIconic() != FALSE, start.show == SW_MINIMIZE);
			ASSERT_TRUE(ClickTrayIconForTesting(hWnd, kTrayIconId, TrayClick::Right));
			// The menu's choice comes posted once the menu has closed.
			ASSERT_TRUE(WaitUntil([&] { return menus == 1 && !w.IsIconic(); }, 3000));
			RunEventsFor(50);
			EXPECT_TRUE(w.IsWindowVisible());
			EXPECT_TRUE(w.IsModal());
			click(w, CSettingDlg::IDC_BTN_OK);
		});
		options();
		EXPECT_EQ(runs, 1);
		EXPECT_EQ(menus, 1);
		EXPECT_TRUE(frame().IsWindowEnabled());
	}
	SetPopupMenuHook({});
	// Closed, the window opens again on request.
	int again = 0;
	onSettingsRun([&](CSettingDlg &w) {
		++again;
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	options();
	EXPECT_EQ(again, 1);
}
