// The settings window: its page tree and captions, pages created on their first show, what OK, Cancel, Close,
// Escape and the system close store and return, and a save that the database refuses.
#include "SettingsFixture.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

using namespace settings_test;

namespace {

struct TreeItem {
	const wchar_t *section;
	int key;
};
constexpr TreeItem kTreeItems[] = {
    {L"DLG_OPTIONS", 27043}, {L"PAGE_WND", 40048}, {L"DLG_OPTIONS", 27044}, {L"DLG_OPTIONS", 27045},
    {L"DLG_OPTIONS", 27051}, {L"PAGE_WND", 40049}, {L"DLG_OPTIONS", 27048},
};

// The keys of the pages the program has; the others keep their tree item and show nothing.
bool hasPage(int key)
{
	constexpr int kPagesInProgram[] = {0, 1, 2, 3, 4, 5, 6};
	return std::find(std::begin(kPagesInProgram), std::end(kPagesInProgram), key) != std::end(kPagesInProgram);
}

// A key pressed in the control that holds the focus, as the user would press it.
void pressIn(CWnd &control, Qt::Key key)
{
	control.SetFocus();
	ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == &control; }, 2000));
	QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

TEST_F(SettingsTest, OpensOnTheGeneralPageWithTheTreeOfSevenPagesAndItsCaptions)
{
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		const std::vector<HTREEITEM> items = pageItems(w);
		ASSERT_EQ(items.size(), std::size(kTreeItems));
		for (size_t key = 0; key < items.size(); ++key) {
			SCOPED_TRACE(key);
			EXPECT_EQ(pageTree(w)->GetItemText(items[key]), Text(kTreeItems[key].section, kTreeItems[key].key));
			EXPECT_FALSE(pageTree(w)->GetItemText(items[key]).IsEmpty());
			EXPECT_EQ(pageTree(w)->GetItemData(items[key]), DWORD_PTR(key));
		}
		EXPECT_EQ(pageTree(w)->GetSelectedItem(), items[0]);

		EXPECT_EQ(w.GetWindowTextString(), Text(L"MENU_MAIN", 12001));
		EXPECT_EQ(textOf(w, CSettingDlg::IDC_STA_TITLE), Text(L"MENU_MAIN", 12001));
		EXPECT_EQ(textOf(w, CSettingDlg::IDC_BTN_OK), Text(L"DLG_UPDATE", 26005));
		EXPECT_EQ(textOf(w, CSettingDlg::IDC_BTN_CANCEL), Text(L"DLG_AUDIOSETUP", 24010));

		// The general page is made and shown in the client area; the other pages have no window yet, and those
		// not in the program yet no object.
		CSettingPage1 &page = general(w);
		EXPECT_TRUE(page.IsCreated());
		EXPECT_TRUE(page.IsWindowVisible());
		EXPECT_EQ(page.GetParent(), &w);
		EXPECT_EQ(w.GetShownKey(), 0);
		CRect where;
		page.GetWindowRect(&where);
		w.ScreenToClient(&where);
		EXPECT_EQ(where, w.GetClientAreaRect());
		EXPECT_EQ(where, CRect(130, 30, 130 + 426, 30 + 523));
		for (int key = 1; key < CSettingDlg::PageCount; ++key) {
			CSettingPage *other = w.GetPage(key);
			EXPECT_EQ(other != nullptr, hasPage(key)) << key;
			if (other) {
				EXPECT_FALSE(other->GetSafeHwnd()) << key;
				EXPECT_FALSE(other->IsCreated()) << key;
			}
		}
		EXPECT_EQ(w.GetPage(CSettingDlg::PageCount), nullptr);
		EXPECT_EQ(w.GetPage(-1), nullptr);
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	EXPECT_FALSE(settings.GetSafeHwnd());
}

// Pages the program does not have yet show an empty client area; the others are made on their first show, in
// the client area; coming back shows the same page window again, never a second one.
TEST_F(SettingsTest, TheGeneralPageIsCreatedOnceAndPagesNotThereYetShowNothing)
{
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		CSettingPage1 &page = general(w);
		const HWND first = page.GetSafeHwnd();
		ASSERT_NE(first, nullptr);
		for (int key = 1; key < CSettingDlg::PageCount; ++key) {
			SCOPED_TRACE(key);
			HWND firstOfKey = nullptr;
			for (int visit = 0; visit < 2; ++visit) {
				choosePage(w, key);
				EXPECT_EQ(w.GetShownKey(), hasPage(key) ? key : -1);
				if (CSettingPage *shown = w.GetPage(key)) {
					EXPECT_TRUE(shown->IsCreated());
					EXPECT_TRUE(shown->IsWindowVisible());
					EXPECT_EQ(shown->GetParent(), &w);
					CRect where;
					shown->GetWindowRect(&where);
					w.ScreenToClient(&where);
					EXPECT_EQ(where, w.GetClientAreaRect());
					if (visit == 0)
						firstOfKey = shown->GetSafeHwnd();
					EXPECT_EQ(shown->GetSafeHwnd(), firstOfKey);
				}
				EXPECT_FALSE(page.IsWindowVisible());
				choosePage(w, 0);
				EXPECT_EQ(w.GetShownKey(), 0);
				EXPECT_TRUE(page.IsWindowVisible());
				EXPECT_EQ(page.GetSafeHwnd(), first);
				if (CSettingPage *left = w.GetPage(key)) {
					EXPECT_FALSE(left->IsWindowVisible());
				}
			}
		}
		// Choosing the item shown changes nothing.
		choosePage(w, 0);
		EXPECT_TRUE(page.IsWindowVisible());
		EXPECT_EQ(page.GetSafeHwnd(), first);
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
}

