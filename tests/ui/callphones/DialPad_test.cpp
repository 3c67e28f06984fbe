// The dial pad, the key sounds with their DTMF tones, typing on the keyboard, the voicemail button and the list
// of dialled numbers.
#include "CallPhonesFixture.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"

#include "uikit/SkinComboBox.h"
#include "win/Edit.h"
#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using W = CCallPhonesWnd;

std::string Dtmf(int session, int code)
{
	// The expected text of one recorded DTMF call: the session id and the tone code, with the
	// other arguments as the pane sends them.
	return "Tavrel_sendDtmf(" + std::to_string(session) + ", 0, " + std::to_string(code) + ", 160, 0)";
}

TEST_F(CallPhonesTest, KeyTableSoundsAndTones)
{
	const struct {
		char code;
		const char *sound;
		int dtmf;
	} keys[] = {
	    {'0', "0", 0},        {'1', "1", 1},  {'2', "2", 2},           {'3', "3", 3},        {'4', "4", 4},
	    {'5', "5", 5},        {'6', "6", 6},  {'7', "7", 7},           {'8', "8", 8},        {'9', "9", 9},
	    {'*', "x", 10},       {'#', "#", 11}, {'h', "h", -1},          {'i', "ringin", -1},  {'m', "aa", -1},
	    {'o', "ringout", -1}, {'r', "r", -1}, {'t', "disconnect", -1}, {'v', "ringing", -1}, {'w', "w", -1},
	    {'a', "a", -1},       {'q', "a", -1}, {'!', "a", -1},
	};
	PutInCall(1, 41);
	for (const auto &key : keys) {
		host.sounds.clear();
		TavrelRecording::ClearCalls();
		wnd.PlayKey(key.code);
		EXPECT_EQ(host.sounds, std::vector<std::string>{key.sound}) << key.code;
		const auto calls = TavrelRecording::Calls();
		// A negative code marks a key that must send no tone.
		if (key.dtmf < 0) {
			EXPECT_TRUE(calls.empty()) << key.code;
		} else {
			ASSERT_EQ(calls.size(), 1u) << key.code;
			EXPECT_EQ(calls[0].Text(), Dtmf(41, key.dtmf));
			// The tone goes out on the host's SDK handle.
			EXPECT_EQ(calls[0].handle, host.handle);
		}
	}
}

TEST_F(CallPhonesTest, NoToneWithoutACallOnTheActiveLine)
{
	wnd.PlayKey('5');
	PutInCall(2, 50); // another line's call hears nothing
	wnd.PlayKey('#');
	wnd.GetSession(1).SetIncoming(true); // ringing, not in call
	wnd.PlayKey('1');
	EXPECT_EQ(host.sounds, (std::vector<std::string>{"5", "#", "1"}));
	EXPECT_TRUE(Calls().empty());
}

TEST_F(CallPhonesTest, DialPadButtonsAppendPlayAndSend)
{
	const struct {
		UINT id;
		const char *text;
		const char *sound;
		int dtmf;
	} pad[] = {
	    {1021, "1", "1", 1}, {1022, "2", "2", 2},  {1023, "3", "3", 3}, {1024, "4", "4", 4},
	    {1025, "5", "5", 5}, {1026, "6", "6", 6},  {1027, "7", "7", 7}, {1028, "8", "8", 8},
	    {1029, "9", "9", 9}, {1030, "*", "x", 10}, {1031, "0", "0", 0}, {1032, "#", "#", 11},
	};
	// Pad buttons in table order give 1-9, *, 0, #; each click appends its character, plays its
	// sound and sends one tone on session 7.
	PutInCall(1, 7);
	std::string number;
	for (const auto &button : pad) {
		host.sounds.clear();
		TavrelRecording::ClearCalls();
		Click(button.id);
		number += button.text;
		EXPECT_EQ(U8(wnd.GetComboText()), number) << button.id;
		EXPECT_EQ(host.sounds, std::vector<std::string>{button.sound}) << button.id;
		EXPECT_EQ(Calls(), std::vector<std::string>{Dtmf(7, button.dtmf)}) << button.id;
	}
	EXPECT_EQ(U8(wnd.GetSession(1).GetDialText()), number);
}

TEST_F(CallPhonesTest, ClearButtonTakesTheLastCharacter)
{
	wnd.SetComboText(L"123");
	// The clear button drops the last character and plays "r".
	Click(W::IDC_BTN_CLEAR);
	EXPECT_EQ(U8(wnd.GetComboText()), "12");
	EXPECT_EQ(host.sounds, std::vector<std::string>{"r"});
}

