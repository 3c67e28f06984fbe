// The contact list's rows: what each store operation writes and reads, names kept exact through their
// base64url columns, the load into the tree, and the faults the store guards against.
#include "ContactsFixture.h"

#include "contacts/ContactItemData.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"

namespace {

// Decodes a name column back to text for comparison with what was passed in.
std::string Decode(const std::string &text) { return TavUtility().Base64Decode(text); }

// Names that SQL text or the encoding could bend: quotes, a backslash, non-ASCII letters, an emoji.
const char *const kHardNames[] = {
    "O'Brien", "\"Quoted\" ; drop table Contacts; --", "Zoë Ångström", "李小龙", "back\\slash", "🙂 smile"};

TEST_F(ContactsTest, AddNewContactStoresEveryColumnAndShowsTheContact)
{
	for (const char *name : kHardNames) {
		SCOPED_TRACE(name);
		// Each name gets a fresh URI from the current row count (sip:0@x, sip:1@x, ...), so no add
		// meets a stored contact.
		const std::string uri = std::string("sip:") + std::to_string(Rows("select * from Contacts").size()) + "@x";
		// Cleared per name so Subscriptions below sees only this add's call.
		TavrelRecording::ClearCalls();
		// Quotes in the last name, job title and email check that every column is quoted, not only
		// the first name.
		Tree().AddNewContact(name, "Last'", "", "Job \"title\"", uri, "a'b@x", "1", "2", "3", DefaultLabel(), "", false,
		                     true, 42, true);
		const std::vector<std::string> rows =
		    Rows(SqlFormat("select SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, LastName, NickName, "
		                   "JobTitle, GroupName, Icon, blocked, subscribed, acceptedsubscribed, subscribeid from "
		                   "Contacts where SIPUri=%Q",
		                   uri.c_str()));
		ASSERT_EQ(rows.size(), 1u);
		std::vector<std::string> cells;
		// Splits on every '|'. At the last cell find returns npos and substr takes the rest.
		// Encoded names hold no '|', so 15 columns give 15 cells.
		for (size_t from = 0;;) {
			const size_t bar = rows[0].find('|', from);
			cells.push_back(rows[0].substr(from, bar - from));
			if (bar == std::string::npos)
				break;
			from = bar + 1;
		}
		ASSERT_EQ(cells.size(), 15u);
		EXPECT_EQ(cells[0], uri);
		EXPECT_EQ(cells[1], "a'b@x");
		EXPECT_EQ((std::vector<std::string>{cells[2], cells[3], cells[4]}), (std::vector<std::string>{"1", "2", "3"}));
		EXPECT_EQ(Decode(cells[5]), name);
		EXPECT_EQ(Decode(cells[6]), "Last'");
		EXPECT_EQ(cells[7], "");
		EXPECT_EQ(Decode(cells[8]), "Job \"title\"");
		// The default group is stored under its fixed name, not the label shown.
		EXPECT_EQ(Decode(cells[9]), "Friends");
		// With no icon given, the row holds IconPathOf("") instead of empty text.
		EXPECT_EQ(Decode(cells[10]), CContactsTree::IconPathOf(""));
		// These are blocked, subscribed, acceptedsubscribed and subscribeid, in that order.
		EXPECT_EQ((std::vector<std::string>{cells[11], cells[12], cells[13], cells[14]}),
		          (std::vector<std::string>{"0", "1", "1", "42"}));
		// Shown offline, last in its group, under the display name of first and last name; subscribed at once.
		const ContactItemData *data = Tree().GetContactData(Contact(uri));
		ASSERT_NE(data, nullptr);
		EXPECT_EQ(U8(data->strDisplayName), std::string(name) + " Last'");
		EXPECT_EQ(U8(data->strStatus), "Offline");
		EXPECT_EQ(Tree().GetNextSiblingItem(Contact(uri)), nullptr);
		EXPECT_EQ(Subscriptions(), std::vector<std::string>{uri});
	}
	// One row per name: none of the adds replaced an earlier one.
	EXPECT_EQ(Rows("select * from Contacts").size(), std::size(kHardNames));
}

TEST_F(ContactsTest, StoredNamesComeBackExactAfterALoad)
{
	// Group names with quotes and non-ASCII letters must come back exactly as labels after a load.
	StoreGroup("Work's \"best\"");
	StoreGroup("同事");
	StoreContact({"sip:a@x", "O'Brien", "Work's \"best\""});
	StoreContact({"sip:b@x", "", "同事", "Zoë", "Ångström"});
	StoreContact({"sip:c@x", "🙂 smile", "Friends"});
	StoreContact({"sip:d@x", "", "Friends"});
	Load();
	// Groups appear in the order of their rows, the default one first as SetUp stored it, and
	// contacts appear in the order they were stored.
	EXPECT_EQ(Dump(),
	          (std::vector<std::string>{DefaultLabel(), "  🙂 smile | sip:c@x | Offline",
	                                    // A contact without any name shows a single blank.
	                                    "    | sip:d@x | Offline", "Work's \"best\"", "  O'Brien | sip:a@x | Offline",
	                                    "同事", "  Zoë Ångström | sip:b@x | Offline"}));
}

TEST_F(ContactsTest, LoadShowsContactsOnlyUnderGroupsWithRowsAndSubscribesTheMarkedOnes)
{
	StoreGroup("friends"); // lower case: a group of its own, not the default group
	StoreContact({"sip:default@x", "Dee", "Friends"});
	StoreContact({"sip:lower@x", "Lou", "friends"});
	// The group Gone has no row, so this contact is not shown, yet it is still subscribed below.
	StoreContact({"sip:nogroup@x", "Nog", "Gone", "", "", 1});
	// A subscribed value of 0 means the contact is shown but not subscribed.
	StoreContact({"sip:quiet@x", "Quinn", "Friends", "", "", 0});
	// Any non-zero value, here 5, counts as marked.
	StoreContact({"sip:marked@x", "Mark", "Friends", "", "", 5});
	Load();
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Dee | sip:default@x | Offline",
	                                            "  Quinn | sip:quiet@x | Offline", "  Mark | sip:marked@x | Offline",
	                                            "friends", "  Lou | sip:lower@x | Offline"}));
	// Every row marked non-zero is subscribed, shown or not; every watch of the last sign-in is forgotten.
	EXPECT_EQ(Subscriptions(),
	          (std::vector<std::string>{"sip:default@x", "sip:lower@x", "sip:nogroup@x", "sip:marked@x"}));
	// StoreContact wrote subscribeid 7 on every row; the load resets each one to 0.
	EXPECT_EQ(Rows("select distinct subscribeid from Contacts"), std::vector<std::string>{"0"});
	// Rows of hidden contacts are kept: all five remain.
	EXPECT_EQ(Rows("select count(*) from Contacts"), std::vector<std::string>{"5"});
}

