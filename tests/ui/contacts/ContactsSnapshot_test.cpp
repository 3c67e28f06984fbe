// The contacts tab as the user sees it, saved as PNG for review: two groups, contacts online and offline with
// and without avatars, a selected row, and the contact menu the right click opens, skinned.
#include "ContactsFixture.h"

#include "support/WindowSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs action on the pop-up menu as soon as it is up; each try schedules the next, bounded in count.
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

QColor ColourOf(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

class ContactsSnapshotTest : public ContactsTest {
protected:
	void SetUp() override
	{
		ContactsTest::SetUp();
		WriteAvatar("face01.ico", 0x3C9AE8);
		WriteAvatar("face04.ico", 0xE8803C);
		const std::string avatars = program + "/Skins/Orvane/avatars/";
		StoreGroup("Colleagues");
		StoreContact({"sip:olga@127.0.0.1", "Olga Berg", "Friends", "", "", 1, avatars + "face01.ico"});
		StoreContact({"sip:li@127.0.0.1", "", "Friends", "Li", "Wei", 1, avatars + "face04.ico"});
		StoreContact({"sip:sam@127.0.0.1", "Sam", "Friends"});
		StoreContact({"sip:pat@127.0.0.1", "Pat O'Neil", "Colleagues", "", "", 1, avatars + "face04.ico"});
		StoreContact({"sip:kim@127.0.0.1", "Kim", "Colleagues", "", "", 1, avatars + "face01.ico"});
		Load();
		std::string name;
		Tree().SetContactStatus("sip:li@127.0.0.1", true, "Available", name);
		Tree().SetContactStatus("sip:kim@127.0.0.1", true, "Busy", name);
	}
};

TEST_F(ContactsSnapshotTest, TheTabWithGroupsAndContactsOnlineAndOffline)
{
	ASSERT_TRUE(Tree().SelectItem(Contact("sip:olga@127.0.0.1")));
	const QImage shot = RenderWindowImage(wnd.GetSafeHwnd());
	ASSERT_FALSE(shot.isNull());
	const std::string path = SnapshotPath(ORVANE_BINARY_DIR, "contacts_tab");
	QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
	ASSERT_TRUE(shot.save(QString::fromStdString(path)));

	CRect selected, plain, group;
	ASSERT_TRUE(Tree().GetItemRect(Contact("sip:olga@127.0.0.1"), &selected, FALSE));
	ASSERT_TRUE(Tree().GetItemRect(Contact("sip:sam@127.0.0.1"), &plain, FALSE));
	ASSERT_TRUE(Tree().GetItemRect(Group("Colleagues"), &group, FALSE));
	CRect label;
	ASSERT_TRUE(Tree().GetItemRect(Contact("sip:olga@127.0.0.1"), &label, TRUE));
	// The selected row is tinted, another one white, each bounded by grey lines.
	EXPECT_EQ(shot.pixelColor(selected.right - 30, selected.top + 3), ColourOf(CContactsTree::kSelectionColour));
	EXPECT_EQ(shot.pixelColor(plain.right - 30, plain.top + 3), QColor(Qt::white));
	EXPECT_EQ(shot.pixelColor(plain.right - 30, plain.top), ColourOf(CContactsTree::kLineColour));
	// The avatar 50 pixels square at the label's edge; none for a contact without an avatar file.
	EXPECT_EQ(shot.pixelColor(label.left + 25, selected.top + 30), QColor(0x3C, 0x9A, 0xE8));
	CRect samLabel;
	ASSERT_TRUE(Tree().GetItemRect(Contact("sip:sam@127.0.0.1"), &samLabel, TRUE));
	EXPECT_EQ(shot.pixelColor(samLabel.left + 25, plain.top + 30), QColor(Qt::white));
	// The expanded group's icon is drawn before its name.
	CRect groupLabel;
	ASSERT_TRUE(Tree().GetItemRect(Group("Colleagues"), &groupLabel, TRUE));
	bool iconDrawn = false;
	for (int x = groupLabel.left; x < groupLabel.left + 16; ++x)
		for (int y = group.top + 8; y < group.top + 24; ++y)
			iconDrawn = iconDrawn || shot.pixelColor(x, y) != QColor(Qt::white);
	EXPECT_TRUE(iconDrawn);
	// Online contacts above offline ones.
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Li Wei | sip:li@127.0.0.1 | Available",
	                                            "  Olga Berg | sip:olga@127.0.0.1 | Offline",
	                                            "  Sam | sip:sam@127.0.0.1 | Offline", "Colleagues",
	                                            "  Kim | sip:kim@127.0.0.1 | Busy",
	                                            "  Pat O'Neil | sip:pat@127.0.0.1 | Offline"}));
}

TEST_F(ContactsSnapshotTest, TheContactMenuIsSkinned)
{
	const CPoint at = CentreOf(Contact("sip:pat@127.0.0.1"));
	CPoint screen = at;
	Tree().ClientToScreen(&screen);
	QCursor::setPos(screen.x, screen.y);
	QImage menuShot;
	QTimer::singleShot(0, MenuPoll{[&](QMenu &menu) {
		                   menuShot = menu.grab().toImage();
		                   QTest::keyClick(&menu, Qt::Key_Escape);
	                   }});
	const LPARAM point = MAKELPARAM(WORD(at.x), WORD(at.y));
	Tree().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, point);
	Tree().SendMessage(WM_RBUTTONUP, 0, point);
	ASSERT_FALSE(menuShot.isNull());
	const std::string path = SnapshotPath(ORVANE_BINARY_DIR, "contacts_contact_menu");
	ASSERT_TRUE(menuShot.save(QString::fromStdString(path)));
	// The skin's flat border and item background.
	EXPECT_EQ(menuShot.pixelColor(0, menuShot.height() / 2), QColor(0x66, 0x66, 0x66));
	EXPECT_EQ(menuShot.pixelColor(menuShot.width() - 30, 12), QColor(0xF9, 0xF8, 0xF7));
}

} // namespace
