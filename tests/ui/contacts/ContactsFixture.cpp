#include "ContactsFixture.h"

#include "contacts/ContactItemData.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"
#include "outlook/Outlook.h"
#include "support/SkinnedProgramFolder.h"

#include "uikit/UIKit.h"
#include "win/Files.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Encodes a name for the Contacts and Groups name columns; GroupRows and StoredGroupOf decode it
// back.
std::string Base64Field(const std::string &text) { return TavUtility().Base64Encode(text, true); }

// Flattens a menu depth first into ids. Separators and items with id 0 are skipped, but their
// sub-items are still visited, so a submenu's commands follow at its parent's place in the list.
void Collect(const std::vector<PopupMenuItem> &items, std::vector<UINT> &ids)
{
	for (const PopupMenuItem &item : items) {
		if (!item.separator && item.id)
			ids.push_back(item.id);
		Collect(item.subItems, ids);
	}
}

} // namespace

// Converts window text to UTF-8 so expectations can be written as plain std::string literals.
std::string U8(const CString &text) { return Utf8FromCString(text); }

bool ContactsHostStandIn::DialNumber(const CString &number)
{
	if (number.IsEmpty())
		return false;
	dialled.push_back(U8(number));
	return true;
}

void ContactsTest::SetUpTestSuite()
{
	// Loaded once per suite, before any window is created; the tests compare the texts shown in
	// English.
	ASSERT_TRUE(LoadLanguageStrings(CStringFromUtf8(ORVANE_SOURCE_DIR "/resources/language/SP_ENG.ini")));
}

void ContactsTest::SetUp()
{
	// The program folder lives in the temporary home, so avatars written by WriteAvatar land under
	// program/Skins and vanish with the home.
	program = home.path("program");
	ASSERT_NO_FATAL_FAILURE(UseSkinnedProgramFolder(program));

	TavSQL &db = theDatabase();
	// Each test gets its own Data.db in the temporary home, so rows never carry over between
	// tests.
	ASSERT_TRUE(db.Open(home.path("Data.db")));
	ASSERT_TRUE(db.Exec(DatabaseSchema::CreateStatement(DatabaseSchema::Contacts)));
	ASSERT_TRUE(db.Exec(DatabaseSchema::CreateStatement(DatabaseSchema::Groups)));
	// The default group's row is stored under its shown label and kDefaultGroupKey, which the
	// store tests read back as the label with key 10.
	StoreGroup(DefaultLabel(), CContactsTree::kDefaultGroupKey);

	// Recording is reset before the instance is made, and ClearCalls at the end drops the calls
	// made while the window is created, so each test sees only its own SDK calls.
	TavrelRecording::Reset();
	int error = 0;
	host.handle = Tavrel_initialize(&EventFreeingDispatcher(), 0, 0, "", 5, "test", 0, 0, &error);
	ASSERT_NE(host.handle, nullptr);

	// The frame stands in for the main window: a visible 300 by 500 popup that parents the
	// contacts pane.
	ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 500), nullptr, 0));
	ASSERT_TRUE(wnd.Create(nullptr, L"Contacts Window", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
	                       CRect(0, 0, 289, 489), &frame, CContactsWnd::IDW_CONTACTS));
	// The main window sizes the pane to its task area.
	wnd.MoveWindow(0, 0, 289, 489, TRUE);
	// The tree must exist as a window, or every helper going through Tree() would act on no
	// control.
	ASSERT_NE(Tree().GetSafeHwnd(), nullptr);
	TavrelRecording::ClearCalls();
}

void ContactsTest::TearDown()
{
	// Hooks are cleared first so none left behind by a test that stopped part way outlives it.
	SetPopupMenuHook({});
	SetModalRunHook({});
	SetMessageBoxHandlerForTesting({});
	// Windows go before the SDK instance and the database they use, the reverse of SetUp.
	wnd.DestroyWindow();
	frame.DestroyWindow();
	// Guarded because SetUp may stop before the handle is set, and a test may clear it.
	if (host.handle)
		Tavrel_unInitialize(host.handle);
	theDatabase().Close();
	LeaveSkinnedProgramFolder();
}

std::string ContactsTest::DefaultLabel() { return U8(CContactsTree::DefaultGroupLabel()); }