TEST_F(ContactsTest, QueriesAnswerFromTheFirstRowAndKeepOutputsWithoutOne)
{
	// The work phone's quotes check that query results come back unescaped.
	StoreContact({"sip:a@x", "A", "Friends", "", "", 1, "/p/face02.ico", "555 'work'"});
	ASSERT_TRUE(theDatabase().Exec("update Contacts set HomePhone='h1', MobilePhone='m1', acceptedsubscribed=1, "
	                               "subscribeid=-9 where SIPUri='sip:a@x'"));
	CContactsTree &tree = Tree();
	EXPECT_TRUE(tree.ContactExists("sip:a@x"));
	EXPECT_FALSE(tree.ContactExists("sip:A@x")); // the conditions compare exactly
	EXPECT_EQ(tree.GetContactIcon("sip:a@x"), "/p/face02.ico");
	// An empty URI and an unknown one both give an empty icon.
	EXPECT_EQ(tree.GetContactIcon(""), "");
	EXPECT_EQ(tree.GetContactIcon("sip:none@x"), "");
	EXPECT_EQ(tree.GetWorkPhone("sip:a@x"), "555 'work'");
	EXPECT_EQ(tree.GetHomePhone("sip:a@x"), "h1");
	EXPECT_EQ(tree.GetMobilePhone("sip:a@x"), "m1");
	EXPECT_EQ(tree.GetMobilePhone("sip:none@x"), "");

	// Outputs are preset to values the row does not hold, so each check proves a write.
	int id = 123;
	bool accepted = false, subscribed = false;
	tree.GetSubscriptionState("sip:a@x", id, accepted, subscribed);
	EXPECT_EQ(id, -9);
	EXPECT_TRUE(accepted);
	EXPECT_TRUE(subscribed);
	// For a missing row, the preset outputs are left untouched.
	int keptId = 77;
	bool keptAccepted = true, keptSubscribed = false;
	tree.GetSubscriptionState("sip:none@x", keptId, keptAccepted, keptSubscribed);
	EXPECT_EQ(keptId, 77);
	EXPECT_TRUE(keptAccepted);
	EXPECT_FALSE(keptSubscribed);

	// The largest 32-bit int comes back unchanged.
	tree.SetSubscribeId("sip:a@x", 2147483647);
	EXPECT_EQ(Rows("select subscribeid from Contacts"), std::vector<std::string>{"2147483647"});

	// A failed query counts as a stored contact.
	ASSERT_TRUE(theDatabase().Exec("drop table Contacts"));
	EXPECT_TRUE(tree.ContactExists("sip:none@x"));
}

