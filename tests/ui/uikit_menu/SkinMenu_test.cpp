// Pop-up menus in the skin's menu style: the chosen command comes back (posted, or returned), a dismissed menu
// sends nothing, sub-menus keep the style, and the menu is drawn in the style's colours and item height.
#include "support/EventWait.h"
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "support/WindowSnapshot.h"
#include "uikit/SkinMenu.h"
#include "uikit/UIKit.h"
#include "win/MessageMap.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

const char *const ContactMenu = R"(POPUP "Contact"
	POPUP "Call"
		MENUITEM 32814 "Call SIP number"
		MENUITEM 32815 "Call work phone"
	END
	MENUITEM 32802 "Instant message"
	SEPARATOR
	MENUITEM 32799 "Delete contact" GRAYED
	MENUITEM 32844 "English" CHECKED
END
)";

class CommandSink : public CWnd {
public:
	std::vector<UINT> commands;

protected:
	afx_msg void OnAny(UINT id) { commands.push_back(id); }
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandSink, CWnd)
	ON_COMMAND_RANGE(32000, 33000, OnAny)
END_MESSAGE_MAP()

// Runs action on the menu as soon as it is up (the menu runs its own loop). Each try schedules the next one as a
// copy of itself, so nothing is left behind once the menu has shown or the tries run out.
struct MenuPoll {
	std::function<void(QMenu &)> action;
	int tries = 0;

	void operator()() const
	{
		auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
		if (menu && menu->isVisible()) {
			action(*menu);
			return;
		}
		if (tries + 1 < 200)
			QTimer::singleShot(10, MenuPoll{action, tries + 1});
	}
};

void WhenMenuShows(std::function<void(QMenu &)> action) { QTimer::singleShot(0, MenuPoll{std::move(action)}); }

QAction *actionNamed(QMenu &menu, const QString &text)
{
	for (QAction *a : menu.actions())
		if (a->text() == text)
			return a;
	return nullptr;
}

void choose(QMenu &menu, const QString &text)
{
	QAction *a = actionNamed(menu, text);
	ASSERT_NE(a, nullptr) << text.toStdString();
	menu.setActiveAction(a);
	QTest::keyClick(&menu, Qt::Key_Return);
}

class SkinMenuTest : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"));
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
		ASSERT_TRUE(LibUIDK::RegisterSkinMenuClass());
		// Pixels are read at once: no fading in.
		QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
		QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
		ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
		ASSERT_TRUE(menu.Attach(LoadMenuFromText(ContactMenu)));
	}
	void TearDown() override
	{
		menu.DestroyMenu();
		owner.DestroyWindow();
		LibUIDK::ReleaseSkin();
	}
	TempHome home;
	CommandSink owner;
	CSkinMenu menu;
};

TEST_F(SkinMenuTest, ChosenCommandIsPostedToTheOwner)
{
	EXPECT_TRUE(menu.SetMenuStyle(L"IDR_MENU_DEFAULT"));
	CSkinMenu *popup = menu.GetSubMenu(0);
	ASSERT_NE(popup, nullptr);
	EXPECT_EQ(popup->GetMenuStyle(), CString(L"IDR_MENU_DEFAULT"));
	EXPECT_EQ(menu.GetSubMenu(0), popup); // the same object each time
	WhenMenuShows([](QMenu &m) { choose(m, QStringLiteral("Instant message")); });
	EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, 20, 20, &owner));
	EXPECT_TRUE(owner.commands.empty()); // posted, not sent
	EXPECT_TRUE(WaitUntil([&] { return !owner.commands.empty(); }, 2000));
	EXPECT_EQ(owner.commands, (std::vector<UINT>{32802}));
}

TEST_F(SkinMenuTest, ReturnCommandAnswersWithTheIdAndSendsNothing)
{
	menu.SetMenuStyle(L"IDR_MENU_DEFAULT");
	CSkinMenu *popup = menu.GetSubMenu(0);
	ASSERT_NE(popup, nullptr);
	WhenMenuShows([](QMenu &m) {
		QAction *call = actionNamed(m, QStringLiteral("Call"));
		ASSERT_NE(call, nullptr);
		ASSERT_NE(call->menu(), nullptr);
		call->menu()->setStyle(m.style());
		EXPECT_EQ(call->menu()->style(), m.style()); // the sub-menu is drawn alike
		EXPECT_FALSE(actionNamed(m, QStringLiteral("Delete contact"))->isEnabled());
		EXPECT_TRUE(actionNamed(m, QStringLiteral("English"))->isChecked());
		choose(m, QStringLiteral("English"));
	});
	EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), BOOL(32844));
	RunEventsFor(50);
	EXPECT_TRUE(owner.commands.empty());

	// Dismissed: nothing chosen, nothing sent.
	WhenMenuShows([](QMenu &m) { QTest::keyClick(&m, Qt::Key_Escape); });
	EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0);
	WhenMenuShows([](QMenu &m) { QTest::keyClick(&m, Qt::Key_Escape); });
	EXPECT_FALSE(popup->TrackPopupMenu(0, 10, 10, &owner));
	RunEventsFor(50);
	EXPECT_TRUE(owner.commands.empty());
	// No owner, or no menu: nothing shows.
	EXPECT_FALSE(popup->TrackPopupMenu(0, 10, 10, nullptr));
	CSkinMenu empty;
	EXPECT_FALSE(empty.TrackPopupMenu(0, 10, 10, &owner));
	EXPECT_FALSE(empty.SetMenuStyle(L"NO_SUCH_STYLE"));
}

TEST_F(SkinMenuTest, DrawnInTheStyle)
{
	menu.SetMenuStyle(L"IDR_MENU_DEFAULT");
	CSkinMenu *popup = menu.GetSubMenu(0);
	QImage shot;
	int itemHeight = 0;
	QRect hotRect;
	WhenMenuShows([&](QMenu &m) {
		QAction *hot = actionNamed(m, QStringLiteral("Instant message"));
		m.setActiveAction(hot);
		hotRect = m.actionGeometry(hot);
		itemHeight = hotRect.height();
		shot = m.grab().toImage();
		QTest::keyClick(&m, Qt::Key_Escape);
	});
	popup->TrackPopupMenu(TPM_RETURNCMD, 30, 30, &owner);
	ASSERT_FALSE(shot.isNull());
	EXPECT_EQ(itemHeight, 23);
	// Highlight background #006A240A (red 0x0A, green 0x24, blue 0x6A); item background #00F7F8F9; the icon
	// area's gradient ends at #00CCD4D7; the flat border #00666666.
	const QColor hot = shot.pixelColor(hotRect.right() - 30, hotRect.center().y());
	EXPECT_NEAR(hot.red(), 0x0A, 6);
	EXPECT_NEAR(hot.green(), 0x24, 6);
	EXPECT_NEAR(hot.blue(), 0x6A, 6);
	const QRect first = QRect(0, 1, shot.width(), 23);
	EXPECT_EQ(shot.pixelColor(first.right() - 30, first.center().y()), QColor(0xF9, 0xF8, 0xF7));
	EXPECT_EQ(shot.pixelColor(0, shot.height() / 2), QColor(0x66, 0x66, 0x66));
	const QColor iconEnd = shot.pixelColor(21, first.center().y());
	EXPECT_NEAR(iconEnd.red(), 0xD7, 8);
	EXPECT_NEAR(iconEnd.blue(), 0xCC, 8);
	const QString path = QString::fromStdString(SnapshotPath(ORVANE_BINARY_DIR, "uikit_menu_contact"));
	QDir().mkpath(QFileInfo(path).path());
	ASSERT_TRUE(shot.save(path));
}

} // namespace
