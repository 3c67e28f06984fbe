// The pop-ups of the main window as a real X server shows them (a private Xvfb, 24-bit visual): the main, status
// and tray menus and the program's message box, taken from the screen itself, not from the widgets. Offscreen
// rendering cannot show what the server draws for a pop-up window (a window with no painted background comes up
// black there), so each snapshot is also checked against the skin's colours.
#include "calls/LoginWnd.h"
#include "calls/MainFrame.h"
#include "calls/MessageBox.h"
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/WindowSnapshot.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/UIKit.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// What the X server shows in the widget's window, once the window is exposed and painted.
QImage ScreenShotOf(QWidget &widget)
{
	WaitUntil([&] { return widget.windowHandle() && widget.windowHandle()->isExposed(); }, 3000);
	RunEventsFor(150);
	QScreen *screen = QGuiApplication::primaryScreen();
	const QRect area = widget.frameGeometry();
	return screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage() : QImage();
}

bool Save(const QImage &shot, const std::string &name)
{
	const QString path = QString::fromStdString(SnapshotPath(ORVANE_BINARY_DIR, name));
	QDir().mkpath(QFileInfo(path).path());
	return shot.save(path);
}

// Share of the picture's pixels that are pure black.
double BlackShare(const QImage &image)
{
	if (image.isNull())
		return 1.0;
	long black = 0;
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			black += (image.pixel(x, y) & 0xFFFFFF) == 0;
	return double(black) / double(image.width() * image.height());
}

// Pixels of the picture that have exactly the colour.
double ShareOf(const QImage &image, QRgb colour)
{
	if (image.isNull())
		return 0.0;
	long same = 0;
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			same += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
	return double(same) / double(image.width() * image.height());
}

// Share of the picture's pixels that are light (a classic light pop-up in the dark skin).
double LightShare(const QImage &image)
{
	if (image.isNull())
		return 1.0;
	long light = 0;
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			light += qGray(image.pixel(x, y)) > 200;
	return double(light) / double(image.width() * image.height());
}

// Runs action on the top pop-up menu once it is up (a menu runs its own loop), then closes it.
struct MenuPoll {
	std::function<void(QMenu &)> action;
	int tries = 0;
	void operator()() const
	{
		auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
		if (menu && menu->isVisible()) {
			action(*menu);
			menu->close();
			return;
		}
		if (tries + 1 < 300)
			QTimer::singleShot(10, MenuPoll{action, tries + 1});
	}
};

class X11PopupsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on the test's own X server";
		ASSERT_NO_FATAL_FAILURE(LoadProgramSkin());
		// The effects stay as the program has them: a fading or rolling pop-up is part of what the server shows.
	}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
		TavrelRecording::Reset();
		m_program.FreshOptions();
		theOptions().Language = "SP_ENG";
		theUser() = UserInfo();
		theUser().UserName = "alice";
		m_program.CloseEveryModalRun();
		ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
	}

	void TearDown() override
	{
		m_program.Close();
		TavrelRecording::Reset();
	}

	QImage MenuShot(const std::function<void()> &open)
	{
		QImage shot;
		QTimer::singleShot(0, MenuPoll{[&](QMenu &menu) { shot = ScreenShotOf(menu); }});
		open();
		return shot;
	}

	void ClickButton(UINT id)
	{
		CWnd *button = m_frame->GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
	}

	ProgramState m_program;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
};

// The skin's menu style (IDR_MENU_DEFAULT): the item background of its normal items.
constexpr QRgb kMenuBackground = qRgb(0xF9, 0xF8, 0xF7);