TEST_F(ContactsTest, AddGroupRowWritesOnlyNewNonEmptyNames)
{
	CContactsTree &tree = Tree();
	// An empty name writes nothing.
	tree.AddGroupRow("");
	// The default label already has its row from SetUp, so no second row is written.
	tree.AddGroupRow(DefaultLabel());
	tree.AddGroupRow("Work");
	// A repeated name writes nothing; new rows get key 0.
	tree.AddGroupRow("Work");
	tree.AddGroupRow("work"); // compared exactly, so a row of its own
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "Work:0", "work:0"}));
	// The row is matched by the item's text, so an item appended just now removes the stored Work
	// row.
	tree.DeleteGroupRow(tree.AppendGroupItem(L"Work"));
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "work:0"}));
}

TEST_F(ContactsTest, AddingAStoredContactChangesOnlyWhatTheFlagAsks)
{
	StoreContact({"sip:a@x", "A", "Friends"});
	StoreContact({"sip:b@x", "B", "Friends"});
	Load();
	TavrelRecording::ClearCalls();
	const std::vector<std::string> before = Rows("select * from Contacts order by SIPUri");
	const std::vector<std::string> tree = Dump();
	// sip:a@x is already stored. With the twelfth argument false, neither the row, the tree nor
	// presence changes, even though the name and group differ.
	Tree().AddNewContact("New", "", "", "", "sip:a@x", "", "", "", "", "Other", "", false, true, 9, true);
	EXPECT_EQ(Rows("select * from Contacts order by SIPUri"), before);
	EXPECT_EQ(Dump(), tree);
	EXPECT_TRUE(Subscriptions().empty());

	// With the twelfth argument true, only acceptedsubscribed and subscribeid take the new values
	// 1 and 9. The nick name and the other row stay as before.
	Tree().AddNewContact("New", "", "", "", "sip:a@x", "", "", "", "", "Other", "", true, true, 9, true);
	EXPECT_EQ(Rows("select SIPUri, acceptedsubscribed, subscribeid, NickName from Contacts order by SIPUri"),
	          (std::vector<std::string>{"sip:a@x|1|9|" + TavUtility().Base64Encode("A", true),
	                                    "sip:b@x|0|0|" + TavUtility().Base64Encode("B", true)}));
	EXPECT_EQ(Dump(), tree);
	EXPECT_TRUE(Subscriptions().empty());
}

TEST_F(ContactsTest, UpdateContactRewritesTheRowAndTheShownNameInPlace)
{
	StoreGroup("Work");
	StoreContact({"sip:a@x", "A", "Friends"});
	StoreContact({"sip:b@x", "B", "Friends"});
	Load();
	std::string ignored;
	// b is put online so the check below shows that its status and place survive the update.
	Tree().SetContactStatus("sip:b@x", true, "Busy", ignored);
	const std::string avatar = WriteAvatar("face03.ico", 0x00FF00);
	// A .bmp of the same name is written beside the .ico. The update is given the .bmp path, yet
	// the row is expected to hold the .ico path.
	WriteAvatar("face03.bmp", 0x00FF00);
	Tree().UpdateContact("Ann", "Lee", "", "CEO", "sip:b@x", "e@x", "h", "w", "m", "Work",
	                     program + "/Skins/Orvane/avatars/face03.bmp");
	EXPECT_EQ(Rows("select Email, HomePhone, WorkPhone, MobilePhone from Contacts where SIPUri='sip:b@x'"),
	          std::vector<std::string>{"e@x|h|w|m"});
	EXPECT_EQ(StoredGroupOf("sip:b@x"), "Work");
	EXPECT_EQ(Tree().GetContactIcon("sip:b@x"), avatar);
	// Same place, group and status; the new name and avatar show at once.
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Ann Lee | sip:b@x | Busy", "  A | sip:a@x | Offline",
	                                            "Work"}));
	// The new avatar is loaded into the item's data, not only stored.
	EXPECT_NE(Tree().GetContactData(Contact("sip:b@x"))->hIcon, nullptr);

	const std::vector<std::string> before = Rows("select * from Contacts order by SIPUri");
	// An unknown URI changes no row.
	Tree().UpdateContact("X", "", "", "", "sip:none@x", "", "", "", "", "Work", "");
	EXPECT_EQ(Rows("select * from Contacts order by SIPUri"), before);
}