void ContactsTest::StoreGroup(const std::string &name, int key)
{
	// GroupName is encoded and GroupKey written as given; the header defaults the key to 0.
	ASSERT_TRUE(theDatabase().Exec(
	    SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, %d)", Base64Field(name).c_str(), key)));
}

void ContactsTest::StoreContact(const ContactRow &row)
{
	// Only uri, work phone, names, group, icon and subscribed come from the row. The other phones
	// and the job title are empty, blocked and acceptedsubscribed are 0, and subscribeid is 7,
	// which a Load is expected to reset to 0. The URI and work phone are stored as plain text and
	// the rest is encoded.
	ASSERT_TRUE(theDatabase().Exec(SqlFormat(
	    "insert into Contacts (SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, LastName, NickName, "
	    "JobTitle, GroupName, Icon, blocked, subscribed, acceptedsubscribed, subscribeid) values (%Q, '', '', %Q, "
	    "'', %Q, %Q, %Q, '', %Q, %Q, 0, %d, 0, 7)",
	    row.uri.c_str(), row.workPhone.c_str(), Base64Field(row.first).c_str(), Base64Field(row.last).c_str(),
	    Base64Field(row.nick).c_str(), Base64Field(row.group).c_str(), Base64Field(row.icon).c_str(), row.subscribed)));
}

void ContactsTest::Load()
{
	// Groups are loaded before contacts, in the order the header gives for the main window.
	wnd.LoadGroups();
	wnd.LoadContacts();
}

std::vector<std::string> ContactsTest::Dump()
{
	std::vector<std::string> lines;
	CContactsTree &tree = Tree();
	// Walks two levels only: top-level items are groups and their direct children are contacts. A
	// child without contact data prints as (no record) instead of failing.
	for (HTREEITEM group = tree.GetRootItem(); group; group = tree.GetNextSiblingItem(group)) {
		lines.push_back(U8(tree.GetItemText(group)));
		for (HTREEITEM child = tree.GetChildItem(group); child; child = tree.GetNextSiblingItem(child)) {
			const ContactItemData *data = tree.GetContactData(child);
			lines.push_back(data ? "  " + U8(data->strDisplayName) + " | " + U8(data->strSipUri) + " | " +
			                           U8(data->strStatus)
			                     : "  (no record)");
		}
	}
	return lines;
}

std::vector<std::string> ContactsTest::Rows(const std::string &sql)
{
	std::vector<std::string> rows;
	char **table = nullptr;
	int count = 0, columns = 0;
	std::string error;
	EXPECT_TRUE(theDatabase().Query(sql, table, count, columns, error)) << error;
	// Data cells start at index columns, so the first row of the table is skipped. With 2 columns
	// and count 2, rows are read from cells 2-3 and 4-5.
	for (int r = 1; r <= count; ++r) {
		std::string line;
		for (int c = 0; c < columns; ++c) {
			const char *cell = table[r * columns + c];
			// A null cell becomes the text NULL, so it stays distinct from an empty string.
			line += (c ? "|" : "") + std::string(cell ? cell : "NULL");
		}
		rows.push_back(line);
	}
	// Freed once every cell has been copied into rows.
	TavSQL::FreeTable(table);
	return rows;
}

std::vector<std::string> ContactsTest::GroupRows()
{
	std::vector<std::string> names;
	for (const std::string &row : Rows("select GroupName, GroupKey from Groups order by rowid")) {
		// The encoded name holds no '|', so the first bar splits the name from the key: a row
		// "encoded|10" yields "name:10".
		const size_t bar = row.find('|');
		names.push_back(TavUtility().Base64Decode(row.substr(0, bar)) + ":" + row.substr(bar + 1));
	}
	return names;
}

std::string ContactsTest::StoredGroupOf(const std::string &uri)
{
	const std::vector<std::string> rows =
	    Rows(SqlFormat("select GroupName from Contacts where SIPUri=%Q", uri.c_str()));
	// Zero matching rows and several matching rows both give (no row), since a URI should match
	// exactly one.
	return rows.size() == 1 ? TavUtility().Base64Decode(rows[0]) : "(no row)";
}

HTREEITEM ContactsTest::Group(const std::string &label) { return Tree().FindGroupItem(label); }

HTREEITEM ContactsTest::Contact(const std::string &uri) { return Tree().FindContact(uri); }

std::vector<std::string> ContactsTest::Subscriptions()
{
	std::vector<std::string> uris;
	// Each subscribe call must carry the URI and then Hello; the URIs come back in call order.
	for (const TavrelRecording::Call &call : TavrelRecording::CallsOf("Tavrel_presenceSubscribeContact")) {
		EXPECT_EQ(call.args.size(), 2u);
		EXPECT_EQ(call.args.back(), "Hello");
		uris.push_back(call.args.front());
	}
	return uris;
}

CPoint ContactsTest::CentreOf(HTREEITEM item)
{
	CRect r;
	// FALSE asks for the whole row's rectangle, not just the label, so the centre lies on the
	// item.
	EXPECT_TRUE(Tree().GetItemRect(item, &r, FALSE));
	return r.CenterPoint();
}

std::vector<UINT> ContactsTest::RightClick(HTREEITEM item, UINT command)
{
	CContactsTree &tree = Tree();
	// With no item, the click goes at x 20, 5 pixels above the bottom of the client area. That is
	// below every item as long as the list does not fill the tree.
	CPoint at(20, 0);
	if (item) {
		at = CentreOf(item);
	} else {
		CRect client;
		tree.GetClientRect(&client);
		at.y = client.bottom - 5;
	}
	CPoint screen = at;
	tree.ClientToScreen(&screen);
	// The cursor is placed on the click point too, in screen coordinates.
	QCursor::setPos(screen.x, screen.y);
	std::vector<UINT> shown;
	// The hook records every command of each menu shown and answers command; the header says 0
	// chooses none.
	SetPopupMenuHook([&](const PopupMenuShown &menu) {
		Collect(menu.items, shown);
		return command;
	});
	// Client coordinates are packed as WORDs, as mouse messages carry them.
	const LPARAM point = MAKELPARAM(WORD(at.x), WORD(at.y));
	tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, point);
	tree.SendMessage(WM_RBUTTONUP, 0, point);
	// Cleared at once, because the hook captures shown and command by reference and both end with
	// this call.
	SetPopupMenuHook({});
	// Events posted by the chosen command are delivered before returning, so the caller sees their
	// effect.
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
	return shown;
}

