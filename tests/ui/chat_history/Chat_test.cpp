// The chat windows: what a typed message sends, the transcript's blocks, event 28 opening or reusing the
// sender's window, and the rules by which a window closes for good.
#include "ChatHistoryFixture.h"

#include "localisation/LanguageStrings.h"
#include "support/ModalRun.h"
#include "win/layers_only/QtBridge.h"

#include <QTest>
#include <QWidget>

namespace {

using namespace chat_history_test;

class ChatTest : public ChatHistoryTest {
protected:
	CChatWnd &BobWindow(CMainFrame &frame)
	{
		HTREEITEM bob = frame.GetContactsWnd()->GetTree().FindContact(kBobUri);
		ContactItemData *record = frame.GetContactsWnd()->GetTree().GetContactData(bob);
		EXPECT_NE(record, nullptr);
		frame.OpenChatWnd(record);
		CChatWnd *wnd = frame.FindChatWnd(kBobUri);
		EXPECT_NE(wnd, nullptr);
		return *wnd;
	}
};

TEST(ChatMarkup, OnlyTheInnermostLastSpanTextRemains)
{
	const struct {
		const char *body;
		const char *shown;
	} cases[] = {
	    {"plain text", "plain text"},
	    {"<span style=\"x\">hi</span>", "hi"},
	    {"<b><span>one</span></b><span>two</span> tail", "two"},
	    {"no opening</span>", "no opening"},
	    {"a > b</span>", " b"},
	    {"", ""},
	};
	for (const auto &c : cases)
		EXPECT_EQ(CChatWnd::StripSpanMarkup(c.body), c.shown) << c.body;
}

TEST_F(ChatTest, ATypedMessageReachesTheSdkAsItsExactUtf8Bytes)
{
	const struct {
		UINT codePage;
		const char *typed; // UTF-8
		const char *sent;  // UTF-8 bytes on the wire
		const char *shown;
	} cases[] = {
	    {CP_UTF8, "Grüße 你好", "Grüße 你好", "Grüße 你好"},
	    // Through a legacy code page the UTF-8 body is longer than the ANSI text ...
	    {CP_WINDOWS_1252, "Grüße", "Grüße", "Grüße"},
	    // ... and a character it cannot hold goes, and shows, as its default character.
	    {CP_WINDOWS_1252, "a你b", "a?b", "a?b"},
	};
	CMainFrame &frame = Ready();
	for (const auto &c : cases) {
		ASSERT_TRUE(SetAnsiCodePage(c.codePage));
		CChatWnd &wnd = BobWindow(frame);
		TavrelRecording::ClearCalls();
		Type(wnd, c.typed);
		PressEnter(wnd);
		EXPECT_EQ(SentMessages(), (std::vector<std::vector<std::string>>{
		                              {kBobUri, "text", "plain", c.sent, std::to_string(strlen(c.sent))}}))
		    << c.typed;
		EXPECT_EQ(TypingBoxText(wnd), "");
		const std::string transcript = Transcript(wnd);
		EXPECT_EQ(transcript.substr(transcript.rfind("\r\n") + 2), std::string("  ") + c.shown);
		frame.RemoveChatWnd(CStringFromUtf8(kBobUri));
	}
}

TEST_F(ChatTest, NothingIsSentFromAnEmptyBoxOrWhileNotRegistered)
{
	CMainFrame &frame = Ready();
	CChatWnd &wnd = BobWindow(frame);
	PressEnter(wnd);
	EXPECT_TRUE(SentMessages().empty());
	EXPECT_EQ(Transcript(wnd), "");

	frame.SetRegistered(false);
	Type(wnd, "hello");
	PressEnter(wnd);
	EXPECT_TRUE(SentMessages().empty());
	EXPECT_EQ(TypingBoxText(wnd), "hello") << "the typed text stays";
	EXPECT_EQ(Transcript(wnd), "");
}

TEST_F(ChatTest, AltSInTheTypingBoxSendsAndOtherKeysType)
{
	CMainFrame &frame = Ready();
	CChatWnd &wnd = BobWindow(frame);
	QWidget *box = orvane::win::WidgetOf(wnd.GetDlgItem(CChatWnd::IDC_EDT_SENDMESSAGETEXT));
	ASSERT_NE(box, nullptr);
	Type(wnd, "hello");
	// S without Alt, and Alt with another letter, send nothing.
	QTest::keyClick(box, Qt::Key_S);
	QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
	EXPECT_TRUE(SentMessages().empty());
	EXPECT_NE(TypingBoxText(wnd).find("hello"), std::string::npos);
	const std::string typed = TypingBoxText(wnd);
	EXPECT_NE(typed.find('s'), std::string::npos) << typed;

	QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
	EXPECT_EQ(SentMessages(),
	          (std::vector<std::vector<std::string>>{{kBobUri, "text", "plain", typed, std::to_string(typed.size())}}));
	EXPECT_EQ(TypingBoxText(wnd), "") << "the key types nothing into the emptied box";
	const std::string transcript = Transcript(wnd);
	EXPECT_EQ(transcript.substr(transcript.rfind("\r\n") + 2), "  " + typed);
}

TEST_F(ChatTest, AMessageOverTheLimitIsRefusedWithABoxAndSentOnceShortened)
{
	CMainFrame &frame = Ready();
	CChatWnd &wnd = BobWindow(frame);
	const std::string tooLong(CChatWnd::kMaxSendBytes + 1, 'x');
	Type(wnd, tooLong);
	{
		ExpectModalRun box("the too-long box", [&](CWnd &window) {
			auto *message = dynamic_cast<CMessageBox *>(&window);
			ASSERT_NE(message, nullptr);
			EXPECT_EQ(message->GetText(), Text(L"CHAT_WND", 31000));
			EXPECT_EQ(message->m_strTitle, Text(L"DLG_LOGIN", 20000));
			message->EndDialog(IDOK);
		});
		PressEnter(wnd);
	}
	EXPECT_TRUE(SentMessages().empty());
	EXPECT_EQ(TypingBoxText(wnd), tooLong);
	EXPECT_EQ(Transcript(wnd), "");

	const std::string limit(CChatWnd::kMaxSendBytes, 'x');
	Type(wnd, limit);
	PressEnter(wnd);
	ASSERT_EQ(SentMessages().size(), 1u);
	EXPECT_EQ(SentMessages()[0][3], limit);
}

TEST_F(ChatTest, TheTranscriptStartsANewBlockWheneverTheWriterChanges)
{
	CMainFrame &frame = Ready();
	CChatWnd &wnd = BobWindow(frame);
	for (const char *text : {"one", "two"}) {
		Type(wnd, text);
		PressEnter(wnd);
	}
	EXPECT_TRUE(wnd.IsOwnBlock());
	Receive("bob@sip.example.org", "<span>three</span>");
	EXPECT_FALSE(wnd.IsOwnBlock());
	Receive("bob@sip.example.org", "four");
	Type(wnd, "five");
	PressEnter(wnd);
	EXPECT_EQ(Transcript(wnd), OwnHeader() + "\r\n  one\r\n  two\r\n\r\n" + Header("Bob", "bob@sip.example.org") +
	                               "\r\n  three\r\n  four\r\n\r\n" + OwnHeader() + "\r\n  five");
}

TEST_F(ChatTest, AMessageOpensTheContactsWindowOnceAndShowsItAgainWhenHidden)
{
	CMainFrame &frame = Ready();
	Receive("bob@sip.example.org", "hi");
	CChatWnd *wnd = frame.FindChatWnd(kBobUri);
	ASSERT_NE(wnd, nullptr);
	EXPECT_EQ(frame.GetChatWndCount(), 1u);
	EXPECT_FALSE(wnd->OwnsContact()) << "the tree's record";
	EXPECT_EQ(wnd->GetContact(),
	          frame.GetContactsWnd()->GetTree().GetContactData(frame.GetContactsWnd()->GetTree().FindContact(kBobUri)));
	EXPECT_TRUE(wnd->IsWindowVisible());
	EXPECT_EQ(Utf8FromCString(wnd->GetWindowTextString()), kBobUri);
	EXPECT_EQ(Utf8FromCString(wnd->GetDlgItem(CChatWnd::IDC_STA_TITLE)->GetWindowTextString()), "Bob");
	EXPECT_EQ(Transcript(*wnd), Header("Bob", "bob@sip.example.org") + "\r\n  hi");

	// The close button hides it; a message from another spelling of the address brings the same window back.
	wnd->SendMessage(WM_COMMAND, MAKEWPARAM(CChatWnd::IDC_BTN_CLOSE, BN_CLICKED), 0);
	EXPECT_FALSE(wnd->IsWindowVisible());
	EXPECT_EQ(frame.FindChatWnd(kBobUri), wnd);
	Receive("BOB@sip.example.org", "again");
	EXPECT_EQ(frame.GetChatWndCount(), 1u);
	EXPECT_TRUE(wnd->IsWindowVisible());
	EXPECT_EQ(Transcript(*wnd), Header("Bob", "bob@sip.example.org") + "\r\n  hi\r\n  again");
}

TEST_F(ChatTest, ASenderWhoIsNotAContactGetsAWindowOfTheirOwn)
{
	const struct {
		const char *displayName;
		const char *title;
		const char *headerName;
	} cases[] = {
	    {"Zoë Zed", "Zoë Zed", "Zoë Zed"},
	    // Without a display name the record is named by the address; the header keeps what is before its "@".
	    {"", "sip:zed@elsewhere.example", "sip:zed"},
	};
	CMainFrame &frame = Ready();
	for (const auto &c : cases) {
		Receive("zed@elsewhere.example", "hello", c.displayName);
		CChatWnd *wnd = frame.FindChatWnd("sip:zed@elsewhere.example");
		ASSERT_NE(wnd, nullptr);
		EXPECT_TRUE(wnd->OwnsContact());
		EXPECT_EQ(Utf8FromCString(wnd->GetDlgItem(CChatWnd::IDC_STA_TITLE)->GetWindowTextString()), c.title);
		EXPECT_EQ(Transcript(*wnd), Header(c.headerName, "zed@elsewhere.example") + "\r\n  hello");
		EXPECT_EQ(frame.GetContactsWnd()->GetTree().FindContact("sip:zed@elsewhere.example"), nullptr);
		// Closing frees the record with the window (the sanitizer build sees a leak otherwise).
		wnd->SendMessage(WM_CLOSE);
		EXPECT_EQ(frame.FindChatWnd("sip:zed@elsewhere.example"), nullptr);
	}
}

TEST_F(ChatTest, AReceivedBodyTheBufferCannotHoldIsRefusedNotCut)
{
	CMainFrame &frame = Ready();
	Receive("bob@sip.example.org", std::string(TAVREL_LONG_TEXT_SIZE + 10, 'y'));
	CChatWnd *wnd = frame.FindChatWnd(kBobUri);
	ASSERT_NE(wnd, nullptr);
	EXPECT_EQ(Transcript(*wnd),
	          Header("Bob", "bob@sip.example.org") + "\r\n  (a message too long to show was not received)");
	const std::string longest(TAVREL_LONG_TEXT_SIZE - 2, 'z');
	Receive("bob@sip.example.org", longest);
	EXPECT_EQ(Transcript(*wnd).substr(Transcript(*wnd).rfind("\r\n") + 4), longest);
	// The line is in the program's language.
	ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_CHS"));
	Receive("bob@sip.example.org", std::string(TAVREL_LONG_TEXT_SIZE + 10, 'y'));
	const std::string chinese = Transcript(*wnd);
	ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
	EXPECT_EQ(chinese.substr(chinese.rfind("\r\n") + 4), "（有一条消息过长，无法显示，未能接收）");
}

// The copy into the buffer stops before a character it cannot take whole, a few bytes short of the limit: a body
// cut there is refused all the same, while the longest whole one still shows.
TEST_F(ChatTest, ABodyCutBeforeAMultiByteCharacterIsRefusedNotShownInPart)
{
	CMainFrame &frame = Ready();
	const std::string euro = "\xE2\x82\xAC";
	const struct {
		std::string body;
		bool shown;
	} cases[] = {
	    {std::string(TAVREL_LONG_TEXT_SIZE - 2, 'z') + euro, false},
	    {std::string(TAVREL_LONG_TEXT_SIZE - 3, 'z') + euro, false},
	    {std::string(TAVREL_LONG_TEXT_SIZE - 4, 'z') + euro, false},
	    {std::string(TAVREL_LONG_TEXT_SIZE - 4, 'z') + "\xF0\x9F\x98\x80", false},
	    {std::string(TAVREL_LONG_TEXT_SIZE - 5, 'z') + euro, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.body.size());
		Receive("bob@sip.example.org", c.body);
		CChatWnd *wnd = frame.FindChatWnd(kBobUri);
		ASSERT_NE(wnd, nullptr);
		const std::string transcript = Transcript(*wnd);
		EXPECT_EQ(transcript.substr(transcript.rfind("\r\n") + 4),
		          c.shown ? c.body : Utf8FromCString(theStrings().Get(L"CHAT_WND", CChatWnd::kTooLongReceivedText)));
	}
}

// Bytes that are no UTF-8 show as replacement characters; a NUL ends the text with a mark that more was sent.
TEST_F(ChatTest, ABodyThatIsNoTextShowsWhatItHoldsAndMarksTheRest)
{
	CMainFrame &frame = Ready();
	const std::string replacement = "\xEF\xBF\xBD";
	const struct {
		std::string body;
		std::string shown;
	} cases[] = {
	    {"ab\xFF"
	     "cd",
	     "ab" + replacement + "cd"},
	    {"\xC0\xAF overlong", replacement + replacement + " overlong"},
	    {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
	    {"cut \xE2\x82", "cut " + replacement + replacement},
	    {std::string("before\0after", 12), "before [\xE2\x80\xA6]"},
	    {std::string("\xFFx\0y", 4), replacement + "x [\xE2\x80\xA6]"},
	    {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.body));
		Receive("bob@sip.example.org", c.body);
		CChatWnd *wnd = frame.FindChatWnd(kBobUri);
		ASSERT_NE(wnd, nullptr);
		const std::string transcript = Transcript(*wnd);
		EXPECT_EQ(transcript.substr(transcript.rfind("\r\n") + 4), c.shown);
	}
}

TEST_F(ChatTest, TheTitleIsTheNameOrTheUserPartOfTheAddress)
{
	const struct {
		const char *name;
		const char *uri;
		const char *title;
	} cases[] = {
	    {"Bob B", "sip:bob@host", "Bob B"},
	    {"", "sip:carol@host", "carol"},
	    {"", "carol@host", "carol"},
	    {"", "sip:nohost", ""},
	};
	CMainFrame &frame = Ready();
	for (const auto &c : cases) {
		ContactItemData record;
		record.strDisplayName = CStringFromUtf8(c.name);
		record.strSipUri = CStringFromUtf8(c.uri);
		frame.OpenChatWnd(&record);
		CChatWnd *wnd = frame.FindChatWnd(c.uri);
		ASSERT_NE(wnd, nullptr);
		EXPECT_EQ(Utf8FromCString(wnd->GetDlgItem(CChatWnd::IDC_STA_TITLE)->GetWindowTextString()), c.title) << c.uri;
		frame.RemoveChatWnd(record.strSipUri);
	}
}

// A flood of messages from new senders: a few windows open, the next senders' messages wait in turn (each
// sender's in its order) and take the place of a window the user hides or closes; beyond the waiting ones the
// rest is dropped.
TEST_F(ChatTest, AMessageFloodOpensAFewWindowsAndTheNextSendersWaitTheirTurn)
{
	CMainFrame &frame = Ready();
	CContactsTree &tree = frame.GetContactsWnd()->GetTree();
	const size_t open = CContactsTree::kIncomingChatsMax, waiting = CContactsTree::kWaitingMessagesMax;
	const size_t flood = open + waiting + 3;
	auto sender = [](size_t i) { return "p" + std::to_string(i) + "@flood.example"; };
	auto uri = [&](size_t i) { return "sip:" + sender(i); };
	for (size_t i = 0; i < flood; ++i)
		Receive(sender(i), "hi " + std::to_string(i));
	EXPECT_EQ(frame.GetChatWndCount(), open);
	EXPECT_EQ(tree.WaitingMessageCount(), waiting);
	for (size_t i = 0; i < flood; ++i)
		EXPECT_EQ(frame.FindChatWnd(uri(i)) != nullptr, i < open) << i;
	// An open window's sender still reaches it.
	Receive(sender(0), "again");
	EXPECT_NE(Transcript(*frame.FindChatWnd(uri(0))).find("  again"), std::string::npos);

	// Closed for good: the first waiting sender gets the place.
	frame.FindChatWnd(uri(0))->SendMessage(WM_CLOSE);
	ASSERT_TRUE(WaitUntil([&] { return frame.FindChatWnd(uri(open)) != nullptr; }, 2000));
	EXPECT_NE(Transcript(*frame.FindChatWnd(uri(open))).find("  hi " + std::to_string(open)), std::string::npos);
	EXPECT_EQ(frame.GetChatWndCount(), open);
	// Hidden by its close button: the window stays until a waiting sender needs its place, then goes for good.
	CChatWnd *second = frame.FindChatWnd(uri(1));
	second->SendMessage(WM_COMMAND, MAKEWPARAM(CChatWnd::IDC_BTN_CLOSE, BN_CLICKED),
	                    LPARAM(second->GetDlgItem(CChatWnd::IDC_BTN_CLOSE)->GetSafeHwnd()));
	ASSERT_TRUE(WaitUntil([&] { return frame.FindChatWnd(uri(open + 1)) != nullptr; }, 2000));
	EXPECT_EQ(frame.FindChatWnd(uri(1)), nullptr);
	EXPECT_EQ(frame.GetChatWndCount(), open);
	EXPECT_EQ(tree.WaitingMessageCount(), waiting - 2);

	// Every waiting sender gets a window in turn; those beyond the waiting ones never do.
	for (size_t next = open + 2; next < open + waiting; ++next) {
		frame.FindChatWnd(uri(next - open))->SendMessage(WM_CLOSE);
		ASSERT_TRUE(WaitUntil([&] { return frame.FindChatWnd(uri(next)) != nullptr; }, 2000)) << next;
	}
	EXPECT_EQ(tree.WaitingMessageCount(), 0u);
	RunEventsFor(50);
	for (size_t i = open + waiting; i < flood; ++i)
		EXPECT_EQ(frame.FindChatWnd(uri(i)), nullptr) << i;
	EXPECT_EQ(frame.GetChatWndCount(), open);
}

// A waiting sender's messages are shown together, in the order they came, once it has a window.
TEST_F(ChatTest, AWaitingSendersMessagesAreShownInTheirOrder)
{
	CMainFrame &frame = Ready();
	const size_t open = CContactsTree::kIncomingChatsMax;
	for (size_t i = 0; i < open; ++i)
		Receive("p" + std::to_string(i) + "@flood.example", "hi");
	Receive("late@flood.example", "one");
	Receive("later@flood.example", "other");
	Receive("late@flood.example", "two");
	frame.FindChatWnd("sip:p0@flood.example")->SendMessage(WM_CLOSE);
	ASSERT_TRUE(WaitUntil([&] { return frame.FindChatWnd("sip:late@flood.example") != nullptr; }, 2000));
	EXPECT_EQ(Transcript(*frame.FindChatWnd("sip:late@flood.example")),
	          Header("sip:late", "late@flood.example") + "\r\n  one\r\n  two");
	EXPECT_EQ(frame.FindChatWnd("sip:later@flood.example"), nullptr);
	EXPECT_EQ(frame.GetContactsWnd()->GetTree().WaitingMessageCount(), 1u);
}

struct CloseRule {
	const char *name;
	std::function<void(CMainFrame &, CChatWnd &)> close;
	bool closesAll;
};

const CloseRule kCloseRules[] = {
    {"ContactDeleted",
     [](CMainFrame &frame, CChatWnd &) {
	     CContactsTree &tree = frame.GetContactsWnd()->GetTree();
	     EXPECT_EQ(tree.DeleteContactItem(tree.FindContact(kBobUri), true), 0);
     },
     false},
    {"ContactOffline", [](CMainFrame &frame, CChatWnd &) { frame.RemoveChatWnd(CStringFromUtf8(kBobUri)); }, false},
    {"SignOut", [](CMainFrame &frame, CChatWnd &) { frame.SignOut(false); }, true},
    {"WmClose", [](CMainFrame &, CChatWnd &wnd) { wnd.SendMessage(WM_CLOSE); }, false},
};

class ChatCloseTest : public ChatTest, public ::testing::WithParamInterface<CloseRule> {};

TEST_P(ChatCloseTest, TheWindowClosesForGoodAndLeavesTheList)
{
	CMainFrame &frame = Ready();
	Receive("bob@sip.example.org", "hi");
	Receive("stranger@elsewhere.example", "hi");
	CChatWnd *wnd = frame.FindChatWnd(kBobUri);
	ASSERT_NE(wnd, nullptr);
	const HWND handle = wnd->GetSafeHwnd();
	ASSERT_EQ(frame.GetChatWndCount(), 2u);
	GetParam().close(frame, *wnd);
	EXPECT_EQ(frame.FindChatWnd(kBobUri), nullptr);
	EXPECT_FALSE(IsWindow(handle));
	EXPECT_EQ(frame.GetChatWndCount(), GetParam().closesAll ? 0u : 1u);
	EXPECT_EQ(frame.FindChatWnd("sip:stranger@elsewhere.example") != nullptr, !GetParam().closesAll);
}

INSTANTIATE_TEST_SUITE_P(Rules, ChatCloseTest, ::testing::ValuesIn(kCloseRules),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
