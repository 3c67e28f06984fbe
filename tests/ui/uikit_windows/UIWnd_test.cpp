// Skin windows on the test skin: size, controls, region, drag band, close and minimise boxes, modal runs,
// page switching, and the controls answering their messages. Snapshots of every window go to the build folder.
#include "fixtures/uikit/Resource.h"
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "uikit/ControlMessages.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/SkinEdit.h"
#include "uikit/SkinProgressCtrl.h"
#include "uikit/SkinStatic.h"
#include "uikit/SkinTreeCtrl.h"
#include "uikit/SliderCtrlEx.h"
#include "uikit/TaskWndMgr.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "uikit/private/SkinModel.h"
#include "uikit/private/SkinRegistry.h"
#include "win/Gdi.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// Stands in for any fixture window: the skin id given to the constructor is handed over as m_nID
// by InitWindowID, so one class builds every layout window, and an id with no layout window makes
// creation fail (see UnknownSkinWindowIsNotCreated). Its public counters let the tests see what
// the framework and the controls did to it.
class TestWnd : public CUIWnd {
public:
	// The owner goes straight to CUIWnd; the tests leave it null.
	explicit TestWnd(UINT skinId, CWnd *owner = nullptr) : CUIWnd(owner), m_skinId(skinId) {}
	void InitWindowID() override { m_nID = m_skinId; }

	// Counts only OnCreate passes where the base class succeeded. Two DoModal runs give 2, and a
	// task page switched to again and again stays at 1.
	int creations = 0;
	int cancelCode = 0; // the end code the Cancel button's handler gives (0: none)
	// One entry per WM_HSCROLL in arrival order: the request code from LOWORD (TB_THUMBTRACK,
	// TB_ENDTRACK) and the position from HIWORD. A slider dragged to 255 gives {TB_THUMBTRACK,
	// 255} first and {TB_ENDTRACK, 255} last.
	std::vector<std::pair<WORD, int>> scrolls;
	// Ids of the buttons whose clicks reached this window, in click order. Messages the program
	// sends itself, such as BM_SETCHECK, add nothing.
	std::vector<UINT> commands;

protected:
	// A failed base OnCreate passes -1 on before counting, so creations only counts windows that
	// were really built.
	afx_msg int OnCreate(LPCREATESTRUCT cs)
	{
		if (CUIWnd::OnCreate(cs) == -1)
			return -1;
		++creations;
		return 0;
	}
	// Taken as a raw message so both halves of wParam are kept as sent. The position is 16 bits
	// wide, which holds the 0..255 slider range.
	afx_msg LRESULT OnHScrollMessage(WPARAM wParam, LPARAM)
	{
		scrolls.emplace_back(LOWORD(wParam), int(HIWORD(wParam)));
		return 0;
	}
	// The id is recorded before EndDialog, so the click shows in commands even when the handler
	// ends the modal run.
	afx_msg void OnCancelButton()
	{
		commands.push_back(IDC_BTN_CANCEL);
		if (cancelCode)
			EndDialog(cancelCode);
	}
	// Only ids from 2001 to 2030 reach it; the tests that expect IDC_BTN_OK, the check box and the
	// radios in commands rely on the fixture's ids lying in that range.
	afx_msg void OnButton(UINT id) { commands.push_back(id); }
	DECLARE_MESSAGE_MAP()

private:
	UINT m_skinId;
};

// IDC_BTN_CANCEL's entry comes before the range, so a Cancel click goes to OnCancelButton, the
// handler that can end a modal run.
BEGIN_MESSAGE_MAP(TestWnd, CUIWnd)
	ON_WM_CREATE()
	ON_MESSAGE(WM_HSCROLL, OnHScrollMessage)
	ON_BN_CLICKED(IDC_BTN_CANCEL, OnCancelButton)
	ON_COMMAND_RANGE(2001, 2030, OnButton)
END_MESSAGE_MAP()

class SkinWindows : public testing::Test {
protected:
	// Every test starts with the fixture skin written into its own temporary home and loaded. A
	// failed load stops the test before any window is made.
	void SetUp() override
	{
		const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"));
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
	}
	// The hook is cleared because the modal tests' lambdas capture locals that are gone after the
	// test. Releasing the skin lets the next SetUp load it fresh.
	void TearDown() override
	{
		SetModalRunHook({});
		LibUIDK::ReleaseSkin();
	}
	// Screen coordinates, so only sizes, or positions of a window that was moved to a known place,
	// can be compared.
	static CRect windowRect(CWnd &w)
	{
		CRect r;
		w.GetWindowRect(&r);
		return r;
	}
	// A null control fails the test but returns only from this helper; the calling test goes on.
	static void click(CWnd *control)
	{
		ASSERT_NE(control, nullptr);
		control->SendMessage(BM_CLICK);
	}

	TempHome home;
};

