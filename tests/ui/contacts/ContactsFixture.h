// The contacts window as a child of a window standing in for the main window, on the program's skin and its
// English texts, over a fresh database holding the Contacts and Groups tables (the default group's row as an
// account save leaves it), with a host that records what the window asks of the main window and a recording SDK
// instance.
#pragma once

#include "contacts/ContactsHost.h"
#include "contacts/ContactsWnd.h"

#include "support/TempHome.h"
#include "tavrel/TavrelRecording.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

std::string U8(const CString &text);

class ContactsHostStandIn : public ContactsHost {
public:
	struct EditorRun {
		int mode;
		std::string number;
		bool operator==(const EditorRun &) const = default;
	};
	TAVREL_HANDLE GetSdkHandle() const override { return handle; }
	bool DialNumber(const CString &number) override;
	void RemoveChatWnd(const CString &uri) override { removedChats.push_back(U8(uri)); }
	void OpenChatWnd(ContactItemData *contact) override { openedChats.push_back(contact); }
	void RunContactEditor(int mode, const std::string &sipNumber, CContactsTree *) override
	{
		editorRuns.push_back({mode, sipNumber});
	}
	bool IsPresencePopupsOn() const override { return popupsOn; }
	void ImportEnded() override { ++importsEnded; }

	TAVREL_HANDLE handle = nullptr;
	std::vector<std::string> dialled;
	std::vector<std::string> removedChats;
	std::vector<ContactItemData *> openedChats;
	std::vector<EditorRun> editorRuns;
	bool popupsOn = false;
	int importsEnded = 0;
};

// A Contacts row as the tests lay it out; texts in UTF-8 (the test program's ANSI code page), names encoded.
struct ContactRow {
	std::string uri;
	std::string nick;
	std::string group;
	std::string first = "";
	std::string last = "";
	int subscribed = 1;
	std::string icon = "";
	std::string workPhone = "";
};

class ContactsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	CContactsTree &Tree() { return wnd.GetTree(); }
	// The default group's label in English.
	static std::string DefaultLabel();
	void StoreGroup(const std::string &name, int key = 0);
	void StoreContact(const ContactRow &row);
	// The window's two loads, as the main window runs them after a registration.
	void Load();
	// The tree, one line per item: a group's label, or "  name | uri | status" for a contact.
	std::vector<std::string> Dump();
	// One text per row of the query, its cells joined by "|" (NULL as "NULL").
	std::vector<std::string> Rows(const std::string &sql);
	// Group names of the Groups table, decoded, with their keys ("My Contacts:10").
	std::vector<std::string> GroupRows();
	// The decoded GroupName of a contact's row.
	std::string StoredGroupOf(const std::string &uri);
	HTREEITEM Group(const std::string &label);
	HTREEITEM Contact(const std::string &uri);
	// Presence subscriptions the SDK was asked for, as their URIs.
	std::vector<std::string> Subscriptions();
	// The menu a right click at the item (null: below every item) shows; the hook chooses command (0: none).
	std::vector<UINT> RightClick(HTREEITEM item, UINT command = 0);
	CPoint CentreOf(HTREEITEM item);
	// Writes an avatar icon (.ico) of one colour into the skin's avatars folder; its full path.
	std::string WriteAvatar(const std::string &name, unsigned rgb);
	// By-hand measures: runs the import of count items and prints its time and the resident size around it.
	static void MeasureImport(const char *items, int count, const std::function<void()> &import);

	TempHome home;
	std::string program;
	ContactsHostStandIn host;
	CWnd frame;
	CContactsWnd wnd{&host};
};

// The address book's folder in the home, the reader pointed at it, and an account on pbx.example:5099 to
// complete the addresses against.
class AddressBookTest : public ContactsTest {
protected:
	void SetUp() override;
	void TearDown() override;

	std::string folder;
};
