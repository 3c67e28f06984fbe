/*
 * Tests CMenu and the menu functions built on menu handles. They cover loading menu resources by
 * number, reading a menu's structure and item text, changing captions without losing sub-menus,
 * deleting items, check marks, enabling, radio groups, a text menu format read by
 * LoadMenuFromText, and menus built item by item. textOf reads a caption through
 * CMenu::GetMenuString into a CString, and ids lists a pop-up's item ids.
 */
#include "win/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring textOf(CMenu &menu, UINT item, UINT flags)
{
	CString text;
	menu.GetMenuString(item, text, flags);
	return text.str();
}

// The ids of a pop-up in order: 0 for separators, -1 for sub-menus.
std::vector<int> ids(HMENU menu)
{
	std::vector<int> out;
	for (int i = 0; i < GetMenuItemCount(menu); ++i)
		out.push_back(int(GetMenuItemID(menu, i)));
	return out;
}

TEST(Menu, EveryResourceLoads)
{
	// Each resource must load and have a pop-up at position 0; 999 is no resource, so loading it
	// fails.
	for (const UINT id : {130u, 227u, 254u, 264u, 265u, 266u}) {
		CMenu menu;
		EXPECT_TRUE(menu.LoadMenu(id)) << id;
		EXPECT_NE(menu.GetSubMenu(0), nullptr) << id;
	}
	CMenu missing;
	EXPECT_FALSE(missing.LoadMenu(999));
}

TEST(Menu, MainMenuHasItsItemsInOrder)
{
	CMenu menu;
	ASSERT_TRUE(menu.LoadMenu(130));
	CMenu *popup = menu.GetSubMenu(0);
	ASSERT_NE(popup, nullptr);
	// The -1 at position 3 is the sub-menu opened just below.
	EXPECT_EQ(ids(*popup),
	          (std::vector<int>{32775, 0, 32778, -1, 0, 32776, 32777, 0, 32839, 0, 32784, 32785, 0, 32774}));
	CMenu *language = popup->GetSubMenu(3);
	ASSERT_NE(language, nullptr);
	EXPECT_EQ(ids(*language), (std::vector<int>{32844, 32873, 32845, 32846, 32847, 32851, 32871}));
	EXPECT_EQ(textOf(*language, 32847, MF_BYCOMMAND), L"Français");
	EXPECT_EQ(textOf(*popup, 32774, MF_BYCOMMAND), L"&Exit");
}

TEST(Menu, CaptionOfASubMenuItemChangesAndItsItemsStay)
{
	CMenu menu;
	ASSERT_TRUE(menu.LoadMenu(130));
	CMenu *popup = menu.GetSubMenu(0);
	// The raw handle is kept to prove that the very same sub-menu is still attached after the
	// caption change.
	HMENU language = ::GetSubMenu(*popup, 3);
	// By position with MF_STRING and id 0, only the caption is replaced; the item keeps its
	// sub-menu and that sub-menu keeps its seven items.
	EXPECT_TRUE(popup->ModifyMenu(3, MF_BYPOSITION | MF_STRING, 0, L"Langue"));
	EXPECT_EQ(textOf(*popup, 3, MF_BYPOSITION), L"Langue");
	EXPECT_EQ(::GetSubMenu(*popup, 3), language);
	EXPECT_EQ(GetMenuItemCount(language), 7);
	// By command id, items in sub-menus are found too.
	EXPECT_TRUE(popup->ModifyMenu(32844, MF_BYCOMMAND | MF_STRING, 32844, L"English!"));
	EXPECT_EQ(textOf(*popup, 32844, MF_BYCOMMAND), L"English!");
	for (const UINT id : {32845u, 32846u, 32847u, 32851u, 32871u})
		EXPECT_TRUE(popup->DeleteMenu(id, MF_BYCOMMAND));
	EXPECT_EQ(ids(language), (std::vector<int>{32844, 32873}));
	// The item is already gone, so a second delete fails.
	EXPECT_FALSE(popup->DeleteMenu(32845, MF_BYCOMMAND));

	MENUITEMINFOW info;
	info.fMask = MIIM_STRING;
	wchar_t chinese[] = L"中文简体";
	info.dwTypeData = chinese;
	EXPECT_TRUE(popup->SetMenuItemInfo(32873, &info));
	EXPECT_EQ(textOf(*popup, 32873, MF_BYCOMMAND), L"中文简体");
	info.fMask = MIIM_STRING;
	// TRUE selects the item by position, here the sub-menu item; setting only its string leaves
	// the sub-menu attached.
	EXPECT_TRUE(popup->SetMenuItemInfo(3, &info, TRUE));
	EXPECT_EQ(::GetSubMenu(*popup, 3), language);
	wchar_t buffer[3] = {};
	MENUITEMINFOW read;
	read.fMask = MIIM_STRING | MIIM_SUBMENU;
	read.dwTypeData = buffer;
	// A buffer of three characters holds two plus the NUL, so the read truncates to two characters
	// while cch reports the full length of 4, without the NUL.
	read.cch = 3;
	EXPECT_TRUE(popup->GetMenuItemInfo(3, &read, TRUE));
	EXPECT_STREQ(buffer, L"中文");
	EXPECT_EQ(read.cch, 4u);
	EXPECT_EQ(read.hSubMenu, language);
}

