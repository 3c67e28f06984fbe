// Qt input arrives as Win32 messages with Win32 values; Qt's own handling runs only when a message is left
// to DefWindowProc; the standard controls notify their parent.
#include "support/DemoWindow.h"
#include "support/EventWait.h"
#include "win/Keyboard.h"
#include "win/layers_only/QtBridge.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One message as the window procedure saw it, with whether Shift was down at that moment.
struct Seen {
	UINT message;
	WPARAM wParam;
	LPARAM lParam;
	bool shift;
};

class CInputWnd : public CWnd {
public:
	std::vector<Seen> seen;
	// Each message and its point as PreTranslateMessage sees it.
	std::vector<std::pair<UINT, POINT>> stamped; // each input message and its point, as PreTranslateMessage sees it
	BOOL PreTranslateMessage(MSG *msg) override
	{
		stamped.emplace_back(msg->message, msg->pt);
		return CWnd::PreTranslateMessage(msg);
	}
	// The point of the first message of that kind, or nothing when none came through.
	std::optional<POINT> StampOf(UINT message) const
	{
		for (const auto &[seenMessage, point] : stamped)
			if (seenMessage == message)
				return point;
		return std::nullopt;
	}
	// Records only keyboard, mouse, leave and context-menu messages, then passes every message on
	// so the default handling still runs.
	LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
	{
		if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
		    (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE ||
		    message == WM_CONTEXTMENU)
			seen.push_back(Seen{message, wParam, lParam, GetKeyState(VK_SHIFT) < 0});
		return CWnd::WindowProc(message, wParam, lParam);
	}
	std::vector<Seen> Of(UINT message) const
	{
		std::vector<Seen> result;
		for (const Seen &s : seen)
			if (s.message == message)
				result.push_back(s);
		return result;
	}
};