// Keys typed while the focus is outside the number box (on the pane itself).
TEST_F(CallPhonesTest, KeyboardOutsideTheNumberBox)
{
	const struct {
		int key;
		bool shift;
		bool keypad;
		const char *appended;
		const char *sound;
		int dtmf;
	} cases[] = {
	    {Qt::Key_5, false, false, "5", "5", 5},  {Qt::Key_0, false, false, "0", "0", 0},
	    {Qt::Key_7, false, true, "7", "7", 7},   {Qt::Key_Asterisk, false, true, "*", "x", 10},
	    {Qt::Key_Q, false, false, "q", "a", -1}, {Qt::Key_Q, true, false, "q", "a", -1},
	    {Qt::Key_1, true, false, "!", "#", 11},  {Qt::Key_2, true, false, "@", "#", 11},
	    {Qt::Key_3, true, false, "#", "#", 11},  {Qt::Key_4, true, false, "$", "x", 10},
	    {Qt::Key_5, true, false, "%", "x", 10},  {Qt::Key_6, true, false, "^", "x", 10},
	    {Qt::Key_7, true, false, "&", "x", 10},  {Qt::Key_8, true, false, "*", "x", 10},
	    {Qt::Key_9, true, false, "(", "#", 11},  {Qt::Key_0, true, false, "0", "0", 0},
	};
	// For shifted digits the appended character is the symbol typed, and its sound and tone follow
	// it: shift with 1, 2, 3 or 9 plays "#" and tone 11, with 4 to 8 plays "x" and tone 10, and
	// shift with 0 stays "0".
	PutInCall(1, 12);
	for (const auto &c : cases) {
		wnd.SetComboText(L"");
		host.sounds.clear();
		TavrelRecording::ClearCalls();
		QWidget *pane = orvane::win::WidgetOf(&wnd);
		ASSERT_NE(pane, nullptr);
		// keysDown is the fixture's record of held keys; VK_SHIFT is in it only for the shifted
		// cases and is removed right after the click.
		if (c.shift)
			keysDown.insert(VK_SHIFT);
		Qt::KeyboardModifiers modifiers = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
		// Keypad 7 and keypad * give the same text, sound and tone as the main-row keys.
		if (c.keypad)
			modifiers |= Qt::KeypadModifier;
		QTest::keyClick(pane, Qt::Key(c.key), modifiers);
		keysDown.erase(VK_SHIFT);
		EXPECT_EQ(U8(wnd.GetComboText()), c.appended) << c.key << " shift " << c.shift;
		EXPECT_EQ(host.sounds, std::vector<std::string>{c.sound}) << c.key << " shift " << c.shift;
		if (c.dtmf < 0)
			EXPECT_TRUE(Calls().empty()) << c.key;
		else
			EXPECT_EQ(Calls(), std::vector<std::string>{Dtmf(12, c.dtmf)}) << c.key << " shift " << c.shift;
	}
}

TEST_F(CallPhonesTest, BackspaceAndOtherKeysOutsideTheNumberBox)
{
	wnd.SetComboText(L"123");
	// Backspace on the pane works like the clear button: last character gone, sound "r".
	Type(&wnd, Qt::Key_Backspace);
	EXPECT_EQ(U8(wnd.GetComboText()), "12");
	EXPECT_EQ(host.sounds, std::vector<std::string>{"r"});
	host.sounds.clear();
	// F5 and minus neither append nor play anything.
	Type(&wnd, Qt::Key_F5);
	Type(&wnd, Qt::Key_Minus);
	EXPECT_EQ(U8(wnd.GetComboText()), "12");
	EXPECT_TRUE(host.sounds.empty());

	// A key that is no dial key is not consumed.
	MSG msg;
	msg.hwnd = wnd.m_hWnd;
	msg.message = WM_KEYDOWN;
	msg.wParam = VK_F5;
	// PreTranslateMessage returns false for a key that is no dial key and for a digit's key-up, so
	// both go on to normal dispatch and play no sound.
	EXPECT_FALSE(wnd.PreTranslateMessage(&msg));
	msg.wParam = '5';
	msg.message = WM_KEYUP;
	EXPECT_FALSE(wnd.PreTranslateMessage(&msg));
	EXPECT_TRUE(host.sounds.empty());
}

