// The history tab: a row for every ended call of each type, the stored rows loaded once per sign-in, calling a
// row back, adding its number as a contact, and deleting one row or all of them, each with its stored row.
#include "ChatHistoryFixture.h"

#include "history/HistoryHost.h"
#include "history/HistoryStore.h"

#include "uikit/SkinTreeCtrl.h"
#include "uikit/TreeListCtrl.h"
#include "uikit/TreeViewMessages.h"
#include "win/TestSeams.h"

#include <QCoreApplication>
#include <QCursor>

#include <optional>

namespace {

using namespace chat_history_test;

// The three times sort A, B, C as text, which the key order of StoredRows relies on.
constexpr const char *kTimeA = "2026-12-16 09:00:00 AM    00:01:05";
constexpr const char *kTimeB = "2026-12-16 09:10:00 AM    00:00:00";
constexpr const char *kTimeC = "2026-12-16 09:20:00 AM    00:00:42";

TEST(HistoryRules, TheCallTypesPictureFiles)
{
	// Types 3 and 4 map to each other's numbered file, while types 7 and 0 fall back to the file
	// of type 1.
	const std::pair<int, const wchar_t *> cases[] = {{1, L"Calllog1.bmp"}, {2, L"Calllog2.bmp"}, {3, L"Calllog4.bmp"},
	                                                 {4, L"Calllog3.bmp"}, {7, L"Calllog1.bmp"}, {0, L"Calllog1.bmp"}};
	for (const auto &[type, file] : cases)
		EXPECT_STREQ(CHistoryList::PictureFileOf(type), file) << type;
}

TEST(HistoryRules, TheNumberOfACaption)
{
	// The number is the text after the first " | " only: "A | B | 1001" keeps "B | 1001", and
	// "x|1001" without spaces is left whole.
	const std::pair<const wchar_t *, const wchar_t *> cases[] = {{L"Bob | 1001", L"1001"},
	                                                             {L"1001", L"1001"},
	                                                             {L"A | B | 1001", L"B | 1001"},
	                                                             {L"", L""},
	                                                             {L"x|1001", L"x|1001"}};
	for (const auto &[caption, number] : cases)
		EXPECT_EQ(CHistoryList::NumberOf(caption), CString(number)) << Utf8FromCString(caption);
}

class HistoryTest : public ChatHistoryTest {};

TEST_F(HistoryTest, EveryEndedCallOfEachTypeAddsARowOnTopAndAStoredRow)
{
	CMainFrame &frame = Ready();
	ASSERT_EQ(frame.GetTabPane(CMainFrame::TAB_HISTORY), frame.GetHistoryWnd());
	// This number is Bob's address, so his caption carries the contact's name before the number in
	// both the list and the table, while the other numbers stay bare.
	frame.AddHistoryEntry(kTimeA, kBobUri, "bob", 1);
	frame.AddHistoryEntry(kTimeB, "sip:600@sip.example.org", "600", 3);
	frame.AddHistoryEntry(kTimeC, "sip:700@sip.example.org", "700", 2);
	EXPECT_EQ(HistoryRows(), (std::vector<std::string>{std::string("700 | ") + kTimeC + " | picture",
	                                                   std::string("600 | ") + kTimeB + " | picture",
	                                                   std::string("Bob | bob | ") + kTimeA + " | picture"}));
	// The table holds the rows in key order, oldest first, while the list shows them newest on
	// top.
	EXPECT_EQ(StoredRows(), (std::vector<std::string>{std::string(kTimeA) + "|Bob | bob|1",
	                                                  std::string(kTimeB) + "|600|3", std::string(kTimeC) + "|700|2"}));
	// Rows of one type share its picture; the types differ.
	EXPECT_NE(List().GetRecord(Row(0))->Picture(), List().GetRecord(Row(1))->Picture());
	// A second type-2 call now sits above the first, and the two share one picture.
	frame.AddHistoryEntry(kTimeC, "sip:701@sip.example.org", "701", 2);
	EXPECT_EQ(List().GetRecord(Row(0))->Picture(), List().GetRecord(Row(1))->Picture());
}

TEST_F(HistoryTest, StoredRowsLoadOncePerSignInNewestOnTop)
{
	StoreRow(kTimeA, "100", 1);
	StoreRow(kTimeB, "200", 4);
	StoreRow(kTimeC, "300", 7);
	// Signed in but not yet registered: the stored rows are loaded only on registration.
	CMainFrame &frame = SignedIn();
	EXPECT_TRUE(HistoryRows().empty()) << "nothing before the registration";
	Register();
	const std::vector<std::string> loaded{std::string("300 | ") + kTimeC + " | picture",
	                                      std::string("200 | ") + kTimeB + " | picture",
	                                      std::string("100 | ") + kTimeA + " | picture"};
	EXPECT_EQ(HistoryRows(), loaded);
	// A second registration in the same sign-in must not load the rows again, or every row would
	// appear twice.
	Register();
	EXPECT_EQ(HistoryRows(), loaded) << "a second registration of the sign-in loads nothing again";

	// Signing out empties the list but leaves the table, and the next sign-in and registration
	// load the same rows.
	frame.SignOut(false);
	EXPECT_TRUE(HistoryRows().empty());
	EXPECT_EQ(StoredRows().size(), 3u) << "the table keeps its rows";
	ASSERT_TRUE(frame.SignIn());
	Register();
	EXPECT_EQ(HistoryRows(), loaded);
}

TEST_F(HistoryTest, TwoCallsWithTheSameTextKeepARowEachAndDeleteExactlyTheirOwn)
{
	CMainFrame &frame = Ready();
	frame.AddHistoryEntry(kTimeA, "sip:100@sip.example.org", "100", 1);
	// Same time text as the call above. The expectations below show that this second row keeps a
	// distinct key by a trailing space on its time, in both the list and the table.
	frame.AddHistoryEntry(kTimeA, "sip:200@sip.example.org", "200", 2);
	ASSERT_EQ(StoredRows().size(), 2u) << "no call is lost from the table";
	// Row(1) is the first call, now below the newer one. Deleting it must remove only its own
	// stored row, not the other row with the same time text.
	ASSERT_TRUE(List().SelectItem(Row(1)));
	List().SendMessage(WM_COMMAND, CHistoryList::ID_DELETE_HISTORY);
	EXPECT_EQ(HistoryRows(), (std::vector<std::string>{std::string("200 | ") + kTimeA + "  | picture"}));
	EXPECT_EQ(StoredRows(), (std::vector<std::string>{std::string(kTimeA) + " |200|2"}));

	frame.SignOut(false);
	ASSERT_TRUE(frame.SignIn());
	Register();
	EXPECT_EQ(HistoryRows().size(), 1u);
}

TEST_F(HistoryTest, DeleteAllCallsEmptiesTheListAndTheTable)
{
	CMainFrame &frame = Ready();
	frame.AddHistoryEntry(kTimeA, "sip:100@sip.example.org", "100", 1);
	frame.AddHistoryEntry(kTimeB, "sip:200@sip.example.org", "200", 4);
	// A stored row with no list row survives, because delete-all removes the stored row of each
	// listed row, not the whole table.
	StoreRow(kTimeC, "someone else's", 1);
	List().SendMessage(WM_COMMAND, CHistoryList::ID_DELETE_ALL_HISTORY);
	EXPECT_TRUE(HistoryRows().empty());
	EXPECT_EQ(StoredRows(), (std::vector<std::string>{std::string(kTimeC) + "|someone else's|1"}))
	    << "each row deletes its own stored row";
}

// The list in a window of its own, with a host that records what it asks of the main window.
class HistoryCommandsTest : public HistoryTest, public HistoryHost {
protected:
	void SetUp() override
	{
		HistoryTest::SetUp();
		// A visible popup hosts the history window. The fixture itself is the host passed in at
		// construction, so requests to dial or add a contact land in asked.
		ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
		ASSERT_TRUE(history.Create(nullptr, L"History Window", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &parent,
		                           CHistoryWnd::IDW_HISTORY));
		// With the newest row on top, RowAt(0) is "1002" and RowAt(1) is "Bob | 1001".
		history.AddHistory(kTimeA, "Bob | 1001", 1);
		history.AddHistory(kTimeB, "1002", 3);
	}
	void TearDown() override
	{
		// The child window is destroyed before its parent, then the base teardown runs.
		history.DestroyWindow();
		parent.DestroyWindow();
		HistoryTest::TearDown();
	}
	bool DialNumber(const CString &number) override
	{
		// Records the request and reports the dial as successful.
		asked.push_back("dial " + Utf8FromCString(number));
		return true;
	}
	void AddContactWithNumber(const CString &number) override { asked.push_back("add " + Utf8FromCString(number)); }
	CHistoryList &Rows() { return *history.GetList(); }
	HTREEITEM RowAt(int index)
	{
		HTREEITEM item = Rows().GetNextItem(nullptr, TVGN_ROOT);
		for (int i = 0; i < index && item; ++i)
			item = Rows().GetNextItem(item, TVGN_NEXT);
		return item;
	}
	CPoint CentreOf(HTREEITEM item)
	{
		CRect rect;
		// FALSE asks for the full line's rectangle rather than only the label's, so the centre
		// lies on the row.
		EXPECT_TRUE(Rows().GetTreeCtrl()->GetItemRect(item, &rect, FALSE));
		return rect.CenterPoint();
	}