// --- Faults the store guards against ---

TEST_F(ContactsTest, AContactAddedUnderAGroupWithoutARowGetsTheRowAndTheGroup)
{
	// At the start, only the default group is in the tree and the Groups table.
	Load();
	// Family has neither a row nor an item yet.
	Tree().AddNewContact("", "", "Kim", "", "sip:kim@x", "", "", "", "", "Family", "", false, false, 0, false);
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "Family:0"}));
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "Family", "  Kim | sip:kim@x | Offline"}));
	// And the next sign-in shows it again.
	Tree().DeleteAllContacts();
	Tree().DeleteEmptyGroups();
	Load();
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "Family", "  Kim | sip:kim@x | Offline"}));

	// An update into a group without a row, too.
	Tree().UpdateContact("", "", "Kim", "", "sip:kim@x", "", "", "", "", "Club", "");
	// Club's row is added after Family's, with key 0.
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", "Family:0", "Club:0"}));
	EXPECT_NE(Group("Club"), nullptr);
}

TEST_F(ContactsTest, TheDefaultGroupRowIsRemadeUnderItsKeyWhenMissing)
{
	// With no group rows at all, adding to the default label must remake its row under key 10.
	ASSERT_TRUE(theDatabase().Exec("delete from Groups"));
	Load();
	Tree().AddNewContact("", "", "Kim", "", "sip:kim@x", "", "", "", "", DefaultLabel(), "", false, false, 0, false);
	EXPECT_EQ(GroupRows(), std::vector<std::string>{DefaultLabel() + ":10"});
	// The contact's row names the group Friends even though the group row was missing.
	EXPECT_EQ(StoredGroupOf("sip:kim@x"), "Friends");
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Kim | sip:kim@x | Offline"}));
}

TEST_F(ContactsTest, ARefusedInsertAddsNoItemAndSubscribesNothing)
{
	Load();
	// The trigger aborts every insert into Contacts, so the write fails.
	ASSERT_TRUE(theDatabase().Exec(
	    "create trigger refuse before insert on Contacts begin select raise(abort, 'refused'); end"));
	TavrelRecording::ClearCalls();
	// No item and no subscription may follow the refused insert, though the last argument is true
	// as in the adds that subscribed.
	Tree().AddNewContact("", "", "Kim", "", "sip:kim@x", "", "", "", "", DefaultLabel(), "", false, false, 0, true);
	EXPECT_EQ(Dump(), std::vector<std::string>{DefaultLabel()});
	EXPECT_TRUE(Subscriptions().empty());
	EXPECT_TRUE(Rows("select * from Contacts").empty());
}

TEST_F(ContactsTest, LoadingIntoAFilledTreeDuplicatesNothing)
{
	StoreGroup("Work");
	StoreContact({"sip:a@x", "A", "Friends"});
	StoreContact({"sip:b@x", "B", "Work"});
	StoreContact({"sip:B@x", "B2", "Work"}); // differs in case only: a row and an item of its own
	// Items made while signed out (a group created, the list loaded once already).
	Load();
	const std::vector<std::string> once = Dump();
	// The five lines are the default group, A, Work, b and B.
	ASSERT_EQ(once.size(), 5u);
	// The second load meets items already present and adds none.
	Load();
	EXPECT_EQ(Dump(), once);
	// Lookups by URI ignore case and find the first in tree order.
	EXPECT_EQ(U8(Tree().GetContactData(Contact("SIP:b@X"))->strDisplayName), "B");
}

TEST_F(ContactsTest, NoSdkCallIsMadeWithoutAnSdkInstance)
{
	StoreContact({"sip:a@x", "A", "Friends"});
	// Without a handle, the window must skip every SDK call, including the subscriptions of Load
	// and AddNewContact.
	host.handle = nullptr;
	TavrelRecording::ClearCalls();
	Load();
	Tree().AddNewContact("", "", "Kim", "", "sip:kim@x", "", "", "", "", DefaultLabel(), "", false, false, 0, true);
	EXPECT_TRUE(TavrelRecording::Calls().empty()) << TavrelRecording::CallTexts().front();
	// The tree still fills: the default group, A and Kim.
	EXPECT_EQ(Dump().size(), 3u);
}

} // namespace