// Whichever pages were visited, and in whatever order, OK saves the general page (and only its columns: the
// other pages, opened signed out, write theirs back as they were).
TEST_F(SettingsTest, OkSavesTheGeneralPageWhateverPagesWereVisited)
{
	const std::vector<std::vector<int>> visits = {{}, {1}, {3, 0}, {6, 2, 0, 4}, {0, 5, 1}};
	for (const std::vector<int> &visit : visits) {
		SCOPED_TRACE(testing::PrintToString(visit));
		theApp().LoadOptions();
		ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET MonitorClip=NULL, ClipMin=NULL, ClipMax=NULL"));
		theOptions().MonitorClip = false;
		theOptions().ClipMin = 6;
		theOptions().ClipMax = 16;
		const Row before = OptionsRow();
		WatchedSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			for (int key : visit)
				choosePage(w, key);
			click(w, CSettingDlg::IDC_BTN_OK);
		});
		EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
		EXPECT_TRUE(settings.PagesSaved());
		EXPECT_EQ(settings.pageStops, 1);
		EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_at_once.txt"));
	}
}

// Cancel and Close store nothing and return 1 (the main window re-applies the stored options); Escape and the
// system close store nothing and return IDCANCEL. Each way out lets the pages stop what they run, once.
TEST_F(SettingsTest, EveryWayOutButOkStoresNothing)
{
	struct WayOut {
		const char *name;
		std::function<void(CSettingDlg &)> leave;
		INT_PTR result;
	};
	const WayOut ways[] = {
	    {"Cancel", [](CSettingDlg &w) { click(w, CSettingDlg::IDC_BTN_CANCEL); }, CSettingDlg::ClosedCode},
	    {"Close", [](CSettingDlg &w) { click(w, CSettingDlg::IDC_BTN_CLOSE); }, CSettingDlg::ClosedCode},
	    {"Escape in a box",
	     [](CSettingDlg &w) {
		     choosePage(w, 0);
		     pressIn(*general(w).GetDlgItem(CSettingPage1::IDC_EDT_VOICEMAILNUM), Qt::Key_Escape);
	     },
	     IDCANCEL},
	    {"Escape in the tree", [](CSettingDlg &w) { pressIn(*pageTree(w), Qt::Key_Escape); }, IDCANCEL},
	    {"system close", [](CSettingDlg &w) { w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
	};
	AddAutoRun();
	for (const WayOut &way : ways) {
		SCOPED_TRACE(way.name);
		const Row before = OptionsRow();
		const OptionsInfo options = theOptions();
		WatchedSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			CSettingPage1 &page = general(w);
			setCheck(page, CSettingPage1::IDC_CHK_DEFAULTSOFTPHONE, false);
			setCheck(page, CSettingPage1::IDC_CHK_RUNWINDOWS, false);
			setCheck(page, CSettingPage1::IDC_CHK_CLIPBOARD, true);
			type(page, CSettingPage1::IDC_EDT_CLIP_MIN, L"3");
			type(page, CSettingPage1::IDC_EDT_VOICEMAILNUM, L"999");
			choosePage(w, 2);
			way.leave(w);
		});
		EXPECT_EQ(settings.DoModal(), way.result);
		EXPECT_EQ(settings.pageStops, 1);
		EXPECT_EQ(OptionsRow(), before);
		EXPECT_TRUE(theOptions() == options);
		EXPECT_TRUE(IsAutoRunEnabled());
		EXPECT_FALSE(settings.GetSafeHwnd());
	}
}

// A row that does not take the values is reported to the window (and nothing is shown: a skinned box would be a
// modal run the test does not expect); the values stay in OptionsInfo and the window still ends with 1.
struct Breakage {
	const char *name;
	const char *sql;
};
void PrintTo(const Breakage &breakage, std::ostream *out) { *out << breakage.name; }
class FailedSave : public SettingsTest, public testing::WithParamInterface<Breakage> {};

TEST_P(FailedSave, IsReportedAndTheValuesStayInMemory)
{
	int boxes = 0;
	SetMessageBoxHandlerForTesting([&](const MessageBoxRequest &) {
		++boxes;
		return IDOK;
	});
	ASSERT_TRUE(theDatabase().Exec(GetParam().sql));
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		type(general(w), CSettingPage1::IDC_EDT_VOICEMAILNUM, L"*86");
		click(w, CSettingDlg::IDC_BTN_OK);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	EXPECT_FALSE(settings.PagesSaved());
	EXPECT_EQ(theOptions().VoicemailNum, "*86");
	SetMessageBoxHandlerForTesting({});
	EXPECT_EQ(boxes, 0);
}

INSTANTIATE_TEST_SUITE_P(Breakages, FailedSave,
                         testing::Values(Breakage{"NoRow", "DELETE FROM Options"},
                                         Breakage{"NoTable", "DROP TABLE Options"},
                                         Breakage{"NoSuchColumn", "ALTER TABLE Options DROP COLUMN VoicemailNum"}),
                         [](const testing::TestParamInfo<Breakage> &info) { return std::string(info.param.name); });

// The save of a page that was never shown has nothing to store and does not fail.
TEST_F(SettingsTest, APageNeverShownSavesNothingAndSucceeds)
{
	const Row before = OptionsRow();
	CSettingPage1 page;
	EXPECT_FALSE(page.IsCreated());
	EXPECT_TRUE(page.SaveOptions());
	EXPECT_EQ(OptionsRow(), before);
	CSettingDlg settings;
	EXPECT_TRUE(settings.SaveShownPages());
	EXPECT_EQ(OptionsRow(), before);
}