	// A right click at the point of the list's tree (below the rows when none is given), the menu answered with
	// command; the ids and texts of what the menu offered.
	std::vector<std::string> RightClick(std::optional<CPoint> point, UINT command)
	{
		CSkinTreeCtrl *tree = Rows().GetTreeCtrl();
		CRect client;
		tree->GetClientRect(&client);
		// With no point given, the click lands 5 px above the client bottom, which is below the
		// rows only while they do not fill the tree.
		const CPoint at = point ? *point : CPoint(client.CenterPoint().x, client.bottom - 5);
		CPoint screen = at;
		tree->ClientToScreen(&screen);
		// The cursor is moved to the same point in screen coordinates, so the point is the same
		// whether the code reads the cursor or lParam.
		QCursor::setPos(screen.x, screen.y);
		std::vector<std::string> shown;
		// Instead of showing a menu, the hook records each non-separator item as "id text" and
		// answers with command. No item list means no menu was offered.
		SetPopupMenuHook([&](const PopupMenuShown &menu) {
			for (const PopupMenuItem &item : menu.items)
				if (!item.separator)
					shown.push_back(std::to_string(item.id) + " " + Utf8FromCString(item.text));
			return command;
		});
		// MAKELPARAM packs each coordinate into 16 bits, hence the WORD casts.
		const LPARAM lParam = MAKELPARAM(WORD(at.x), WORD(at.y));
		tree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, lParam);
		tree->SendMessage(WM_RBUTTONUP, 0, lParam);
		// The hook is removed before posted events run, so a later menu is not answered with this
		// command.
		SetPopupMenuHook({});
		// Delivers the posted work so the chosen command's effect is in place before the test
		// checks it.
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents();
		return shown;
	}
	std::vector<std::string> Captions()
	{
		std::vector<std::string> captions;
		for (HTREEITEM item = RowAt(0); item; item = Rows().GetNextItem(item, TVGN_NEXT))
			captions.push_back(Utf8FromCString(Rows().GetRecord(item)->strCaption));
		return captions;
	}