TEST(Menu, ChecksEnablesAndRadioGroups)
{
	CMenu menu;
	ASSERT_TRUE(menu.LoadMenu(254));
	CMenu *popup = menu.GetSubMenu(0);
	// CheckMenuItem returns the state before the change, and MENU_ITEM_NOT_FOUND for an id that is
	// not in the menu.
	EXPECT_EQ(popup->CheckMenuItem(32822, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
	EXPECT_EQ(popup->CheckMenuItem(32822, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
	EXPECT_EQ(popup->CheckMenuItem(1, MF_BYCOMMAND | MF_CHECKED), MENU_ITEM_NOT_FOUND);
	// EnableMenuItem also returns the previous state.
	EXPECT_EQ(popup->EnableMenuItem(32826, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
	EXPECT_EQ(popup->GetMenuState(32826, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
	EXPECT_EQ(popup->EnableMenuItem(32826, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);

	EXPECT_TRUE(popup->CheckMenuRadioItem(32820, 32825, 32823, MF_BYCOMMAND));
	// Checking 32824 within the range 32820 to 32825 clears the check that the previous call put
	// on 32823.
	EXPECT_TRUE(popup->CheckMenuRadioItem(32820, 32825, 32824, MF_BYCOMMAND));
	for (const UINT id : {32820u, 32822u, 32823u, 32825u})
		EXPECT_EQ(popup->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED, 0u) << id;
	EXPECT_EQ(popup->GetMenuState(32824, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
	MENUITEMINFOW info;
	info.fMask = MIIM_FTYPE | MIIM_STATE;
	EXPECT_TRUE(popup->GetMenuItemInfo(32824, &info));
	EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
	// By position, the range 0 to 4 with position 0 checked moves the mark to 32820 and clears it
	// from 32824.
	EXPECT_TRUE(popup->CheckMenuRadioItem(0, 4, 0, MF_BYPOSITION));
	EXPECT_EQ(popup->GetMenuState(32820, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
	EXPECT_EQ(popup->GetMenuState(32824, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST(Menu, TextFormatAndBuiltMenus)
{
	// The format nests POPUP "caption" ... END blocks around MENUITEM id "text" lines with
	// optional flags, and SEPARATOR lines. A backslash escapes a quote, and '#' starts a comment
	// that runs to the end of the line.
	HMENU bar = LoadMenuFromText("POPUP \"A \\\"q\\\"\"\n MENUITEM 5 \"Five\" CHECKED GRAYED # note\n"
	                             " SEPARATOR\n POPUP \"Sub\"\n  MENUITEM 6 \"Six\"\n END\nEND\n");
	ASSERT_NE(bar, nullptr);
	HMENU popup = GetSubMenu(bar, 0);
	wchar_t text[16] = {};
	GetMenuStringW(bar, 0, text, 16, MF_BYPOSITION);
	EXPECT_STREQ(text, L"A \"q\"");
	EXPECT_EQ(GetMenuState(popup, 5, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), MF_CHECKED | MF_GRAYED);
	EXPECT_EQ(ids(popup), (std::vector<int>{5, 0, -1}));
	EXPECT_TRUE(DestroyMenu(bar));
	// Destroying the bar also destroys the pop-ups inside it, so the handle taken from it no
	// longer names a menu.
	EXPECT_FALSE(IsMenu(popup));
	// Refused inputs: an unclosed POPUP, a non-numeric id, an id of 70000, a stray END, an unknown
	// flag and an unterminated string.
	for (const char *bad : {"POPUP \"x\"\n", "MENUITEM x \"y\"", "POPUP \"x\"\nMENUITEM 70000 \"y\"\nEND", "END",
	                        "POPUP \"x\" SHINY\nEND", "POPUP \"x\nEND"})
		EXPECT_EQ(LoadMenuFromText(bad), nullptr) << bad;

	CMenu made;
	ASSERT_TRUE(made.CreatePopupMenu());
	EXPECT_TRUE(made.AppendMenu(MF_STRING, 10, L"Ten"));
	EXPECT_TRUE(made.InsertMenu(0, MF_BYPOSITION | MF_STRING, 9, L"Nine"));
	CMenu sub;
	ASSERT_TRUE(sub.CreatePopupMenu());
	sub.AppendMenu(MF_STRING, 11, L"Eleven");
	// Detach hands sub's handle over, and made's new item takes it as its sub-menu.
	EXPECT_TRUE(made.AppendMenu(MF_POPUP, UINT_PTR(sub.Detach()), L"More"));
	EXPECT_EQ(ids(made), (std::vector<int>{9, 10, -1}));
	// By command, the item is found inside the sub-menu as well.
	EXPECT_EQ(textOf(made, 11, MF_BYCOMMAND), L"Eleven");
}

} // namespace