TEST_F(X11PopupsTest, TheThreeMenusAreDrawnInTheSkinsMenuStyle)
{
	struct Case {
		const char *name;
		std::function<void()> open;
	};
	const Case cases[] = {
	    {"main", [this] { ClickButton(CMainFrame::IDC_BTN_DOWNMENU); }},
	    {"status", [this] { ClickButton(CMainFrame::IDC_BTN_STATUSLIST); }},
	    {"tray", [this] { m_frame->SendMessage(CMainFrame::WM_TRAY_NOTIFY, CMainFrame::kTrayIconId, WM_RBUTTONDOWN); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const QImage shot = MenuShot(c.open);
		ASSERT_FALSE(shot.isNull()) << "no menu came up";
		EXPECT_TRUE(Save(shot, std::string("x11_menu_") + c.name));
		EXPECT_LT(BlackShare(shot), 0.1) << "drawn black";
		EXPECT_GT(ShareOf(shot, kMenuBackground), 0.3) << "not the skin's item background";
	}
}

TEST_F(X11PopupsTest, TheAccountDropDownIsDrawnNotBlack)
{
	CLoginWnd login;
	QImage shot;
	SetModalRunHook([&](CWnd &window) {
		QTimer::singleShot(0, [&] {
			auto *combo =
			    qobject_cast<QComboBox *>(orvane::win::WidgetOf(window.GetDlgItem(CLoginWnd::IDC_CMB_USERNAME)));
			if (combo) {
				for (const char *name : {"alice", "bob", "carol"})
					combo->addItem(QString::fromLatin1(name));
				combo->showPopup();
				shot = ScreenShotOf(*combo->view()->window());
				combo->hidePopup();
			}
			window.EndDialog(IDCLOSE);
		});
	});
	login.DoModal(nullptr);
	ASSERT_FALSE(shot.isNull());
	EXPECT_TRUE(Save(shot, "x11_account_dropdown"));
	EXPECT_LT(BlackShare(shot), 0.1) << "drawn black";
}

TEST_F(X11PopupsTest, TheMessageBoxIsShownAsTheSkinDrawsIt)
{
	QImage shot, drawn;
	CMessageBox box;
	box.m_strTitle = L"Orvane Softphone";
	box.SetText(L"Registration failed: 401 - Unauthorized");
	SetModalRunHook([&](CWnd &window) {
		QTimer::singleShot(0, [&] {
			if (QWidget *widget = orvane::win::WidgetOf(&window)) {
				shot = ScreenShotOf(*widget);
				drawn = orvane::win::RenderWindow(window.GetSafeHwnd()).convertToFormat(QImage::Format_RGB32);
			}
			window.EndDialog(IDOK);
		});
	});
	box.DoModal(nullptr);
	ASSERT_FALSE(shot.isNull());
	ASSERT_EQ(shot.size(), drawn.size());
	EXPECT_TRUE(Save(shot, "x11_message_box"));
	EXPECT_LT(BlackShare(shot), 0.1);
	long same = 0;
	for (int y = 0; y < shot.height(); ++y)
		for (int x = 0; x < shot.width(); ++x)
			same += (shot.pixel(x, y) & 0xFFFFFF) == (drawn.pixel(x, y) & 0xFFFFFF);
	EXPECT_GT(double(same) / double(shot.width() * shot.height()), 0.9) << "the server shows another picture";
}

TEST_F(X11PopupsTest, ToolTipsComeUpInTheSkinsColours)
{
	CWnd *close = m_frame->GetDlgItem(int(CMainFrame::IDC_BTN_CLOSE));
	ASSERT_NE(close, nullptr);
	QWidget *button = orvane::win::WidgetOf(close);
	ASSERT_NE(button, nullptr);
	QToolTip::showText(button->mapToGlobal(QPoint(4, 4)), QStringLiteral("Close"), button);
	QWidget *tip = nullptr;
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    for (QWidget *widget : QApplication::topLevelWidgets())
			    if (widget->inherits("QTipLabel") && widget->isVisible())
				    tip = widget;
		    return tip != nullptr;
	    },
	    3000));
	const QImage shot = ScreenShotOf(*tip);
	QToolTip::hideText();
	ASSERT_FALSE(shot.isNull());
	EXPECT_TRUE(Save(shot, "x11_tool_tip"));
	EXPECT_LT(BlackShare(shot), 0.1);
	EXPECT_LT(LightShare(shot), 0.3) << "Qt's light tip in the dark skin";
}

TEST_F(X11PopupsTest, TheSystemMessageBoxComesUpInTheSkinsColours)
{
	QImage shot, skinned;
	QTimer::singleShot(0, [&] {
		WaitUntil([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; }, 3000);
		if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
			shot = ScreenShotOf(*box);
			box->reject();
		}
	});
	AfxMessageBox(L"The account could not be saved.", MB_ICONINFORMATION);
	ASSERT_FALSE(shot.isNull()) << "no message box came up";
	EXPECT_TRUE(Save(shot, "x11_system_message_box"));
	EXPECT_LT(BlackShare(shot), 0.1);
	EXPECT_LT(LightShare(shot), 0.2) << "a light box in the dark skin";

	// Its background is the program's own message window's.
	CMessageBox box;
	box.SetText(L"text");
	SetModalRunHook([&](CWnd &window) {
		QTimer::singleShot(0, [&] {
			if (QWidget *widget = orvane::win::WidgetOf(&window))
				skinned = ScreenShotOf(*widget);
			window.EndDialog(IDOK);
		});
	});
	box.DoModal(nullptr);
	ASSERT_FALSE(skinned.isNull());
	EXPECT_EQ(QColor(shot.pixel(4, shot.height() / 2)).name(), QColor(skinned.pixel(12, skinned.height() / 2)).name());
}

} // namespace
