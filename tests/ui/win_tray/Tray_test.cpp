// The notification-area icon: adding, changing and removing it, and clicks reaching the window.
#include "support/EventWait.h"
#include "win/TestSeams.h"
#include "win/TrayIcon.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The callback message every icon in these tests is added with.
constexpr UINT WM_TRAY = WM_USER + 100;

// Records each WM_TRAY as (wParam, lParam). The click test expects wParam to be the icon id and
// lParam the mouse message.
class CTrayOwner : public CWnd {
public:
	std::vector<std::pair<WPARAM, LPARAM>> m_calls;

protected:
	afx_msg LRESULT OnTray(WPARAM wParam, LPARAM lParam)
	{
		m_calls.emplace_back(wParam, lParam);
		return 0;
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTrayOwner, CWnd)
	ON_MESSAGE(WM_TRAY, OnTray)
END_MESSAGE_MAP()

NOTIFYICONDATAW Data(HWND hWnd, UINT id, UINT flags, const std::wstring &tip, HICON icon = nullptr)
{
	NOTIFYICONDATAW data;
	data.hWnd = hWnd;
	data.uID = id;
	data.uFlags = flags;
	data.uCallbackMessage = WM_TRAY;
	data.hIcon = icon;
	// Copies at most 127 characters of the tip into szTip.
	std::wcsncpy(data.szTip, tip.c_str(), 127);
	return data;
}

class TrayTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(owner.CreateEx(0, L"Tray", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0)); }
	// Deletes every icon the tray still holds, by its hWnd and id, so no icon carries over into
	// the next test.
	void TearDown() override
	{
		for (const TrayIconForTesting &icon : TrayIconsForTesting()) {
			NOTIFYICONDATAW data = Data(icon.hWnd, icon.id, 0, L"");
			Shell_NotifyIconW(NIM_DELETE, &data);
		}
	}
	CTrayOwner owner;
};

TEST_F(TrayTest, AddModifyDeleteKeepWhatIsShown)
{
	// Any handle will do: the icon is kept as given.
	const HICON icon = reinterpret_cast<HICON>(std::uintptr_t(3));
	NOTIFYICONDATAW data = Data(owner.m_hWnd, 128, NIF_MESSAGE | NIF_ICON | NIF_TIP, L"Orvane", icon);
	ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
	// A second add with the same hWnd and id fails.
	EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "the icon exists already";
	std::vector<TrayIconForTesting> shown = TrayIconsForTesting();
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].hWnd, owner.m_hWnd);
	EXPECT_EQ(shown[0].id, 128u);
	EXPECT_EQ(shown[0].callbackMessage, WM_TRAY);
	EXPECT_EQ(shown[0].icon, icon);
	EXPECT_EQ(shown[0].tip, CString(L"Orvane"));
	EXPECT_FALSE(shown[0].inSystemTray) << "offscreen has no system tray";

	// Only the fields the flags name change.
	NOTIFYICONDATAW tipOnly = Data(owner.m_hWnd, 128, NIF_TIP, L"Signed out");
	// With only NIF_TIP set, the tip changes and the icon stays as added.
	ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &tipOnly));
	shown = TrayIconsForTesting();
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].tip, CString(L"Signed out"));
	EXPECT_EQ(shown[0].icon, icon);

	// Id 7 was never added, so modifying or deleting it fails.
	NOTIFYICONDATAW other = Data(owner.m_hWnd, 7, NIF_TIP, L"x");
	EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &other));
	EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &other));
	ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
	EXPECT_TRUE(TrayIconsForTesting().empty());
	// The icon is gone already, so a second delete fails.
	EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
}

TEST_F(TrayTest, TipIsCutTo127Characters)
{
	NOTIFYICONDATAW data = Data(owner.m_hWnd, 1, NIF_TIP, L"");
	// Fills all 128 slots with no terminator. The stored tip must still stop at 127 characters.
	std::wmemset(data.szTip, L'x', 128); // no terminator at all
	ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
	ASSERT_EQ(TrayIconsForTesting().size(), 1u);
	EXPECT_EQ(TrayIconsForTesting()[0].tip.GetLength(), 127);
}

TEST_F(TrayTest, ClicksArriveAsTheCallbackMessageWithTheMouseMessage)
{
	NOTIFYICONDATAW data = Data(owner.m_hWnd, 128, NIF_MESSAGE | NIF_TIP, L"Orvane");
	ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
	// A kind of click and the lParam values it must produce, in order.
	struct Case {
		TrayClick click;
		std::vector<LPARAM> messages;
	};
	// A double click arrives as WM_LBUTTONDBLCLK then WM_LBUTTONUP, with no button-down before it
	// in this list.
	const Case cases[] = {
	    {TrayClick::Left, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
	    {TrayClick::Double, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
	    {TrayClick::Right, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
	    {TrayClick::Middle, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
	};
	for (const Case &c : cases) {
		owner.m_calls.clear();
		// The click succeeds for a known icon. Its messages are posted, so nothing has been
		// handled when it returns.
		ASSERT_TRUE(ClickTrayIconForTesting(owner.m_hWnd, 128, c.click));
		EXPECT_TRUE(owner.m_calls.empty()) << "posted, not sent";
		ASSERT_TRUE(WaitUntil([&] { return owner.m_calls.size() >= c.messages.size(); }, 2000));
		// Waits a little longer so any surplus message arrives and the size check below catches
		// it.
		RunEventsFor(10);
		ASSERT_EQ(owner.m_calls.size(), c.messages.size());
		for (size_t i = 0; i < c.messages.size(); ++i) {
			EXPECT_EQ(owner.m_calls[i].first, WPARAM(128));
			EXPECT_EQ(owner.m_calls[i].second, c.messages[i]);
		}
	}
	// No icon has id 129, so the click fails.
	EXPECT_FALSE(ClickTrayIconForTesting(owner.m_hWnd, 129, TrayClick::Left));
}

TEST_F(TrayTest, RefusedForAMissingWindowAndGoneWithADestroyedOne)
{
	CWnd gone;
	ASSERT_TRUE(gone.CreateEx(0, L"Tray", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	const HWND stale = gone.m_hWnd;
	NOTIFYICONDATAW data = Data(stale, 1, NIF_MESSAGE, L"");
	ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
	gone.DestroyWindow();
	// Destroying the owner removes its icon, so the click fails and the tray list is empty.
	EXPECT_FALSE(ClickTrayIconForTesting(stale, 1, TrayClick::Right));
	EXPECT_TRUE(TrayIconsForTesting().empty());
	// Adding for the destroyed handle, for a null hWnd or with null data fails in each case.
	EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
	NOTIFYICONDATAW none = Data(nullptr, 1, NIF_MESSAGE, L"");
	EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &none));
	EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
}

} // namespace