class NumberBoxKeys : public CallPhonesTest {
protected:
	void SetUp() override
	{
		CallPhonesTest::SetUp();
		box = wnd.GetDlgItem(W::IDC_CMB_PHONENUMBER);
		ASSERT_NE(box, nullptr);
		box->SetFocus();
		// SetUp fails unless the number box really holds the focus, since the tests below depend
		// on where keys land.
		ASSERT_TRUE(WaitForFocus());
	}
	bool WaitForFocus()
	{
		// Focus arrives through Qt's event loop, so it is pumped up to 50 times before giving up.
		for (int i = 0; i < 50 && CWnd::GetFocus() != box; ++i)
			QApplication::processEvents();
		return CWnd::GetFocus() == box;
	}
	CWnd *box = nullptr;
};

TEST_F(NumberBoxKeys, DigitSoundsOnceAndTheEditInsertsIt)
{
	PutInCall(1, 21);
	// Both ways up: the pane's own look at the key, and the main window's while the call tab shows.
	for (bool frameTranslates : {false, true}) {
		frame.callTab = frameTranslates ? &wnd : nullptr;
		wnd.SetComboText(L"");
		host.sounds.clear();
		TavrelRecording::ClearCalls();
		Type(box, Qt::Key_5);
		EXPECT_EQ(U8(wnd.GetComboText()), "5") << frameTranslates;
		EXPECT_EQ(host.sounds, std::vector<std::string>{"5"}) << frameTranslates;
		EXPECT_EQ(Calls(), std::vector<std::string>{Dtmf(21, 5)}) << frameTranslates;
	}
	frame.callTab = nullptr;
}

TEST_F(NumberBoxKeys, ShiftDigitIsTheSymbolAlone)
{
	frame.callTab = &wnd;
	PutInCall(1, 22);
	wnd.SetComboText(L"1");
	// Shift with 3 inserts "#" alone, plays "#" and sends tone 11.
	Type(box, Qt::Key_3, true);
	EXPECT_EQ(U8(wnd.GetComboText()), "1#");
	EXPECT_EQ(host.sounds, std::vector<std::string>{"#"});
	EXPECT_EQ(Calls(), std::vector<std::string>{Dtmf(22, 11)});
	frame.callTab = nullptr;
}

TEST_F(NumberBoxKeys, BackspaceIsTheEditsOwn)
{
	frame.callTab = &wnd;
	wnd.SetComboText(L"123");
	// Backspace in the box is left to the edit: one character removed, no sound.
	Type(box, Qt::Key_Backspace);
	EXPECT_EQ(U8(wnd.GetComboText()), "12");
	EXPECT_TRUE(host.sounds.empty());
	frame.callTab = nullptr;
}

TEST_F(NumberBoxKeys, LetterPlaysTheLetterSound)
{
	wnd.SetComboText(L"");
	// A letter typed in the box goes in lower case, plays "a" and sends no tone.
	Type(box, Qt::Key_B);
	EXPECT_EQ(U8(wnd.GetComboText()), "b");
	EXPECT_EQ(host.sounds, std::vector<std::string>{"a"});
	EXPECT_TRUE(Calls().empty());
}

TEST_F(CallPhonesTest, MainWindowKeysReachTheNumberBox)
{
	// A key aimed at the main window itself (outside the pane) goes to the pane through the main window.
	frame.callTab = &wnd;
	PutInCall(1, 23);
	QWidget *main = orvane::win::WidgetOf(&frame);
	QTest::keyClick(main, Qt::Key_9);
	EXPECT_EQ(U8(wnd.GetComboText()), "9");
	EXPECT_EQ(host.sounds, std::vector<std::string>{"9"});
	EXPECT_EQ(Calls(), std::vector<std::string>{Dtmf(23, 9)});
	frame.callTab = nullptr;
}

TEST_F(CallPhonesTest, KeysOfAnotherTopLevelWindowAreItsOwn)
{
	CWnd other;
	ASSERT_TRUE(other.CreateEx(0, nullptr, L"Chat", WS_POPUP | WS_VISIBLE, CRect(400, 0, 600, 200), nullptr, 0));
	CEdit edit;
	ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 24), &other, 5));
	PutInCall(1, 24);
	MSG msg;
	msg.hwnd = edit.m_hWnd;
	msg.message = WM_KEYDOWN;
	msg.wParam = '7';
	// A key aimed at an edit in another top-level window is refused by TranslateDialKey and
	// changes nothing.
	EXPECT_FALSE(wnd.TranslateDialKey(&msg));
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	EXPECT_TRUE(host.sounds.empty());
	EXPECT_TRUE(Calls().empty());
}