TEST_F(SkinWindows, TopLevelTakesTheSizeOfItsBackgroundAndHasEveryControl)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, 1, 1));
	EXPECT_EQ(main.creations, 1);
	const CRect r = windowRect(main);
	// The size is the background image's 240 x 160, not a size given to CreateTopLevel.
	EXPECT_EQ(r.Width(), 240);
	EXPECT_EQ(r.Height(), 160);
	EXPECT_NE(dynamic_cast<CSkinStatic *>(main.GetDlgItem(IDC_STA_TITLE)), nullptr);
	EXPECT_NE(dynamic_cast<CSkinButton *>(main.GetDlgItem(IDC_BTN_OK)), nullptr);
	EXPECT_NE(dynamic_cast<CSkinButton *>(main.GetDlgItem(IDC_CHK_OPTION)), nullptr);
	EXPECT_NE(dynamic_cast<CSkinButton *>(main.GetDlgItem(IDC_RAD_TWO)), nullptr);
	EXPECT_NE(dynamic_cast<CSkinEdit *>(main.GetDlgItem(IDC_EDT_NAME)), nullptr);
	EXPECT_NE(dynamic_cast<CSkinComboBox *>(main.GetDlgItem(IDC_CMB_CHOICE)), nullptr);
	// A placeholder is no window, but its rectangle is there.
	EXPECT_EQ(main.GetDlgItem(IDC_RECT_AREA), nullptr);
	// Checked before GetRect below dereferences it.
	ASSERT_NE(main.GetRectChild(IDC_RECT_AREA), nullptr);
	// In the client coordinates of the main window, as the layout gives them.
	EXPECT_EQ(main.GetRectChild(IDC_RECT_AREA)->GetRect(), CRect(160, 32, 230, 92));
	EXPECT_EQ(main.GetRectChild(9999), nullptr);
	// Layout flags: hidden static, caption, control rectangle.
	CWnd *hidden = main.GetDlgItem(IDC_STA_TASKWND);
	ASSERT_NE(hidden, nullptr);
	EXPECT_FALSE(hidden->IsWindowVisible());
	EXPECT_EQ(main.GetDlgItem(IDC_BTN_OK)->GetWindowTextString(), CString(L"OK"));
	CRect ok;
	main.GetDlgItem(IDC_BTN_OK)->GetWindowRect(&ok);
	main.ScreenToClient(&ok);
	// The layout rectangle converted from screen to client coordinates.
	EXPECT_EQ(ok, CRect(160, 126, 230, 150));

	TestWnd dialog(IDW_FIX_DIALOG);
	ASSERT_TRUE(dialog.CreateTopLevel(128, WS_POPUP, nullptr));
	EXPECT_FALSE(dialog.GetDlgItem(IDC_BTN_DISABLED)->IsWindowEnabled());
}

TEST_F(SkinWindows, ChildIsSizedToItsBackgroundAndItsControlsFollowTheirLayoutMode)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	TestWnd pane(IDW_FIX_PANE);
	// The 50 x 50 rectangle is only asked for; the client size that follows comes from the pane's
	// background.
	ASSERT_TRUE(pane.Create(nullptr, L"Pane", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
	                        CRect(10, 30, 60, 80), &main, IDW_FIX_PANE));
	CRect r;
	pane.GetClientRect(&r);
	EXPECT_EQ(r.Width(), 100);
	EXPECT_EQ(r.Height(), 60);
	// Grown by 100 x 30: the right-anchored button moves with the right edge, the default ones stay.
	pane.MoveWindow(10, 30, 200, 90);
	CRect button;
	pane.GetDlgItem(IDC_BTN_RIGHT)->GetWindowRect(&button);
	pane.ScreenToClient(&button);
	// Moved right by the 100 pixels of growth: before, it lay at 72..96, 4 pixels in from the
	// right edge of 100; now it is 172..196, 4 pixels in from 200. Its top and bottom stay, so the
	// 30 pixels of height move nothing.
	EXPECT_EQ(button, CRect(172, 4, 196, 22));
	CRect task;
	pane.GetDlgItem(IDC_STA_TASKWND)->GetWindowRect(&task);
	pane.ScreenToClient(&task);
	// Neither the default-mode static nor the placeholder rectangle moves or stretches when the
	// pane grows.
	EXPECT_EQ(task, CRect(4, 26, 96, 56));
	EXPECT_EQ(pane.GetRectChild(IDC_RECT_AREA)->GetRect(), CRect(4, 26, 96, 56));
}

TEST_F(SkinWindows, UnknownSkinWindowIsNotCreated)
{
	TestWnd nowhere(4242);
	EXPECT_FALSE(nowhere.CreateTopLevel(128, WS_POPUP));
	EXPECT_EQ(nowhere.GetSafeHwnd(), nullptr);
}

