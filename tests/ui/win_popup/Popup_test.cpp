// Pop-up menus: the chosen command comes back (TPM_RETURNCMD) or reaches the owner as WM_COMMAND; the menu shows
// the items' texts and states; a styler sees every menu built.
#include "support/EventWait.h"
#include "win/Menu.h"
#include "win/TestSeams.h"
#include "win/Wnd.h"
#include "win/layers_only/PopupMenu.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what reaches the owner window: each WM_COMMAND id in arrival order, and a count of
// WM_USER + 5 posts. The tests use these to tell whether tracking told the owner anything.
class COwnerWnd : public CWnd {
public:
	// Empty means no WM_COMMAND reached the owner.
	std::vector<UINT> m_commands;
	int m_posted = 0;

protected:
	afx_msg void OnCommandRange(UINT id) { m_commands.push_back(id); }
	afx_msg LRESULT OnPosted(WPARAM, LPARAM)
	{
		++m_posted;
		return 0;
	}
	DECLARE_MESSAGE_MAP()
};

// Any command id from 1 to 60000 reaches OnCommandRange, so the menu's ids 100, 200, 201 and 300
// all land in m_commands.
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
	ON_COMMAND_RANGE(1, 60000, OnCommandRange)
	ON_MESSAGE(WM_USER + 5, OnPosted)
END_MESSAGE_MAP()

const char *kMenu = R"(POPUP "Main"
	MENUITEM 100 "&Sign out"
	SEPARATOR
	POPUP "Language"
		MENUITEM 200 "English" CHECKED
		MENUITEM 201 "Italiano" GRAYED
	END
	MENUITEM 300 "E&xit"
END
)";

// Each test gets a fresh owner and menu. Sub-menu 0 ("Main") holds four entries in this order:
// Sign out, a separator, the Language sub-menu and Exit.
class PopupTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
		// Attach fails on a null HMENU, so a menu text that does not load stops the test here.
		ASSERT_TRUE(menu.Attach(LoadMenuFromText(kMenu)));
	}
	// Clears the hook so a lambda that captures a test's locals is not called after that test
	// ends.
	void TearDown() override { SetPopupMenuHook(nullptr); }
	COwnerWnd owner;
	CMenu menu;
};

TEST_F(PopupTest, ReturnsTheChosenCommandWithoutTellingTheOwner)
{
	struct Case {
		UINT pick;
		UINT expected;
	};
	// pick is what the hook answers as the user's choice, and expected is what TrackPopupMenu must
	// return. 200 lies in the Language sub-menu and still comes back. The greyed 201, a dismissal
	// (0) and 999, which the menu lacks, all give 0.
	const Case cases[] = {{100, 100}, {300, 300}, {200, 200}, {201, 0} /* greyed */, {0, 0} /* dismissed */, {999, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pick);
		// The hook captures c by reference and is replaced on each pass, so every call answers
		// that pass's pick.
		SetPopupMenuHook([&](const PopupMenuShown &) { return c.pick; });
		EXPECT_EQ(UINT(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTBUTTON, 10, 20, &owner)), c.expected);
		// Lets posted messages run, so a stray WM_COMMAND would already be in m_commands when the
		// next line checks.
		RunEventsFor(10);
		EXPECT_TRUE(owner.m_commands.empty());
	}
}

TEST_F(PopupTest, WithoutReturnCmdTheOwnerGetsTheCommand)
{
	SetPopupMenuHook([](const PopupMenuShown &) { return 300u; });
	// Without TPM_RETURNCMD the call returns nonzero on success and the command reaches the owner
	// afterwards. WaitUntil polls for up to 2000 ms.
	EXPECT_TRUE(::TrackPopupMenu(menu.GetSubMenu(0)->m_hMenu, TPM_LEFTBUTTON, 10, 20, 0, owner.m_hWnd, nullptr));
	ASSERT_TRUE(WaitUntil([&] { return !owner.m_commands.empty(); }, 2000));
	EXPECT_EQ(owner.m_commands, std::vector<UINT>{300});

	owner.m_commands.clear();
	SetPopupMenuHook([](const PopupMenuShown &) { return 0u; });
	EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTBUTTON, 10, 20, &owner)) << "dismissing is no failure";
	RunEventsFor(20);
	EXPECT_TRUE(owner.m_commands.empty());
}