TEST_F(CallPhonesTest, TransferTargetDigitsAreNotTones)
{
	// While the transfer box is checked, clicked and typed digits are appended and sound but send
	// no tones.
	PutInCall(1, 30);
	CWnd *transfer = wnd.GetDlgItem(W::IDC_CHK_TRANSFER);
	transfer->EnableWindow(TRUE);
	transfer->SendMessage(0x00F1 /* BM_SETCHECK */, BST_CHECKED);
	ASSERT_TRUE(transfer->SendMessage(0x00F0 /* BM_GETCHECK */) == BST_CHECKED);
	Click(W::IDC_BTN_NUM1 + 1); // 2
	Type(&wnd, Qt::Key_0);
	Type(&wnd, Qt::Key_3, true); // #
	EXPECT_EQ(U8(wnd.GetComboText()), "20#");
	EXPECT_EQ(host.sounds, (std::vector<std::string>{"2", "0", "#"}));
	EXPECT_TRUE(Calls().empty());

	// The transfer ended: digits are tones again.
	transfer->SendMessage(0x00F1, BST_UNCHECKED);
	// Unchecked again, a typed 4 is sent as tone 4 on session 30.
	Type(&wnd, Qt::Key_4);
	EXPECT_EQ(Calls(), std::vector<std::string>{Dtmf(30, 4)});
}

TEST_F(CallPhonesTest, VoicemailButtonFollowsTheWaitingMessages)
{
	const struct {
		int count;
		bool shown;
	} cases[] = {{2, true}, {0, false}, {1, true}, {-1, false}};
	for (const auto &c : cases) {
		TavrelEventFields fields;
		fields.type = 24;
		fields.waitingMessageCount = c.count;
		Raise(fields);
		EXPECT_EQ(IsShown(W::IDC_BTN_VM), c.shown) << c.count;
	}
}

TEST_F(CallPhonesTest, VoicemailButtonDialsTheVoicemailNumber)
{
	TavrelEventFields fields;
	fields.type = 24;
	fields.waitingMessageCount = 2;
	Raise(fields);
	const struct {
		const char *name;
		bool registered;
		const char *number;
		bool ringing;
		bool inCall;
		bool dials;
	} cases[] = {
	    {"NotRegistered", false, "*97", false, false, false}, {"NoNumber", true, "", false, false, false},
	    {"Ringing", true, "*97", true, false, false},         {"InCall", true, "*97", false, true, false},
	    {"Dials", true, "*97", false, false, true},
	};
	for (const auto &c : cases) {
		wnd.GetSession(1).Reset();
		wnd.GetSession(1).SetIncoming(c.ringing);
		wnd.GetSession(1).SetActive(c.inCall);
		host.registered = c.registered;
		theOptions().VoicemailNum = c.number;
		TavrelRecording::ClearCalls();
		Click(W::IDC_BTN_VM);
		const auto calls = TavrelRecording::CallsOf("Tavrel_call");
		if (c.dials) {
			ASSERT_EQ(calls.size(), 1u) << c.name;
			EXPECT_EQ(calls[0].Text(), "Tavrel_call(*97, 1, 1)");
			EXPECT_TRUE(wnd.GetSession(1).IsActive());
		} else {
			EXPECT_TRUE(calls.empty()) << c.name;
		}
	}
}

TEST_F(CallPhonesTest, MakeCallPlacesTheNumberWithoutWhiteSpace)
{
	TavrelRecording::SetResult("Tavrel_call", 77);
	EXPECT_TRUE(wnd.MakeCall(L" 100 1 "));
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_call").at(0).Text(), "Tavrel_call(1001, 1, 1)");
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_setRemoteVideoWindow").size(), 1u);
	EXPECT_EQ(U8(wnd.GetComboText()), " 100 1 ");
	EXPECT_EQ(U8(wnd.GetLastNumber()), " 100 1 ");
	EXPECT_EQ(Label(1), "1001");
	EXPECT_EQ(Label(2), "Calling...");
	const Session &line = wnd.GetSession(1);
	EXPECT_TRUE(line.IsActive());
	EXPECT_EQ(line.GetSessionId(), 77);
	EXPECT_EQ(U8(line.m_info.GetToText()), "1001");
	EXPECT_EQ(U8(line.m_info.GetFromText()), "alice");
	EXPECT_EQ(line.m_info.m_callType, CALL_OUTGOING);
	// A placed call turns on the hang-up button of the main window's toolbar.
	EXPECT_EQ(host.trace.back(), "EnableToolbarHangUp(1)");

	wnd.GetSession(1).Reset();
	// For a SIP address the party label shows only "200".
	EXPECT_TRUE(wnd.MakeCall(L"sip:200@127.0.0.1"));
	EXPECT_EQ(Label(1), "200");
}