TEST_F(SkinWindows, RegionLeavesOutTheMaskColour)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	QWidget *face = orvane::win::WidgetOf(&main);
	ASSERT_NE(face, nullptr);
	const QRegion region = face->mask();
	const QImage background = uikit::SkinRegistry::image(QStringLiteral("FIX_MAIN.bmp"));
	ASSERT_EQ(background.size(), QSize(240, 160));
	// Every one of the 38,400 pixels is checked: inside the region exactly where the background is
	// not the mask colour. The first mismatch stops the test and reports its place.
	for (int y = 0; y < 160; ++y)
		for (int x = 0; x < 240; ++x)
			ASSERT_EQ(region.contains(QPoint(x, y)), (background.pixel(x, y) & 0xFFFFFF) != uikit_fixture::MaskRgb)
			    << x << "," << y;
	// Resized on the 9-grid: the corners stay out at the new size.
	main.MoveWindow(0, 0, 300, 200);
	const QRegion grown = face->mask();
	// The corners of 299,199 and 1,1 stay outside after the stretch, while the centre and a point
	// near the right edge lie inside.
	EXPECT_FALSE(grown.contains(QPoint(299, 199)));
	EXPECT_FALSE(grown.contains(QPoint(1, 1)));
	EXPECT_TRUE(grown.contains(QPoint(150, 100)));
	EXPECT_TRUE(grown.contains(QPoint(290, 100)));
	// A window without a mask colour has no region.
	TestWnd setting(IDW_FIX_SETTING);
	ASSERT_TRUE(setting.CreateTopLevel(128, WS_POPUP));
	EXPECT_TRUE(orvane::win::WidgetOf(&setting)->mask().isEmpty());
}

