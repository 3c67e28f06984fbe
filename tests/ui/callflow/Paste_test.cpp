// Ctrl+V in the call tab: the clipboard's text joins the number outside the number box; inside it the edit
// field's own paste applies.
#include "CallFlowFixture.h"

#include "core/TextConversions.h"

#include "win/Clipboard.h"
#include "win/GlobalMemory.h"
#include "win/Keyboard.h"

#include <QApplication>

#include <cstring>
#include <set>

namespace {

using W = CCallPhonesWnd;

// PasteTest makes Control look pressed through a fake key state, then sends Ctrl+V either to the
// frame or to a child window.
class PasteTest : public CallFlowTest {
protected:
	void SetUp() override
	{
		CallFlowTest::SetUp();
		// Key state queries are answered from keysDown, so a key counts as pressed only while a
		// test holds it in that set.
		SetKeyStateForTesting([this](int vk) { return keysDown.count(vk) != 0; });
	}
	void TearDown() override
	{
		// Clearing the hook drops the lambda that captures this fixture before the fixture goes
		// away.
		SetKeyStateForTesting({});
		CallFlowTest::TearDown();
	}
	// Replaces the clipboard with text, or empties it for null.
	void PutOnClipboard(const char *text)
	{
		ASSERT_TRUE(OpenClipboard(nullptr));
		EmptyClipboard();
		if (text) {
			// The block includes the terminating null that CF_TEXT needs. Once SetClipboardData
			// succeeds, the clipboard owns the block.
			HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
			std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
			GlobalUnlock(block);
			ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
		}
		ASSERT_TRUE(CloseClipboard());
	}
	// Ctrl+V as the main window sees it while the call tab shows.
	bool CtrlV(HWND target)
	{
		keysDown.insert(VK_CONTROL);
		MSG msg{};
		msg.hwnd = target;
		msg.message = WM_KEYDOWN;
		msg.wParam = 'V';
		// A message for the frame goes through the dial-key path, any other window's through
		// PreTranslateMessage, as the two routes differ.
		const bool handled = target == frame.m_hWnd ? wnd.TranslateDialKey(&msg) : wnd.PreTranslateMessage(&msg);
		// Control is released after the message so later keys do not see it still pressed.
		keysDown.erase(VK_CONTROL);
		return handled;
	}
	std::set<int> keysDown;
};

TEST_F(PasteTest, ClipboardTextJoinsTheNumberWithoutASound)
{
	wnd.SetComboText(L"9");
	PutOnClipboard("1002");
	EXPECT_TRUE(CtrlV(frame.m_hWnd));
	EXPECT_EQ(U8(wnd.GetComboText()), "91002");
	EXPECT_EQ(wnd.GetSession(1).GetDialText(), L"91002");
	EXPECT_TRUE(host.sounds.empty());
	EXPECT_TRUE(Calls().empty());
}

TEST_F(PasteTest, NoTextOnTheClipboardAppendsNothing)
{
	wnd.SetComboText(L"55");
	PutOnClipboard(nullptr);
	EXPECT_TRUE(CtrlV(frame.m_hWnd));
	EXPECT_EQ(U8(wnd.GetComboText()), "55");
}

TEST_F(PasteTest, PasteAfterACallEndedStartsANewNumber)
{
	wnd.SetComboText(L"old");
	wnd.SetClearNumberMark(true);
	PutOnClipboard("sip:200@127.0.0.1");
	EXPECT_TRUE(CtrlV(frame.m_hWnd));
	EXPECT_EQ(U8(wnd.GetComboText()), "sip:200@127.0.0.1");
}

TEST_F(PasteTest, InsideTheNumberBoxTheEditPastesItself)
{
	CWnd *box = wnd.GetDlgItem(W::IDC_CMB_PHONENUMBER);
	ASSERT_NE(box, nullptr);
	box->SetFocus();
	// Focus may arrive only after Qt processes its events, so events are pumped up to 50 times
	// until the box has it.
	for (int i = 0; i < 50 && CWnd::GetFocus() != box; ++i)
		QApplication::processEvents();
	ASSERT_EQ(CWnd::GetFocus(), box);
	wnd.SetComboText(L"7");
	PutOnClipboard("123");
	// False means the window left the key to the edit field instead of appending the text itself.
	EXPECT_FALSE(CtrlV(box->m_hWnd));
	EXPECT_EQ(U8(wnd.GetComboText()), "7") << "the window itself appends nothing";
}

} // namespace