TEST_F(CallPhonesTest, FailedCallLeavesTheLineFree)
{
	TavrelRecording::SetResult("Tavrel_call", -1);
	EXPECT_FALSE(wnd.MakeCall(L"300"));
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	EXPECT_EQ(host.trace.back(), "EnableToolbarHangUp(0)");
	EXPECT_EQ(U8(wnd.GetComboText()), "300");
	EXPECT_EQ(wnd.GetDialledNumbers(), std::vector<std::string>{"300"});
	EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_setRemoteVideoWindow").empty());
}

TEST_F(CallPhonesTest, EnterDialsTheNumberBox)
{
	wnd.SetComboText(L"400");
	Type(&wnd, Qt::Key_Return);
	EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_call").empty()); // not registered
	host.registered = true;
	Type(&wnd, Qt::Key_Return);
	ASSERT_EQ(TavrelRecording::CallsOf("Tavrel_call").size(), 1u);
	EXPECT_EQ(Label(2), "Calling...");
	Type(&wnd, Qt::Key_Return); // the line is in call now
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_call").size(), 1u);
}

TEST_F(CallPhonesTest, DropDownListsEachNumberOnceByPrefix)
{
	const struct {
		const char *name;
		std::vector<const char *> dialled;
		std::vector<std::string> listed;
	} cases[] = {
	    {"LongerFirst", {"1234", "123", "1234"}, {"1234"}},
	    {"ShorterFirst", {"123", "1234"}, {"123", "1234"}},
	    {"Duplicates", {"200", "300", "200"}, {"200", "300"}},
	    {"CaseIgnored", {"Bob", "bo"}, {"Bob"}},
	};
	for (const auto &c : cases) {
		// A fresh pane per case keeps the dialled lists apart.
		CCallPhonesWnd pane{&host};
		ASSERT_TRUE(pane.Create(nullptr, L"Pane", 0x46000000, CRect(0, 0, 289, 489), &frame, 1015));
		for (const char *number : c.dialled) {
			pane.GetSession(1).Reset();
			pane.MakeCall(CStringFromUtf8(number));
		}
		pane.SetComboText(L"typed");
		pane.SendMessage(WM_COMMAND, MAKEWPARAM(W::IDC_CMB_PHONENUMBER, CBN_DROPDOWN),
		                 LPARAM(pane.GetDlgItem(W::IDC_CMB_PHONENUMBER)->m_hWnd));
		auto *box = dynamic_cast<CSkinComboBox *>(pane.GetDlgItem(W::IDC_CMB_PHONENUMBER));
		std::vector<std::string> items;
		for (int i = 0; i < box->GetCount(); ++i) {
			CString item;
			box->GetLBText(i, item);
			items.push_back(U8(item));
		}
		EXPECT_EQ(items, c.listed) << c.name;
		EXPECT_EQ(U8(pane.GetComboText()), "typed") << c.name;
		pane.DestroyWindow();
	}
}

TEST_F(CallPhonesTest, DropDownWithNothingDialledKeepsThePlaceholder)
{
	auto *combo = qobject_cast<QComboBox *>(orvane::win::WidgetOf(wnd.GetDlgItem(W::IDC_CMB_PHONENUMBER)));
	ASSERT_NE(combo, nullptr);
	// Opening the popup sends the drop-down notice first; with nothing dialled the placeholder
	// stays as the only item.
	combo->showPopup(); // the real path: the window hears of it before the list opens
	combo->hidePopup();
	EXPECT_EQ(ListItems(), std::vector<std::string>{""});

	wnd.MakeCall(L"500");
	wnd.GetSession(1).Reset();
	wnd.MakeCall(L"600");
	combo->showPopup();
	combo->hidePopup();
	EXPECT_EQ(ListItems(), (std::vector<std::string>{"500", "600"}));
}

} // namespace