TEST_F(SkinWindows, TitleBandDragsTheWindow)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	QWidget *face = orvane::win::WidgetOf(&main);
	// A known place, so the dragged window's new corner can be checked as an absolute position.
	main.MoveWindow(100, 100, 240, 160);
	// Press, move and release are sent synchronously. The global point is taken once, before the
	// window moves, so the move and release are placed by the same offset from where the drag
	// began.
	auto drag = [&face](QPoint from, QPoint by) {
		const QPoint global = face->mapToGlobal(from);
		QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(face, &press);
		QMouseEvent move(QEvent::MouseMove, from + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(face, &move);
		QMouseEvent release(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton, Qt::NoButton,
		                    Qt::NoModifier);
		QApplication::sendEvent(face, &release);
	};
	drag(QPoint(100, 10), QPoint(30, 20));
	// Pressed at y 10 inside the band and moved by 30,20: 100 + 30 = 130 and 100 + 20 = 120.
	EXPECT_EQ(windowRect(main).TopLeft(), CPoint(130, 120));
	// Below the 24-pixel band nothing moves.
	drag(QPoint(100, 60), QPoint(30, 20));
	EXPECT_EQ(windowRect(main).TopLeft(), CPoint(130, 120));

	// -1: any point drags.
	TestWnd setting(IDW_FIX_SETTING);
	ASSERT_TRUE(setting.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	setting.MoveWindow(0, 0, 300, 200);
	face = orvane::win::WidgetOf(&setting);
	setting.MoveWindow(20, 20, 300, 200);
	// Pressed near the bottom, at 150,190, and moved by -10,5 from 20,20, the window ends at
	// 10,25.
	drag(QPoint(150, 190), QPoint(-10, 5));
	EXPECT_EQ(windowRect(setting).TopLeft(), CPoint(10, 25));
}

TEST_F(SkinWindows, CloseBoxClosesAModelessWindowWithoutACommand)
{
	auto *main = new TestWnd(IDW_FIX_MAIN);
	ASSERT_TRUE(main->CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	// The raw handle is kept because IsWindow must be asked about it after the window is gone.
	const HWND hWnd = main->GetSafeHwnd();
	click(main->GetDlgItem(IDC_BTN_CLOSE));
	// The window is checked only after the waiting messages are pumped, so the close box's closing
	// goes through queued messages.
	PumpWaitingMessages();
	EXPECT_FALSE(IsWindow(hWnd));
	// The close box closes the window without any command reaching it.
	EXPECT_TRUE(main->commands.empty());
	delete main;
}

TEST_F(SkinWindows, PlainButtonReachesTheWindowsHandler)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	click(main.GetDlgItem(IDC_BTN_OK));
	EXPECT_EQ(main.commands, std::vector<UINT>{IDC_BTN_OK});
	// A plain button in another window with a close box's name: IDC_BTN_CLOSE is plain in IDW_FIX_SETTING.
	TestWnd setting(IDW_FIX_SETTING);
	ASSERT_TRUE(setting.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	click(setting.GetDlgItem(IDC_BTN_CLOSE));
	EXPECT_EQ(setting.commands, std::vector<UINT>{IDC_BTN_CLOSE});
	// A plain button, unlike a close box, leaves its window open.
	EXPECT_TRUE(setting.IsWindow());
}

TEST_F(SkinWindows, MinimiseBoxMinimises)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	EXPECT_FALSE(main.IsIconic());
	click(main.GetDlgItem(IDC_BTN_MIN));
	EXPECT_TRUE(main.IsIconic());
	// The minimise box likewise sends no command.
	EXPECT_TRUE(main.commands.empty());
}

TEST_F(SkinWindows, CloseBoxEndsAModalRunWithItsIdAndAHandlersCodeReplacesIt)
{
	struct Case {
		UINT button;
		int handlerCode;
		INT_PTR expected;
	};
	const Case cases[] = {
	    {IDC_BTN_CLOSE, 0, IDC_BTN_CLOSE},   // no handler of its own: the button's id
	    {IDC_BTN_CANCEL, 0, IDC_BTN_CANCEL}, // a handler that ends nothing: still the id
	    {IDC_BTN_CANCEL, 1, 1},              // a handler's EndDialog(1) replaces the id
	};
	for (const Case &c : cases) {
		TestWnd dialog(IDW_FIX_DIALOG);
		dialog.cancelCode = c.handlerCode;
		// The hook runs while DoModal holds the window and clicks the case's button. It captures c
		// by reference: each loop pass sets a new hook, and TearDown clears the last one.
		SetModalRunHook([&c](CWnd &window) { window.GetDlgItem(int(c.button))->SendMessage(BM_CLICK); });
		EXPECT_EQ(dialog.DoModal(), c.expected) << c.button << " " << c.handlerCode;
		// Once the run is over the window is destroyed, so the same object can be shown again.
		EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
		// Only Cancel has a handler that records; a close box records nothing.
		if (c.button == IDC_BTN_CANCEL) {
			EXPECT_EQ(dialog.commands, std::vector<UINT>{IDC_BTN_CANCEL});
		}
	}
	// The same object runs again (a second attempt) with its controls made anew.
	TestWnd dialog(IDW_FIX_DIALOG);
	SetModalRunHook([](CWnd &window) { window.GetDlgItem(IDC_BTN_CLOSE)->SendMessage(BM_CLICK); });
	EXPECT_EQ(dialog.DoModal(), IDC_BTN_CLOSE);
	EXPECT_EQ(dialog.DoModal(), IDC_BTN_CLOSE);
	// Each run builds the window anew, so OnCreate is counted twice.
	EXPECT_EQ(dialog.creations, 2);
}

TEST_F(SkinWindows, TaskWndMgrCreatesEachPageOnceInTheClientArea)
{
	TestWnd setting(IDW_FIX_SETTING);
	ASSERT_TRUE(setting.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	// The client area rectangle from the layout: 180 x 150 at 110,30.
	EXPECT_EQ(setting.GetClientAreaRect(), CRect(110, 30, 290, 180));
	TestWnd page1(IDW_FIX_PAGE1);
	TestWnd page2(0); // no id of its own: the switcher's is taken
	CTaskWndMgr pages(18, 1);
	pages.SetParent(&setting);
	pages.SetTaskWndRect(setting.GetClientAreaRect());
	const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
	// Adding only registers a page; no window exists until the first switch to it.
	ASSERT_TRUE(pages.AddTaskWindow(0, &page1, IDW_FIX_PAGE1, L"", style));
	ASSERT_TRUE(pages.AddTaskWindow(1, &page2, IDW_FIX_PAGE2, L"", style));
	// A key already taken is refused.
	EXPECT_FALSE(pages.AddTaskWindow(1, &page2, IDW_FIX_PAGE2, L"", style));
	EXPECT_EQ(page1.GetSafeHwnd(), nullptr);

	ASSERT_TRUE(pages.SwitchTo(0, TRUE));
	EXPECT_EQ(page1.creations, 1);
	EXPECT_EQ(page1.GetParent(), &setting);
	CRect r;
	page1.GetWindowRect(&r);
	setting.ScreenToClient(&r);
	// The page is placed over the whole client area rectangle in the setting window's coordinates.
	EXPECT_EQ(r, CRect(110, 30, 290, 180));
	EXPECT_TRUE(page1.IsWindowVisible());

	ASSERT_TRUE(pages.SwitchTo(1, TRUE));
	EXPECT_EQ(page2.creations, 1);
	// Made with id 0, the page takes IDW_FIX_PAGE2 from AddTaskWindow.
	EXPECT_EQ(page2.GetWindowID(), UINT(IDW_FIX_PAGE2));
	EXPECT_FALSE(page1.IsWindowVisible());
	EXPECT_TRUE(page2.IsWindowVisible());

	ASSERT_TRUE(pages.SwitchTo(0, TRUE));
	// Switching to the page already shown creates nothing more.
	ASSERT_TRUE(pages.SwitchTo(0, TRUE));
	EXPECT_EQ(page1.creations, 1);
	EXPECT_EQ(page2.creations, 1);
	EXPECT_FALSE(page2.IsWindowVisible());
	EXPECT_EQ(pages.GetCurrentKey(), 0);
	// A key that was never added fails.
	EXPECT_FALSE(pages.SwitchTo(7, TRUE));
}

TEST_F(SkinWindows, ButtonsToggleAndRadioGroupsAreExclusive)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	CWnd *check = main.GetDlgItem(IDC_CHK_OPTION);
	EXPECT_EQ(check->SendMessage(BM_GETCHECK), BST_UNCHECKED);
	click(check);
	EXPECT_EQ(check->SendMessage(BM_GETCHECK), BST_CHECKED);
	click(check);
	EXPECT_EQ(check->SendMessage(BM_GETCHECK), BST_UNCHECKED);
	CWnd *one = main.GetDlgItem(IDC_RAD_ONE);
	CWnd *two = main.GetDlgItem(IDC_RAD_TWO);
	click(two);
	EXPECT_EQ(two->SendMessage(BM_GETCHECK), BST_CHECKED);
	click(one);
	EXPECT_EQ(one->SendMessage(BM_GETCHECK), BST_CHECKED);
	EXPECT_EQ(two->SendMessage(BM_GETCHECK), BST_UNCHECKED);
	// Clicking a radio button that is already checked leaves it checked, but still counts as a
	// click.
	click(one);
	EXPECT_EQ(one->SendMessage(BM_GETCHECK), BST_CHECKED);
	// A radio button's group does not reach the check box.
	EXPECT_EQ(check->SendMessage(BM_GETCHECK), BST_UNCHECKED);
	// Set by message rather than click, so commands gets no entry for it.
	two->SendMessage(BM_SETCHECK, BST_CHECKED);
	EXPECT_EQ(static_cast<CSkinButton *>(two)->GetCheck(), BST_CHECKED);
	// Five clicks, five entries in click order.
	EXPECT_EQ(main.commands,
	          (std::vector<UINT>{IDC_CHK_OPTION, IDC_CHK_OPTION, IDC_RAD_TWO, IDC_RAD_ONE, IDC_RAD_ONE}));
}

TEST_F(SkinWindows, ComboEditSliderAndProgressAnswerTheirMessages)
{
	TestWnd page2(IDW_FIX_PAGE2);
	ASSERT_TRUE(page2.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	CWnd *list = page2.GetDlgItem(IDC_CMB_LIST);
	EXPECT_EQ(list->SendMessage(CB_ADDSTRING, 0, LPARAM(L"Alpha")), 0);
	EXPECT_EQ(list->SendMessage(CB_ADDSTRING, 0, LPARAM(L"Beta")), 1);
	EXPECT_EQ(list->SendMessage(CB_ADDSTRING, 0, LPARAM(L"Gamma")), 2);
	EXPECT_EQ(list->SendMessage(CB_GETCOUNT), 3);
	// With -1 the search runs from the first item and matches a prefix regardless of case: "be"
	// finds "Beta" at 1.
	EXPECT_EQ(list->SendMessage(CB_FINDSTRING, WPARAM(-1), LPARAM(L"be")), 1);
	// The search starts after item 1: Gamma at 2 fails, it wraps, and Alpha at 0 matches.
	EXPECT_EQ(list->SendMessage(CB_FINDSTRING, 1, LPARAM(L"Alp")), 0); // wraps past the end
	EXPECT_EQ(list->SendMessage(CB_FINDSTRING, WPARAM(-1), LPARAM(L"Delta")), CB_ERR);
	EXPECT_EQ(list->SendMessage(CB_SETCURSEL, 2), 2);
	EXPECT_EQ(list->SendMessage(CB_GETCURSEL), 2);
	// Four characters without the terminator; the buffer of 8 holds them and the null.
	EXPECT_EQ(list->SendMessage(CB_GETLBTEXTLEN, 1), 4);
	wchar_t text[8] = {};
	EXPECT_EQ(list->SendMessage(CB_GETLBTEXT, 1, LPARAM(text)), 4);
	EXPECT_STREQ(text, L"Beta");

	CWnd *notes = page2.GetDlgItem(IDC_EDT_NOTES);
	notes->SetWindowText(L"one\ntwo\nthree\nfour");
	EXPECT_EQ(notes->SendMessage(EM_GETLINECOUNT), 4);
	// Scrolling four lines down returns nonzero.
	EXPECT_TRUE(notes->SendMessage(EM_LINESCROLL, 0, 4));

	TestWnd page1(IDW_FIX_PAGE1);
	ASSERT_TRUE(page1.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	auto *slider = dynamic_cast<CSliderCtrlEx *>(page1.GetDlgItem(IDC_SLDEX_VOLUME));
	ASSERT_NE(slider, nullptr);
	slider->SetRange(0, 255);
	slider->SetPos(100);
	EXPECT_EQ(slider->SendMessage(TBM_GETPOS), 100);
	EXPECT_EQ(slider->GetRangeMax(), 255);
	EXPECT_TRUE(page1.scrolls.empty()); // the program's own SetPos tells nobody
	slider->SendMessage(TBM_SETPOS, TRUE, 7);
	EXPECT_EQ(slider->GetPos(), 7);
	// The user clicks at the far right: the parent hears the new position.
	QWidget *face = orvane::win::WidgetOf(slider);
	// The rightmost pixel of the track maps to the range's top, 255.
	const QPoint at(face->width() - 1, face->height() / 2);
	QMouseEvent press(QEvent::MouseButtonPress, at, face->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
	                  Qt::NoModifier);
	QApplication::sendEvent(face, &press);
	QMouseEvent release(QEvent::MouseButtonRelease, at, face->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
	                    Qt::NoModifier);
	QApplication::sendEvent(face, &release);
	EXPECT_EQ(slider->GetPos(), 255);
	ASSERT_FALSE(page1.scrolls.empty());
	EXPECT_EQ(page1.scrolls.front(), std::make_pair(TB_THUMBTRACK, 255));
	EXPECT_EQ(page1.scrolls.back(), std::make_pair(TB_ENDTRACK, 255));

	auto *progress = dynamic_cast<CSkinProgressCtrl *>(page1.GetDlgItem(IDC_PRG_LEVEL));
	ASSERT_NE(progress, nullptr);
	progress->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 10));
	// PBM_SETPOS answers with the position before it, 0.
	EXPECT_EQ(progress->SendMessage(PBM_SETPOS, 4), 0);
	EXPECT_EQ(progress->SendMessage(PBM_GETPOS), 4);
}

// A window that records every command its controls send, with the notification code.
class CommandLog : public TestWnd {
public:
	using TestWnd::TestWnd;
	std::vector<std::pair<UINT, WORD>> seen; // control id, code

protected:
	// Only notifications carry the sending control in lParam; menu and accelerator commands have 0
	// and are not logged. The base class still handles every command.
	BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
	{
		if (lParam)
			seen.emplace_back(LOWORD(wParam), HIWORD(wParam));
		return TestWnd::OnCommand(wParam, lParam);
	}
};

TEST_F(SkinWindows, ControlsTellTheirParentWhatTheUserDoesAsWin32ControlsDo)
{
	CommandLog page2(IDW_FIX_PAGE2);
	ASSERT_TRUE(page2.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	CWnd *list = page2.GetDlgItem(IDC_CMB_LIST);
	for (const wchar_t *item : {L"Alpha", L"Beta", L"Gamma"})
		list->SendMessage(CB_ADDSTRING, 0, LPARAM(item));
	// The program's own selection tells nobody.
	list->SendMessage(CB_SETCURSEL, 0);
	// CB_SETCURSEL sends no CBN_SELCHANGE.
	EXPECT_TRUE(page2.seen.empty());
	// The user's: a key moves the selection of the closed list.
	auto *combo = qobject_cast<QComboBox *>(orvane::win::WidgetOf(list));
	ASSERT_NE(combo, nullptr);
	// One Down key moves the closed list from item 0 to item 1 and sends exactly one
	// CBN_SELCHANGE.
	QTest::keyClick(combo, Qt::Key_Down);
	EXPECT_EQ(list->SendMessage(CB_GETCURSEL), 1);
	EXPECT_EQ(page2.seen, (std::vector<std::pair<UINT, WORD>>{{IDC_CMB_LIST, CBN_SELCHANGE}}));
	// Opening the list tells the parent first.
	page2.seen.clear();
	// Opening and closing may send more than one notification; only the first is checked.
	combo->showPopup();
	combo->hidePopup();
	ASSERT_FALSE(page2.seen.empty());
	EXPECT_EQ(page2.seen.front(), std::make_pair(UINT(IDC_CMB_LIST), CBN_DROPDOWN));

	// An edit box: every change of its text, the program's and the user's.
	page2.seen.clear();
	CWnd *notes = page2.GetDlgItem(IDC_EDT_NOTES);
	// Unlike the combo's selection, text set by the program sends EN_CHANGE too.
	notes->SetWindowText(L"hello");
	ASSERT_FALSE(page2.seen.empty());
	EXPECT_EQ(page2.seen.back(), std::make_pair(UINT(IDC_EDT_NOTES), EN_CHANGE));

	CommandLog main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	auto *name = orvane::win::WidgetOf(main.GetDlgItem(IDC_EDT_NAME));
	ASSERT_NE(name, nullptr);
	// Keys go to the QLineEdit inside the edit's widget when there is one, otherwise to the widget
	// itself.
	QWidget *typed = name->findChild<QLineEdit *>() ? name->findChild<QLineEdit *>() : name;
	QTest::keyClicks(typed, "ab");
	int changes = 0;
	for (const auto &[id, code] : main.seen)
		changes += id == IDC_EDT_NAME && code == EN_CHANGE;
	// Two typed characters, two EN_CHANGE notifications.
	EXPECT_EQ(changes, 2);
	EXPECT_EQ(main.GetDlgItem(IDC_EDT_NAME)->GetWindowTextString(), CString(L"ab"));
}

// A damaged skin: an unknown control type, an id "Resource.h" does not hold, a missing and a broken image.
// Everything else is built; what is skipped is logged; nothing crashes.
TEST_F(SkinWindows, DamagedSkinBuildsWhatItCan)
{
	// The fixture skin loaded by SetUp is released so the damaged one is loaded on its own;
	// TearDown releases this one.
	LibUIDK::ReleaseSkin();
	const std::string folder = home.path("Damaged");
	const std::string layout = WriteUikitFixture(folder, [](std::string text) {
		// A text that is not found fails the test and returns from this lambda only, leaving the
		// layout as it was.
		auto swap = [&text](const std::string &from, const std::string &to) {
			const size_t at = text.find(from);
			ASSERT_NE(at, std::string::npos) << from;
			text.replace(at, from.size(), to);
		};
		// The EDIT element that holds IDC_EDT_NAME becomes an unknown SPINNER.
		swap("<EDIT>\n\t\t\t\t\t<ID Value=\"IDC_EDT_NAME\"/>", "<SPINNER>\n\t\t\t\t\t<ID Value=\"IDC_EDT_NAME\"/>");
		const size_t open = text.find("<SPINNER>");
		// The closing tag found after the new opening one is renamed; 7 is the length of
		// "</EDIT>".
		text.replace(text.find("</EDIT>", open), 7, "</SPINNER>");
		swap("<ID Value=\"IDC_CHK_OPTION\"/>", "<ID Value=\"IDC_CHK_NOWHERE\"/>");
		swap("btn_push.bmp", "not_there.bmp");
		return text;
	});
	// The dialog's background cut short: it cannot be read.
	const std::string dialogImage = folder + "/fix_dialog.bmp";
	// Only the first 60 bytes of the image are kept, so it can no longer be read.
	WriteTestFile(dialogImage, ReadTestFile(dialogImage).substr(0, 60));
	ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
	// Each skipped item is named in the load problems.
	const CString problems = LibUIDK::GetLoadProblems();
	EXPECT_NE(problems.Find(L"SPINNER"), -1);
	EXPECT_NE(problems.Find(L"IDC_CHK_NOWHERE"), -1);
	EXPECT_NE(problems.Find(L"not_there.bmp"), -1);

	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	// Neither the SPINNER control nor the control with the unknown id is built.
	EXPECT_EQ(main.GetDlgItem(IDC_EDT_NAME), nullptr);
	EXPECT_EQ(main.GetDlgItem(IDC_CHK_OPTION), nullptr);
	ASSERT_NE(main.GetDlgItem(IDC_BTN_OK), nullptr);
	EXPECT_NE(main.GetDlgItem(IDC_RAD_ONE), nullptr);
	// The button without its image draws no face: the window's body shows through, the caption stays.
	const QImage image = orvane::win::RenderWindow(main.GetSafeHwnd());
	ASSERT_FALSE(image.isNull());
	const QColor body((uikit_fixture::MainBodyRgb >> 16) & 0xFF, (uikit_fixture::MainBodyRgb >> 8) & 0xFF,
	                  uikit_fixture::MainBodyRgb & 0xFF);
	// 162,128 lies inside the OK button at 160,126..230,150, yet shows the window body's colour.
	EXPECT_EQ(image.pixelColor(162, 128), body);

	TestWnd dialog(IDW_FIX_DIALOG);
	ASSERT_TRUE(dialog.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	// An unreadable background still leaves the dialog's controls built and drawable.
	EXPECT_NE(dialog.GetDlgItem(IDC_BTN_CANCEL), nullptr);
	EXPECT_FALSE(orvane::win::RenderWindow(dialog.GetSafeHwnd()).isNull());
}

TEST_F(SkinWindows, ButtonTakesBitmapsInPlaceOfItsImages)
{
	TestWnd main(IDW_FIX_MAIN);
	ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
	auto *button = dynamic_cast<CSkinButton *>(main.GetDlgItem(IDC_BTN_OK));
	ASSERT_NE(button, nullptr);
	// An avatar picture: red on the left half, blue on the right.
	auto picture = [this](const char *name, QColor left, QColor right) {
		QImage image(50, 50, QImage::Format_RGB32);
		image.fill(left);
		for (int y = 0; y < 50; ++y)
			for (int x = 25; x < 50; ++x)
				image.setPixelColor(x, y, right);
		const std::string path = home.path(std::string("Skins/Orvane/avatars/") + name);
		QDir().mkpath(QString::fromStdString(home.path("Skins/Orvane/avatars")));
		EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
		return LibUIDK::LoadBitmapFile(CString(path.c_str()));
	};
	auto face = [button] { return orvane::win::RenderWindow(button->GetSafeHwnd()); };
	const QColor layoutNormal((uikit_fixture::StateRgb[0] >> 16) & 0xFF, (uikit_fixture::StateRgb[0] >> 8) & 0xFF,
	                          uikit_fixture::StateRgb[0] & 0xFF);
	// Before any bitmap is set, the face shows the layout's normal-state colour.
	EXPECT_EQ(face().pixelColor(5, 12), layoutNormal);

	const HBITMAP avatar = picture("face.bmp", Qt::red, Qt::blue);
	ASSERT_NE(avatar, nullptr);
	button->SetBkBitmaps(avatar, avatar, avatar, avatar, 1, 1);
	DeleteObject(avatar); // the button keeps its own copy
	QImage shown = face();
	EXPECT_EQ(shown.pixelColor(5, 12), QColor(Qt::red)); // stretched over the whole 70 x 24 button
	// x 64 of the 70-pixel button lies in the stretched right half.
	EXPECT_EQ(shown.pixelColor(64, 12), QColor(Qt::blue));
	button->EnableWindow(FALSE);
	// Disabled, the button shows the same avatar, since all four states were given it.
	EXPECT_EQ(face().pixelColor(64, 12), QColor(Qt::blue));

	// Per state, a missing one taking the normal image.
	const HBITMAP green = picture("green.bmp", Qt::green, Qt::green);
	const HBITMAP grey = picture("grey.bmp", Qt::gray, Qt::gray);
	// Normal green and disabled grey; the two null states fall back to the normal image.
	button->SetBkBitmaps(green, nullptr, nullptr, grey, 1, 1);
	// Still disabled from before, so the grey image shows.
	EXPECT_EQ(face().pixelColor(5, 12), QColor(Qt::gray));
	button->EnableWindow(TRUE);
	EXPECT_EQ(face().pixelColor(5, 12), QColor(Qt::green));
	DeleteObject(green);
	DeleteObject(grey);
	// No bitmap at all: the layout's images again.
	button->SetBkBitmaps(nullptr, nullptr, nullptr, nullptr, 1, 1);
	// Null for every state brings back the layout's images.
	EXPECT_EQ(face().pixelColor(5, 12), layoutNormal);
}

// Every fixture window rendered to PNG in the build folder, plus a strip of each button state.
TEST_F(SkinWindows, Snapshots)
{
	// The build folder's path comes from the ORVANE_BINARY_DIR macro joined to a literal.
	const QString folder = QStringLiteral(ORVANE_BINARY_DIR "/snapshots/uikit");
	QDir().mkpath(folder);
	const std::pair<UINT, const char *> windows[] = {{IDW_FIX_MAIN, "fix_main"},       {IDW_FIX_DIALOG, "fix_dialog"},
	                                                 {IDW_FIX_SETTING, "fix_setting"}, {IDW_FIX_PAGE1, "fix_page1"},
	                                                 {IDW_FIX_PAGE2, "fix_page2"},     {IDW_FIX_PANE, "fix_pane"}};
	// Each window is made top level, filled with sample content so its controls show something,
	// then rendered and saved as name.png.
	for (const auto &[id, name] : windows) {
		TestWnd window(id);
		ASSERT_TRUE(window.CreateTopLevel(128, WS_POPUP | WS_VISIBLE)) << name;
		if (id == IDW_FIX_MAIN) {
			window.GetDlgItem(IDC_CHK_OPTION)->SendMessage(BM_CLICK);
			window.GetDlgItem(IDC_RAD_TWO)->SendMessage(BM_CLICK);
			window.GetDlgItem(IDC_EDT_NAME)->SetWindowText(L"Alice");
			window.GetDlgItem(IDC_CMB_CHOICE)->SendMessage(CB_ADDSTRING, 0, LPARAM(L"sip:alice@example"));
			window.GetDlgItem(IDC_CMB_CHOICE)->SendMessage(CB_SETCURSEL, 0);
		}
		if (id == IDW_FIX_PAGE1) {
			auto *slider = static_cast<CSliderCtrlEx *>(window.GetDlgItem(IDC_SLDEX_VOLUME));
			slider->SetRange(0, 255);
			slider->SetPos(160);
			window.GetDlgItem(IDC_PRG_LEVEL)->SendMessage(PBM_SETPOS, 60);
		}
		if (id == IDW_FIX_PANE)
			window.MoveWindow(0, 0, 200, 90);
		if (id == IDW_FIX_DIALOG)
			window.GetDlgItem(IDC_EDT_PASSWORD)->SetWindowText(L"secret");
		if (id == IDW_FIX_SETTING) {
			auto *tree = static_cast<CSkinTreeCtrl *>(window.GetDlgItem(IDC_TREECTRL_PAGES));
			tree->InsertItem(L"General");
			const HTREEITEM devices = tree->InsertItem(L"Devices");
			const HTREEITEM codecs = tree->InsertItem(L"Codecs");
			tree->InsertItem(L"Audio", codecs);
			tree->InsertItem(L"Video", codecs);
			tree->InsertItem(L"Network");
			// Expanded so Codecs' two children appear in the picture.
			tree->Expand(codecs, TVE_EXPAND);
			// Focus is given before the selection is set.
			tree->SetFocus();
			tree->SelectItem(devices);
		}
		if (id == IDW_FIX_PAGE2) {
			window.GetDlgItem(IDC_EDT_NOTES)->SetWindowText(L"Read-only notes\r\nover two lines");
			CWnd *list = window.GetDlgItem(IDC_CMB_LIST);
			list->SendMessage(CB_ADDSTRING, 0, LPARAM(L"G.711 PCMU"));
			list->SendMessage(CB_ADDSTRING, 0, LPARAM(L"Opus"));
			list->SendMessage(CB_SETCURSEL, 1);
			auto *tree = static_cast<CSkinTreeCtrl *>(window.GetDlgItem(IDC_TREECTRL_LIST));
			tree->InsertItem(L"PCMU");
			tree->InsertItem(L"Opus");
		}
		// A null image fails this window only.
		const QImage image = orvane::win::RenderWindow(window.GetSafeHwnd());
		ASSERT_FALSE(image.isNull()) << name;
		EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"))) << name;
	}
}

} // namespace