TEST_F(PopupTest, ShowsTheItemsAsTheMenuHoldsThem)
{
	PopupMenuShown seen;
	SetPopupMenuHook([&](const PopupMenuShown &shown) {
		seen = shown;
		return 0u;
	});
	// These changes come before tracking, so the snapshot the hook receives must show them: a
	// check on item 100 and a new text at position 2, the Language sub-menu.
	menu.GetSubMenu(0)->CheckMenuItem(100, MF_CHECKED);
	menu.GetSubMenu(0)->ModifyMenu(2, MF_BYPOSITION | MF_STRING, 0, L"Sprache");
	menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 40, 50, &owner);
	// The separator counts as an entry, while the sub-menu's two items sit in subItems rather than
	// at the top level.
	ASSERT_EQ(seen.items.size(), 4u);
	EXPECT_EQ(seen.items[0].id, 100u);
	EXPECT_EQ(seen.items[0].text, CString(L"&Sign out"));
	EXPECT_TRUE(seen.items[0].checked);
	EXPECT_TRUE(seen.items[1].separator);
	EXPECT_EQ(seen.items[2].text, CString(L"Sprache")) << "a renamed sub-menu keeps its items";
	ASSERT_EQ(seen.items[2].subItems.size(), 2u);
	EXPECT_TRUE(seen.items[2].subItems[0].checked);
	EXPECT_FALSE(seen.items[2].subItems[1].enabled);
	EXPECT_EQ(seen.items[3].id, 300u);
	// With no alignment flags, the reported point is the one passed in.
	EXPECT_EQ(seen.at.x, 40);
	EXPECT_EQ(seen.at.y, 50);
}

TEST_F(PopupTest, AlignmentFlagsPlaceTheMenuAroundThePoint)
{
	std::vector<POINT> seen;
	SetPopupMenuHook([&](const PopupMenuShown &shown) {
		seen.push_back(shown.at);
		return 0u;
	});
	CMenu *sub = menu.GetSubMenu(0);
	sub->TrackPopupMenu(TPM_RETURNCMD, 300, 300, &owner);
	sub->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 300, &owner);
	ASSERT_EQ(seen.size(), 2u);
	// seen[0] only records the unaligned case. With right and bottom alignment the menu's top-left
	// lies more than 20 px left of and above the point, so the menu ends at the point.
	EXPECT_LT(seen[1].x, 300 - 20);
	EXPECT_LT(seen[1].y, 300 - 20);
}

TEST_F(PopupTest, PostedMessagesAreHandledWhileTheMenuIsOpen)
{
	// The hook runs inside tracking. Posting and waiting here shows that the menu's loop
	// dispatches messages before a pick is made.
	SetPopupMenuHook([&](const PopupMenuShown &) {
		owner.PostMessage(WM_USER + 5);
		// The menu's run dispatches the post before the pick is made here.
		WaitUntil([&] { return owner.m_posted == 1; }, 2000);
		return 100u;
	});
	EXPECT_EQ(UINT(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner)), 100u);
	EXPECT_EQ(owner.m_posted, 1);
}

TEST_F(PopupTest, StylerSeesEveryMenuAndBadCallsFail)
{
	std::vector<HMENU> styled;
	SetPopupMenuHook([](const PopupMenuShown &) { return 200u; });
	// The styler is called once for each QMenu built, with the HMENU it came from. Here that is
	// first the main menu and then the sub-menu at position 2, so two calls.
	const UINT chosen = orvane::win::TrackPopupMenuStyled(menu.GetSubMenu(0)->m_hMenu, TPM_RETURNCMD, 0, 0,
	                                                      owner.m_hWnd, [&](QMenu &qmenu, HMENU source) {
		                                                      styled.push_back(source);
		                                                      qmenu.setObjectName(QStringLiteral("skinned"));
	                                                      });
	EXPECT_EQ(chosen, 200u);
	ASSERT_EQ(styled.size(), 2u);
	EXPECT_EQ(styled[0], menu.GetSubMenu(0)->m_hMenu);
	EXPECT_EQ(styled[1], menu.GetSubMenu(0)->GetSubMenu(2)->m_hMenu);

	int shown = 0;
	SetPopupMenuHook([&](const PopupMenuShown &) {
		++shown;
		return 100u;
	});
	CWnd gone;
	ASSERT_TRUE(gone.CreateEx(0, L"Owner", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	const HWND stale = gone.m_hWnd;
	gone.DestroyWindow();
	// A stale owner handle and a null menu both fail before the hook runs, so shown stays 0.
	EXPECT_FALSE(::TrackPopupMenu(menu.GetSubMenu(0)->m_hMenu, TPM_RETURNCMD, 0, 0, 0, stale, nullptr));
	EXPECT_FALSE(::TrackPopupMenu(nullptr, TPM_RETURNCMD, 0, 0, 0, owner.m_hWnd, nullptr));
	EXPECT_EQ(shown, 0);
}

} // namespace