class Input : public testing::Test {
protected:
	void SetUp() override
	{
		// A visible 200 x 100 popup; the Qt events in the tests go to the widget behind it.
		ASSERT_TRUE(window.CreateEx(0, L"Input", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
		widget = orvane::win::WidgetOf(&window);
		ASSERT_NE(widget, nullptr);
	}
	CInputWnd window;
	QWidget *widget = nullptr;
};

TEST_F(Input, KeysArriveAsKeyDownWithVirtualKeyCodes)
{
	struct Case {
		Qt::Key key;
		Qt::KeyboardModifiers modifiers;
		WPARAM vk;
		bool shift;
	};
	// Each row gives the Qt key and modifiers sent and the virtual-key code and Shift state the
	// key-down must carry.
	const Case cases[] = {
	    {Qt::Key_0, Qt::NoModifier, '0', false},
	    {Qt::Key_5, Qt::NoModifier, '5', false},
	    {Qt::Key_9, Qt::NoModifier, '9', false},
	    {Qt::Key_A, Qt::NoModifier, 'A', false},
	    {Qt::Key_Z, Qt::NoModifier, 'Z', false},
	    {Qt::Key_Return, Qt::NoModifier, VK_RETURN, false},
	    {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, false},
	    {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, false},
	    {Qt::Key_Delete, Qt::NoModifier, VK_DELETE, false},
	    {Qt::Key_Backspace, Qt::NoModifier, VK_BACK, false},
	    {Qt::Key_Tab, Qt::NoModifier, VK_TAB, false},
	    {Qt::Key_F1, Qt::NoModifier, VK_F1, false},
	    {Qt::Key_F5, Qt::NoModifier, 0x74, false},
	    {Qt::Key_F12, Qt::NoModifier, VK_F12, false},
	    {Qt::Key_Left, Qt::NoModifier, VK_LEFT, false},
	    {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD7, false},
	    {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY, false},
	    // Shift+digit: Qt may report the digit or the symbol it types; Windows reports the digit key.
	    {Qt::Key_3, Qt::ShiftModifier, '3', true},
	    {Qt::Key_NumberSign, Qt::ShiftModifier, '3', true},
	    {Qt::Key_Exclam, Qt::ShiftModifier, '1', true},
	    {Qt::Key_ParenRight, Qt::ShiftModifier, '0', true},
	    {Qt::Key_Asterisk, Qt::ShiftModifier, '8', true},
	    {Qt::Key_A, Qt::ShiftModifier, 'A', true},
	};
	for (const Case &c : cases) {
		// Cleared each case so every key is counted alone.
		window.seen.clear();
		QTest::keyClick(widget, c.key, c.modifiers);
		std::vector<Seen> downs;
		// With Shift held its own key-down also arrives, so it is left out before counting.
		for (const Seen &s : window.Of(WM_KEYDOWN))
			if (s.wParam != WPARAM(VK_SHIFT))
				downs.push_back(s);
		ASSERT_EQ(downs.size(), 1u) << "key " << std::hex << c.key;
		EXPECT_EQ(downs[0].wParam, c.vk) << "key " << std::hex << c.key;
		EXPECT_EQ(downs[0].shift, c.shift) << "key " << std::hex << c.key;
		// The repeat count in the low word of lParam is 1 for a single press.
		EXPECT_EQ(LOWORD(DWORD_PTR(downs[0].lParam)), 1) << "repeat count";
		EXPECT_FALSE(window.Of(WM_KEYUP).empty());
	}
}

TEST_F(Input, TypingGivesKeyDownThenCharAndAltGivesSysKeys)
{
	QTest::keyClick(widget, Qt::Key_A);
	// The order must be key-down, then the character, then key-up.
	ASSERT_EQ(window.seen.size(), 3u);
	EXPECT_EQ(window.seen[0].message, WM_KEYDOWN);
	EXPECT_EQ(window.seen[1].message, WM_CHAR);
	// The character is lower case because Shift is not held.
	EXPECT_EQ(window.seen[1].wParam, WPARAM('a'));
	EXPECT_EQ(window.seen[2].message, WM_KEYUP);
	// Bit 31 of a key-up's lParam marks the key as released.
	EXPECT_TRUE(DWORD_PTR(window.seen[2].lParam) & 0x80000000u);
	window.seen.clear();
	QTest::keyClick(widget, Qt::Key_S, Qt::AltModifier);
	auto sys = window.Of(WM_SYSKEYDOWN); // Alt itself comes first, as VK_MENU
	ASSERT_EQ(sys.size(), 2u);
	EXPECT_EQ(sys[0].wParam, WPARAM(VK_MENU));
	EXPECT_EQ(sys[1].wParam, WPARAM('S'));
	// Bit 29 is the context code, set when Alt is held.
	EXPECT_TRUE(DWORD_PTR(sys[1].lParam) & (1u << 29)) << "context code: Alt held";
	window.seen.clear();
	QTest::keyClick(widget, Qt::Key_Delete);
	EXPECT_TRUE(window.Of(WM_CHAR).empty()) << "Delete types no character";
}

TEST_F(Input, MouseButtonsDoubleClicksWheelAndLeave)
{
	QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(12, 34));
	QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
	QTest::mouseClick(widget, Qt::RightButton, Qt::ShiftModifier, QPoint(7, 8));
	auto downs = window.Of(WM_LBUTTONDOWN);
	ASSERT_FALSE(downs.empty());
	// The point is packed into lParam, x in the low word and y in the high.
	EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 12);
	EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 34);
	EXPECT_TRUE(downs[0].wParam & MK_LBUTTON);
	EXPECT_EQ(window.Of(WM_LBUTTONDBLCLK).size(), 1u);
	auto right = window.Of(WM_RBUTTONDOWN);
	ASSERT_EQ(right.size(), 1u);
	// Shift held during the click shows as MK_SHIFT beside the button.
	EXPECT_EQ(right[0].wParam, WPARAM(MK_RBUTTON | MK_SHIFT));
	EXPECT_EQ(window.Of(WM_RBUTTONUP).size(), 1u);

	// A delta of 120 upward with Ctrl held must arrive as one wheel step, WHEEL_DELTA, with
	// MK_CONTROL in the key state.
	QWheelEvent wheel(QPointF(10, 10), QPointF(widget->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120),
	                  Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
	QCoreApplication::sendEvent(widget, &wheel);
	auto wheels = window.Of(WM_MOUSEWHEEL);
	ASSERT_EQ(wheels.size(), 1u);
	EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), WHEEL_DELTA);
	EXPECT_EQ(GET_KEYSTATE_WPARAM(wheels[0].wParam), MK_CONTROL);

	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(widget, &leave);
	// A leave without a pending TrackMouseEvent request is not reported.
	EXPECT_TRUE(window.Of(WM_MOUSELEAVE).empty()) << "only after TrackMouseEvent";
	TRACKMOUSEEVENT track;
	track.dwFlags = TME_LEAVE;
	track.hwndTrack = window.m_hWnd;
	ASSERT_TRUE(TrackMouseEvent(&track));
	QCoreApplication::sendEvent(widget, &leave);
	QCoreApplication::sendEvent(widget, &leave);
	// A second leave after the reported one is dropped; another report needs a new
	// TrackMouseEvent.
	EXPECT_EQ(window.Of(WM_MOUSELEAVE).size(), 1u) << "one leave per request";
}