	CWnd parent;
	CHistoryWnd history{this};
	std::vector<std::string> asked;
};

TEST_F(HistoryCommandsTest, TheMenuCommandsCallBackAndAddTheSelectedRowsNumber)
{
	const struct {
		int row;
		UINT command;
		const char *asked;
	} cases[] = {
	    {0, CHistoryList::ID_CALL_HISTORY, "dial 1002"},
	    {1, CHistoryList::ID_CALL_HISTORY, "dial 1001"},
	    {1, CHistoryList::ID_ADD_CONTACT, "add 1001"},
	    {0, CHistoryList::ID_ADD_CONTACT, "add 1002"},
	};
	for (const auto &c : cases) {
		asked.clear();
		ASSERT_TRUE(Rows().SelectItem(RowAt(c.row)));
		Rows().SendMessage(WM_COMMAND, c.command);
		EXPECT_EQ(asked, std::vector<std::string>{c.asked});
	}
	// Without a selection nothing is asked.
	asked.clear();
	// With no row selected, neither command may reach the host.
	Rows().SelectItem(nullptr);
	Rows().SendMessage(WM_COMMAND, CHistoryList::ID_CALL_HISTORY);
	EXPECT_TRUE(asked.empty());
}

TEST_F(HistoryCommandsTest, ADoubleClickOnARowCallsItBackAndBelowTheRowsNothing)
{
	ASSERT_TRUE(Rows().SelectItem(RowAt(1)));
	CPoint centre = CentreOf(RowAt(1));
	// WM_TREELIST_MOUSE carries the mouse message in the low word of wParam and the point in
	// lParam.
	Rows().SendMessage(WM_TREELIST_MOUSE, MAKEWPARAM(WM_LBUTTONDBLCLK, 0), MAKELPARAM(centre.x, centre.y));
	EXPECT_EQ(asked, std::vector<std::string>{"dial 1001"});
	asked.clear();
	// The point at y 380 lies below both rows of the 400 px high list, and a single click on a row
	// asks nothing either.
	Rows().SendMessage(WM_TREELIST_MOUSE, MAKEWPARAM(WM_LBUTTONDBLCLK, 0), MAKELPARAM(centre.x, 380));
	Rows().SendMessage(WM_TREELIST_MOUSE, MAKEWPARAM(WM_LBUTTONDOWN, 0), MAKELPARAM(centre.x, centre.y));
	EXPECT_TRUE(asked.empty());
}

