/*
 * Builds the shared fixture for the chat and history tests on top of the main-window fixture.
 * SetUp opens a database with the contacts, groups and history tables, then inserts one group and
 * one contact whose names are stored Base64-encoded. Tests call Ready, which signs in, raises a
 * registration event and clears the recorded SDK calls, before they drive a chat window through
 * Type and PressEnter or feed it messages through Receive. The read-back helpers inspect three
 * places: the recorded SDK send calls, the root rows of the history list's tree, and the rows of
 * the History table. TearDown puts the ANSI code page back to UTF-8 before the base teardown runs.
 */
#include "ChatHistoryFixture.h"

#include "uikit/TreeViewMessages.h"

namespace chat_history_test {

void ChatHistoryTest::SetUp()
{
	MainFrameTest::SetUp();
	// Only these three tables are opened, so any other table a test touches is absent.
	m_program.OpenDatabase("Data.db", {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History});
	TavUtility utility;
	ASSERT_TRUE(theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)",
	                                         utility.Base64Encode("Friends", true).c_str())));
	// The contact's GroupName is the same encoded text as the group row inserted just before, so
	// the two match byte for byte.
	ASSERT_TRUE(theDatabase().Exec(SqlFormat("insert into Contacts (SIPUri, NickName, GroupName, subscribed, "
	                                         "subscribeid) values (%Q, %Q, %Q, 0, 0)",
	                                         kBobUri, utility.Base64Encode("Bob", true).c_str(),
	                                         utility.Base64Encode("Friends", true).c_str())));
}

void ChatHistoryTest::TearDown()
{
	// Some chat tests switch to a legacy code page, and resetting it here keeps the next test from
	// starting under that page.
	SetAnsiCodePage(CP_UTF8);
	MainFrameTest::TearDown();
}

CMainFrame &ChatHistoryTest::Ready()
{
	CMainFrame &frame = SignedIn();
	Register();
	// Clearing after registration means SentMessages in a test sees only the sends that test
	// caused, not calls made during sign-in or registration.
	TavrelRecording::ClearCalls();
	return frame;
}

void ChatHistoryTest::Register()
{
	TavrelEventFields success;
	success.type = TAVREL_REGISTER_SUCCESS;
	// The event is raised from another thread, so the helper cannot assume it has been handled
	// when this call returns.
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(success));
	// Polls for up to 2000 ms until the live SDK event count is back at m_liveEvents, which is the
	// sign the tests use that the event has been handled.
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
}

void ChatHistoryTest::Receive(const std::string &sender, const std::string &body, const std::string &displayName)
{
	TavrelEventFields message;
	message.type = TAVREL_RECEIVED_MESSAGE;
	message.remoteUri = sender;
	message.messageBody = body;
	message.displayName = displayName;
	// A failing ASSERT here returns only from this helper, so the calling test goes on unless it
	// checks for fatal failures.
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(message));
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
}

void ChatHistoryTest::Type(CChatWnd &wnd, const std::string &text)
{
	CWnd *box = wnd.GetDlgItem(CChatWnd::IDC_EDT_SENDMESSAGETEXT);
	ASSERT_NE(box, nullptr);
	// Sets the text directly without key input, so nothing is sent until PressEnter.
	box->SetWindowText(CStringFromUtf8(text));
}

void ChatHistoryTest::PressEnter(CChatWnd &wnd)
{
	CWnd *box = wnd.GetDlgItem(CChatWnd::IDC_EDT_SENDMESSAGETEXT);
	ASSERT_NE(box, nullptr);
	MSG msg{};
	// The key-down starts at the box's own window and walks the pre-translate chain as a real
	// keystroke would before dispatch. A true result means some window on the way consumed it.
	msg.hwnd = box->GetSafeHwnd();
	msg.message = WM_KEYDOWN;
	msg.wParam = VK_RETURN;
	EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &msg)) << "the send key is the chat window's own";
}

std::string ChatHistoryTest::TypingBoxText(CChatWnd &wnd)
{
	CWnd *box = wnd.GetDlgItem(CChatWnd::IDC_EDT_SENDMESSAGETEXT);
	// A missing box yields a marker rather than empty text, so a test that expects an empty box
	// cannot pass by accident.
	return box ? Utf8FromCString(box->GetWindowTextString()) : std::string("<no box>");
}

std::vector<std::vector<std::string>> ChatHistoryTest::SentMessages()
{
	std::vector<std::vector<std::string>> sent;
	for (const TavrelRecording::Call &call : TavrelRecording::CallsOf("Tavrel_sendOutOfDialogMessage")) {
		// Each recorded send must have gone through the SDK handle that is current now, and only
		// its argument list is kept.
		EXPECT_EQ(call.handle, TavrelRecording::CurrentHandle());
		sent.push_back(call.args);
	}
	return sent;
}

std::vector<std::string> ChatHistoryTest::HistoryRows()
{
	std::vector<std::string> rows;
	CHistoryList &list = List();
	// Visits only root items, from the first root through its TVGN_NEXT siblings, so child items
	// are never listed.
	for (HTREEITEM item = list.GetNextItem(nullptr, TVGN_ROOT); item; item = list.GetNextItem(item, TVGN_NEXT)) {
		const HistoryItemData *record = list.GetRecord(item);
		if (!record) {
			// A row without a record still adds an entry, so the row count stays comparable with
			// the expected list.
			rows.push_back("<no record>");
			continue;
		}
		// Only whether a picture is set is compared, not which picture; "Bob | 1001" at time t
		// with a picture gives "Bob | 1001 | t | picture".
		rows.push_back(Utf8FromCString(record->strCaption) + " | " + Utf8FromCString(record->strTime) + " | " +
		               (record->Picture() ? "picture" : "none"));
	}
	return rows;
}

std::vector<std::string> ChatHistoryTest::StoredRows()
{
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	std::vector<std::string> out;
	// Ordered by the time text in the History column, so the rows sort as strings. A failed query
	// is reported but leaves rows at 0.
	EXPECT_TRUE(theDatabase().Query("select History, Number, CallType from History order by History", table, rows,
	                                columns, error))
	    << error;
	for (int r = 0; r < rows; ++r) {
		// Cells are looked up by column name, so the order of the select list does not matter, and
		// a null cell shows as NULL.
		const char *cells[3] = {SqlCell(table, columns, r, "History"), SqlCell(table, columns, r, "Number"),
		                        SqlCell(table, columns, r, "CallType")};
		std::string line;
		for (const char *cell : cells)
			line += std::string(line.empty() ? "" : "|") + (cell ? cell : "NULL");
		out.push_back(line);
	}
	TavSQL::FreeTable(table);
	return out;
}

void ChatHistoryTest::StoreRow(const std::string &time, const std::string &number, int type)
{
	// Writes straight to the table, bypassing the list, so a later sign-in load has stored rows to
	// pick up.
	ASSERT_TRUE(theDatabase().Exec(SqlFormat("insert into History (History, Number, CallType) values (%Q, %Q, %d)",
	                                         time.c_str(), number.c_str(), type)));
}

HTREEITEM ChatHistoryTest::Row(int index)
{
	// Index 0 is the top row. An index past the last row returns null, because the loop stops at
	// the first missing sibling.
	HTREEITEM item = List().GetNextItem(nullptr, TVGN_ROOT);
	for (int i = 0; i < index && item; ++i)
		item = List().GetNextItem(item, TVGN_NEXT);
	return item;
}

} // namespace chat_history_test
