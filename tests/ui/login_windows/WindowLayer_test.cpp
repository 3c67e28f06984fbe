// Window layer pieces the login windows rely on: the next and previous window in z-order (siblings stack in
// creation order, nothing past either end), and owned windows that a disabled owner leaves enabled.
#include "win/Wnd.h"

#include <gtest/gtest.h>

TEST(NextWindow, SiblingsFollowTheirCreationOrder)
{
	CWnd parent;
	ASSERT_TRUE(parent.Create(nullptr, L"parent", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
	CWnd a, b, c;
	ASSERT_TRUE(a.Create(nullptr, L"a", WS_CHILD | WS_VISIBLE, CRect(0, 50, 10, 60), &parent, 1));
	ASSERT_TRUE(b.Create(nullptr, L"b", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 2));
	ASSERT_TRUE(c.Create(nullptr, L"c", WS_CHILD | WS_VISIBLE, CRect(0, 20, 10, 30), &parent, 3));
	EXPECT_EQ(a.GetNextWindow(GW_HWNDNEXT), &b);
	EXPECT_EQ(b.GetNextWindow(), &c);
	EXPECT_EQ(c.GetNextWindow(), nullptr);
	EXPECT_EQ(c.GetNextWindow(GW_HWNDPREV), &b);
	EXPECT_EQ(a.GetNextWindow(GW_HWNDPREV), nullptr);
	b.DestroyWindow();
	EXPECT_EQ(a.GetNextWindow(), &c) << "a destroyed sibling leaves the order";
	EXPECT_EQ(parent.GetNextWindow(), nullptr) << "a window without parent has no siblings";
}

TEST(OwnedWindows, StayEnabledWhileTheirOwnerIsDisabled)
{
	CWnd owner;
	ASSERT_TRUE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
	CWnd owned;
	ASSERT_TRUE(owned.Create(nullptr, L"owned", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), &owner, 0));
	CWnd control, child;
	ASSERT_TRUE(control.Create(nullptr, L"control", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &owned, 1));
	ASSERT_TRUE(child.Create(nullptr, L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &owner, 1));
	owner.EnableWindow(FALSE);
	EXPECT_FALSE(owner.IsWindowEnabled());
	EXPECT_FALSE(child.IsWindowEnabled()) << "children go with their parent";
	EXPECT_TRUE(owned.IsWindowEnabled());
	EXPECT_TRUE(control.IsWindowEnabled());
	// A window disabled on its own stays disabled.
	owned.EnableWindow(FALSE);
	owner.EnableWindow(TRUE);
	owner.EnableWindow(FALSE);
	EXPECT_FALSE(owned.IsWindowEnabled());
	owner.EnableWindow(TRUE);
	EXPECT_TRUE(child.IsWindowEnabled());
}