TEST_F(HistoryCommandsTest, ARightClickSelectsTheRowAndItsMenuActsOnItBelowTheRowsNothing)
{
	const std::string menu[] = {
	    std::to_string(CHistoryList::ID_CALL_HISTORY) + " " + Utf8FromCString(Text(L"MENU_HISTORY", 11000)),
	    std::to_string(CHistoryList::ID_ADD_CONTACT) + " " + Utf8FromCString(Text(L"MENU_HISTORY", 11001)),
	    std::to_string(CHistoryList::ID_DELETE_HISTORY) + " " + Utf8FromCString(Text(L"MENU_HISTORY", 11002)),
	    std::to_string(CHistoryList::ID_DELETE_ALL_HISTORY) + " " + Utf8FromCString(Text(L"MENU_HISTORY", 11003))};
	const std::vector<std::string> offered(std::begin(menu), std::end(menu));
	// Room for both rows and some below them.
	Rows().MoveWindow(CRect(0, 0, 300, 200));
	CSkinTreeCtrl *tree = Rows().GetTreeCtrl();
	ASSERT_TRUE(Rows().SelectItem(RowAt(0)));
	// The right click lands on row 1 while row 0 is selected, so the command must follow the
	// click, not the earlier selection.
	EXPECT_EQ(RightClick(CentreOf(RowAt(1)), CHistoryList::ID_CALL_HISTORY), offered);
	EXPECT_EQ(tree->GetSelectedItem(), RowAt(1));
	EXPECT_EQ(asked, std::vector<std::string>{"dial 1001"}) << "the clicked row, not the one selected before";

	// Below the last row: no menu, and the selection stays.
	asked.clear();
	// No menu appears, so the delete-all answer is never used and both rows remain.
	EXPECT_TRUE(RightClick(std::nullopt, CHistoryList::ID_DELETE_ALL_HISTORY).empty());
	EXPECT_EQ(tree->GetSelectedItem(), RowAt(1));
	EXPECT_TRUE(asked.empty());
	EXPECT_EQ(Captions(), (std::vector<std::string>{"1002", "Bob | 1001"}));

	// Deletes row 0, "1002", through the menu, leaving only Bob's row.
	EXPECT_EQ(RightClick(CentreOf(RowAt(0)), CHistoryList::ID_DELETE_HISTORY), offered);
	EXPECT_EQ(Captions(), std::vector<std::string>{"Bob | 1001"});
}

TEST_F(HistoryCommandsTest, ALoadIntoAListWithRowsPutsTheStoredRowsOnTopNewestFirst)
{
	history.LoadHistory();
	// Both rows were also stored by AddHistory, so the load puts their stored copies on top,
	// newest first, above the rows already listed.
	EXPECT_EQ(Captions(), (std::vector<std::string>{"1002", "Bob | 1001", "1002", "Bob | 1001"}));
}