// A message carries where the pointer was at the last pointer input, as a message queue stamps it; the cursor is
// not asked again for every message (on X that is a round trip to the server for each paint and key).
TEST_F(Input, MessagesCarryThePointersPlaceAtTheLastPointerInput)
{
	// If each message asked the cursor, the points would be (3, 4) rather than the press's (150,
	// 120).
	QCursor::setPos(3, 4); // where the cursor query would answer
	const QPoint global(150, 120);
	QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 20), QPointF(global), Qt::LeftButton, Qt::LeftButton,
	                  Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &press);
	QTest::keyClick(widget, Qt::Key_A);
	// The key press after the mouse press keeps the mouse press's point.
	for (UINT message : {UINT(WM_LBUTTONDOWN), UINT(WM_KEYDOWN)}) {
		const auto point = window.StampOf(message);
		ASSERT_TRUE(point) << message;
		EXPECT_EQ(point->x, global.x()) << message;
		EXPECT_EQ(point->y, global.y()) << message;
	}
}

// An edit whose handler swallows 'x' and leaves everything else to the default handling.
class CFilterEdit : public CEdit {
protected:
	afx_msg void OnChar(UINT nChar, UINT, UINT)
	{
		// Only characters handed to Default reach the edit, so "axbx" leaves "ab".
		if (nChar != 'x')
			Default();
	}
	DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFilterEdit, CEdit)
	ON_WM_CHAR()
END_MESSAGE_MAP()

// A button whose handler eats the left button: Qt never sees the press, so there is no click.
class CDeafButton : public CButton {
protected:
	// Both empty handlers keep the button messages from the default handling, so this button,
	// using IDC_APPLY as its id, must not raise an apply.
	afx_msg void OnLButtonDown(UINT, CPoint) {}
	afx_msg void OnLButtonUp(UINT, CPoint) {}
	DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDeafButton, CButton)
	ON_WM_LBUTTONDOWN()
	ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

TEST(QtDefault, RunsOnlyWhenTheMessageIsLeftToDefWindowProc)
{
	CDemoWnd demo;
	ASSERT_TRUE(demo.CreateDemo());
	CFilterEdit edit;
	ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &demo, 201));
	QTest::keyClicks(orvane::win::WidgetOf(&edit), "axbx");
	EXPECT_EQ(edit.GetWindowTextString(), CString(L"ab"));

	CDeafButton deaf;
	ASSERT_TRUE(deaf.Create(L"Deaf", WS_CHILD | WS_VISIBLE, CRect(0, 50, 100, 70), &demo, CDemoWnd::IDC_APPLY));
	QTest::mouseClick(orvane::win::WidgetOf(&deaf), Qt::LeftButton);
	EXPECT_EQ(demo.m_applies, 0);
	// The demo's own apply button still counts a click through the same id.
	QTest::mouseClick(orvane::win::WidgetOf(&demo.m_apply), Qt::LeftButton);
	EXPECT_EQ(demo.m_applies, 1);
}

TEST(Controls, NotifyTheirParentWithWin32Codes)
{
	CDemoWnd demo;
	ASSERT_TRUE(demo.CreateDemo());
	demo.ShowWindow(SW_SHOW);
	QWidget *number = orvane::win::WidgetOf(&demo.m_number);
	QTest::keyClicks(number, "42");
	// Each typed character is one change, so "42" counts two.
	EXPECT_EQ(demo.m_editChanges, 2);
	QTest::keyClicks(number, "a"); // a number box refuses letters: no change
	EXPECT_EQ(demo.m_editChanges, 2);
	demo.m_number.SetWindowText(L"7");
	EXPECT_EQ(demo.m_editChanges, 3) << "setting the text is a change too";

	QTest::mouseClick(orvane::win::WidgetOf(&demo.m_apply), Qt::LeftButton);
	EXPECT_EQ(demo.m_applies, 1);
	// The test expects the apply to copy the number box's text into the status.
	EXPECT_EQ(demo.m_status.GetWindowTextString(), CString(L"7"));

	demo.m_choice.SetCurSel(1);
	// Setting the selection from code raises no change notification; the Down key does.
	EXPECT_EQ(demo.m_choiceChanges, 0) << "the program's own selection is not a user choice";
	demo.m_choice.SetCurSel(0);
	QTest::keyClick(orvane::win::WidgetOf(&demo.m_choice), Qt::Key_Down);
	EXPECT_EQ(demo.m_choiceChanges, 1);
	EXPECT_EQ(demo.m_choice.GetCurSel(), 1);
	CString text;
	// GetLBText returns the item's length: "Busy" is 4 characters.
	EXPECT_EQ(demo.m_choice.GetLBText(1, text), 4);
	EXPECT_EQ(text, CString(L"Busy"));
}

} // namespace