std::string ContactsTest::WriteAvatar(const std::string &name, unsigned rgb)
{
	const std::string folder = program + "/Skins/Orvane/avatars";
	std::filesystem::create_directories(folder);
	// QColor::fromRgb ignores the alpha byte, so 0x3C9AE8 fills red 0x3C, green 0x9A and blue
	// 0xE8, which the snapshot test reads back.
	QImage image(32, 32, QImage::Format_ARGB32);
	image.fill(QColor::fromRgb(rgb));
	const std::string path = folder + "/" + name;
	EXPECT_TRUE(image.save(QString::fromStdString(path), "ICO")) << path;
	return path;
}

void ContactsTest::MeasureImport(const char *items, int count, const std::function<void()> &import)
{
	// VmRSS in /proc/self/status is in kB. atol skips the blanks after the label and /1024 gives
	// MB: "VmRSS:  204800 kB" yields 200.
	const auto rss = [] {
		const std::string status = ReadTestFile("/proc/self/status");
		return std::atol(status.c_str() + status.find("VmRSS:") + 6) / 1024;
	};
	const long before = rss();
	// steady_clock is used so changes to the wall clock cannot skew the time.
	const auto start = std::chrono::steady_clock::now();
	import();
	const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	std::printf("imported %d %s in %.2f s, resident %ld -> %ld MB\n", count, items, took, before, rss());
	// Flushed so the line shows even if a later step of the run aborts.
	std::fflush(stdout);
}

void AddressBookTest::SetUp()
{
	// Base SetUp runs first, so the home exists before the folder is made in it.
	ContactsTest::SetUp();
	folder = home.path("address-book");
	std::filesystem::create_directories(folder);
	TavOutlook_setContactsFolder(folder.c_str());
	// Reset to a fresh UserInfo before the proxy is set, so no account from an earlier test
	// remains.
	theUser() = UserInfo();
	theUser().ProxyServer = "pbx.example";
	theUser().ProxyPort = 5099;
}

void AddressBookTest::TearDown()
{
	// Undone in the reverse order of SetUp, with the base TearDown last.
	TavOutlook_setContactsFolder(nullptr);
	theUser() = UserInfo();
	ContactsTest::TearDown();
}