// More stored rows than one step of the load lists: the rows come in steps through the event loop.
class HistoryLongLoadTest : public HistoryCommandsTest {
protected:
	// 100 rows more than one load step, so the load needs at least a second step.
	static constexpr int kStored = int(CHistoryList::kLoadStepMostRows) + 100;
	void SetUp() override
	{
		HistoryCommandsTest::SetUp();
		// One transaction holds all the inserts; the types cycle 1 to 4.
		ASSERT_TRUE(theDatabase().Exec("begin"));
		for (int i = 0; i < kStored; ++i)
			StoreRow(TimeOf(i), "n" + std::to_string(i), 1 + i % 4);
		ASSERT_TRUE(theDatabase().Exec("commit"));
	}
	// The "#i" suffix keeps each time text distinct.
	static std::string TimeOf(int i) { return "2026-12-01 08:00:00 AM    00:00:01 #" + std::to_string(i); }
	std::vector<std::string> Captions()
	{
		std::vector<std::string> out;
		for (HTREEITEM item = RowAt(0); item; item = Rows().GetNextItem(item, TVGN_NEXT))
			out.push_back(Utf8FromCString(Rows().GetRecord(item)->strCaption));
		return out;
	}
	bool LoadEnds()
	{
		// Allows up to 20 s for the whole stepped load.
		return WaitUntil([&] { return !Rows().IsLoading(); }, 20000);
	}
};

TEST_F(HistoryLongLoadTest, RowsComeInStepsNewestStoredFirstWhileCallsAndDeletionsGoOn)
{
	history.LoadHistory();
	ASSERT_TRUE(Rows().IsLoading()) << "the window thread is given back before every row is listed";
	// Minus the two rows from SetUp. The bounds prove that the first step listed some rows but not
	// all.
	const int listed = int(Rows().GetCount()) - 2;
	ASSERT_GT(listed, 0);
	ASSERT_LT(listed, kStored);
	// A call ends meanwhile: on top. The last row listed so far, from which the load goes on, is deleted.
	history.AddHistory(kTimeC, "1003", 2);
	ASSERT_TRUE(Rows().SelectItem(RowAt(listed)));
	const std::string deleted = Utf8FromCString(Rows().GetRecord(RowAt(listed))->strCaption);
	// Loaded newest first, the last one listed is n(kStored-listed): with listed 3 the rows are
	// n(kStored-1), n(kStored-2) and n(kStored-3).
	ASSERT_EQ(deleted, "n" + std::to_string(kStored - listed));
	Rows().SendMessage(WM_COMMAND, CHistoryList::ID_DELETE_HISTORY);
	ASSERT_TRUE(LoadEnds());

	// The expected list is the ended call, then every stored row newest first except the deleted
	// one, then the two stored copies of the SetUp rows, and finally the original two.
	std::vector<std::string> expected{"1003"};
	for (int i = kStored - 1; i >= 0; --i)
		if ("n" + std::to_string(i) != deleted)
			expected.push_back("n" + std::to_string(i));
	for (const char *caption : {"1002", "Bob | 1001", "1002", "Bob | 1001"})
		expected.push_back(caption);
	EXPECT_EQ(Captions(), expected);
	EXPECT_EQ(Rows().GetCount(), UINT(expected.size()));
	// kStored plus the 2 SetUp rows, plus 1 for the call, minus 1 for the deletion.
	EXPECT_EQ(StoredRows().size(), size_t(kStored + 2)) << "the deleted row's stored row went, the call's came";
}

TEST_F(HistoryLongLoadTest, EmptyingTheListStopsTheLoad)
{
	const struct {
		const char *how;
		bool viaMenu;
		size_t storedAfter;
	} cases[] = {
	    {"sign-out: the list only", false, size_t(kStored + 2)},
	    {"delete all from the menu: every stored row the load would list goes too", true, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.how);
		history.LoadHistory();
		// The load is started fresh for each case and must still be running when the list is
		// emptied.
		ASSERT_TRUE(Rows().IsLoading());
		if (c.viaMenu)
			Rows().SendMessage(WM_COMMAND, CHistoryList::ID_DELETE_ALL_HISTORY);
		else
			history.ClearList(false);
		EXPECT_FALSE(Rows().IsLoading());
		EXPECT_EQ(Rows().GetCount(), 0u);
		// Waits 300 ms and expects no rows, so a load step that was already posted must add
		// nothing.
		EXPECT_FALSE(WaitUntil([&] { return Rows().GetCount() > 0; }, 300)) << "a step posted before does nothing";
		// Clearing at sign-out keeps every stored row, while delete-all from the menu leaves none.
		EXPECT_EQ(StoredRows().size(), c.storedAfter);
	}
}

} // namespace
