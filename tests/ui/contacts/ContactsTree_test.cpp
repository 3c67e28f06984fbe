// The items of the contacts tree: placement by status, status changes, lookups, deletion with the chat windows
// closed before records go, emptying at sign-out, and the window's name lookup for the history.
#include "ContactsFixture.h"

#include "contacts/ContactItemData.h"
#include "support/IconPixels.h"

namespace {

// Every test starts from two empty groups, "Friends list" then "Work", which is why each dump
// below opens with those two labels in that order.
class ContactsTreeTest : public ContactsTest {
protected:
	void SetUp() override
	{
		ContactsTest::SetUp();
		Tree().AppendGroupItem(L"Friends list");
		Tree().AppendGroupItem(L"Work");
	}
	// Builds the URI from the name and passes an empty avatar path, so Insert("a", "Work", "")
	// makes an item for "sip:a@x" with no icon file.
	void Insert(const std::string &name, const std::string &group, const std::string &status)
	{
		Tree().InsertContactItem(name, "sip:" + name + "@x", group, "", status);
	}
};

// Traced through the table: e (Available) and c (Busy) go above the offline rows, with e on top
// though it was inserted after c. Below them, a, b and d keep their insertion order, since their
// statuses "", "OFFLINE" and "offline" all show as Offline.
TEST_F(ContactsTreeTest, OnlineContactsGoFirstAndOfflineOnesLast)
{
	const struct {
		const char *name;
		const char *status;
		const char *shown;
	} cases[] = {
	    {"a", "", "Offline"},        {"b", "OFFLINE", "Offline"},     {"c", "Busy", "Busy"},
	    {"d", "offline", "Offline"}, {"e", "Available", "Available"},
	};
	for (const auto &c : cases)
		Insert(c.name, "work", c.status); // the group's label matches ignoring case
	EXPECT_EQ(Dump(), (std::vector<std::string>{"Friends list", "Work", "  e | sip:e@x | Available",
	                                            "  c | sip:c@x | Busy", "  a | sip:a@x | Offline",
	                                            "  b | sip:b@x | Offline", "  d | sip:d@x | Offline"}));
	// Each contact row, whatever its status, is 64 pixels high and carries an empty item text.
	for (HTREEITEM child = Tree().GetChildItem(Group("Work")); child; child = Tree().GetNextSiblingItem(child)) {
		EXPECT_EQ(Tree().GetItemHeightEx(child), 64u);
		EXPECT_EQ(U8(Tree().GetItemText(child)), "");
	}
	// No group of that label: nothing.
	EXPECT_EQ(Tree().InsertContactItem("z", "sip:z@x", "Nowhere", "", ""), nullptr);
	// A failed insert leaves no item that a URI lookup could find.
	EXPECT_EQ(Contact("sip:z@x"), nullptr);
}

TEST_F(ContactsTreeTest, EveryInsertAndStatusChangeLeavesEveryGroupExpanded)
{
	Insert("a", "Work", "");
	Insert("b", "Friends list", "");
	Tree().Expand(Group("Work"), TVE_COLLAPSE);
	// Asserting that the collapse took effect gives the later expanded check its meaning.
	ASSERT_EQ(Tree().GetItemState(Group("Work"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
	// Inserting into Friends list re-expands Work too, so every group ends up expanded, not only
	// the one that received the row.
	Insert("c", "Friends list", "Busy");
	EXPECT_NE(Tree().GetItemState(Group("Work"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
	Tree().Expand(Group("Friends list"), TVE_COLLAPSE);
	std::string name;
	// A status change for a contact of Work likewise re-expands the collapsed Friends list.
	Tree().SetContactStatus("sip:a@x", true, "Away", name);
	EXPECT_NE(Tree().GetItemState(Group("Friends list"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
}

TEST_F(ContactsTreeTest, AStatusChangeMovesTheContactWithItsRecord)
{
	Insert("a", "Work", "Busy");
	Insert("b", "Work", "");
	Insert("c", "Work", "");
	// The record pointer is kept to show that the moved item carries this same record.
	ContactItemData *record = Tree().GetContactData(Contact("sip:c@x"));
	std::string name;
	// The URI matches ignoring case; the call returns the previous status and writes the display
	// name into its last argument.
	EXPECT_EQ(Tree().SetContactStatus("SIP:C@x", true, "In call", name), "Offline");
	EXPECT_EQ(name, "c");
	// Above every other contact, also one that came online earlier; the same record on a new item.
	EXPECT_EQ(Dump(), (std::vector<std::string>{"Friends list", "Work", "  c | sip:c@x | In call",
	                                            "  a | sip:a@x | Busy", "  b | sip:b@x | Offline"}));
	EXPECT_EQ(Tree().GetContactData(Contact("sip:c@x")), record);
	EXPECT_EQ(Tree().GetItemHeightEx(Contact("sip:c@x")), 64u);
	// Going offline returns the previous status and sends c to the end, below b, which was already
	// offline.
	EXPECT_EQ(Tree().SetContactStatus("sip:c@x", false, "Offline", name), "In call");
	EXPECT_EQ(Dump().back(), "  c | sip:c@x | Offline");
	// An unknown URI changes nothing.
	const std::vector<std::string> before = Dump();
	name = "kept";
	// A URI that is not in the tree still returns "Offline" as its previous status.
	EXPECT_EQ(Tree().SetContactStatus("sip:none@x", true, "Busy", name), "Offline");
	EXPECT_EQ(Dump(), before);
	EXPECT_TRUE(host.removedChats.empty());
}

TEST_F(ContactsTreeTest, LookupsIgnoreCaseAndFindTheFirstInTreeOrder)
{
	// The same URI appears in two spellings of case; the lookup finds the item in Friends list
	// because that group comes first in the tree.
	Tree().InsertContactItem("first", "sip:Pat@x", "Friends list", "", "");
	Tree().InsertContactItem("second", "sip:pat@x", "Work", "", "");
	EXPECT_EQ(U8(Tree().GetContactData(Contact("SIP:PAT@X"))->strDisplayName), "first");
	EXPECT_TRUE(Tree().FindGroup(L"WORK"));
	// Group labels match whole, ignoring case; a prefix is not enough.
	EXPECT_FALSE(Tree().FindGroup(L"Wor"));
	EXPECT_TRUE(Tree().IsGroupItem(Group("Work")));
	EXPECT_FALSE(Tree().IsGroupItem(Contact("sip:pat@x")));
	EXPECT_FALSE(Tree().IsGroupItem(nullptr));
	std::string name = "unchanged";
	// The window's lookup fills the name only on a hit; on a miss the caller's value stays.
	EXPECT_TRUE(wnd.FindContactName("sip:PAT@x", name));
	EXPECT_EQ(name, "first");
	name = "unchanged";
	EXPECT_FALSE(wnd.FindContactName("sip:nobody@x", name));
	EXPECT_EQ(name, "unchanged");
}

TEST_F(ContactsTreeTest, DeletingItemsClosesTheChatWindowBeforeTheRecordGoes)
{
	Insert("a", "Work", "");
	Insert("b", "Work", "");
	// A group that still holds contacts is refused with -1 and stays in the tree.
	EXPECT_EQ(Tree().DeleteGroupItem(Group("Work"), true), -1);
	EXPECT_NE(Group("Work"), nullptr);
	// Deleting a contact returns 0, and the host is asked to remove that URI's chat.
	EXPECT_EQ(Tree().DeleteContactItem(Contact("sip:a@x"), true), 0);
	EXPECT_EQ(host.removedChats, std::vector<std::string>{"sip:a@x"});
	EXPECT_EQ(Contact("sip:a@x"), nullptr);
	// A group handle or a stale one is no contact item.
	EXPECT_EQ(Tree().DeleteContactItem(Group("Work"), true), -1);
	EXPECT_NE(Group("Work"), nullptr);
	EXPECT_EQ(Tree().DeleteGroupItem(Group("Friends list"), true), 0);
	EXPECT_EQ(Group("Friends list"), nullptr);
}

TEST_F(ContactsTreeTest, SignOutEmptiesContactsThenGroups)
{
	Insert("a", "Work", "Busy");
	Insert("b", "Friends list", "");
	// Contacts go and groups stay; chats close in tree order, b of Friends list before a of Work.
	Tree().DeleteAllContacts();
	EXPECT_EQ(Dump(), (std::vector<std::string>{"Friends list", "Work"}));
	// Each chat window has gone before its record.
	EXPECT_EQ(host.removedChats, (std::vector<std::string>{"sip:b@x", "sip:a@x"}));
	// Only now are the groups empty, so this removes both.
	Tree().DeleteEmptyGroups();
	EXPECT_TRUE(Dump().empty());
}

TEST_F(ContactsTreeTest, AvatarsLoadFromTheirIconFilesAndAMissingOneLeavesNone)
{
	const std::string avatar = WriteAvatar("face05.ico", 0xFF0000);
	Tree().InsertContactItem("with", "sip:with@x", "Work", avatar, "");
	// The missing file still gives an item, only with a null icon.
	Tree().InsertContactItem("without", "sip:without@x", "Work", program + "/nothing.ico", "");
	EXPECT_NE(Tree().GetContactData(Contact("sip:with@x"))->hIcon, nullptr);
	EXPECT_EQ(Tree().GetContactData(Contact("sip:without@x"))->hIcon, nullptr);
}

// A large list shows a handful of avatar files: each is read once and its icon shared, and a row that goes does
// not take the icon from the rows that stay.
TEST_F(ContactsTreeTest, RowsOfOneAvatarFileShareItsIconWhichOutlivesEachRow)
{
	const std::string avatar = WriteAvatar("face03.ico", 0x00FF00);
	for (const char *name : {"a", "b", "c"})
		Tree().InsertContactItem(name, std::string("sip:") + name + "@x", "Work", avatar, "");
	HICON icon = Tree().GetContactData(Contact("sip:a@x"))->hIcon;
	ASSERT_NE(icon, nullptr);
	// All three rows hold the same HICON handle.
	EXPECT_EQ(Tree().GetContactData(Contact("sip:b@x"))->hIcon, icon);
	EXPECT_EQ(Tree().GetContactData(Contact("sip:c@x"))->hIcon, icon);
	// Deleting a and moving b by a status change must leave c's icon usable: its centre still
	// draws the colour written into the file.
	ASSERT_EQ(Tree().DeleteContactItem(Contact("sip:a@x"), true), 0);
	std::string name;
	Tree().SetContactStatus("sip:b@x", true, "Busy", name);
	EXPECT_EQ(DrawnIconCentre(Tree().GetContactData(Contact("sip:c@x"))->hIcon), 0x00FF00u);
}

} // namespace
