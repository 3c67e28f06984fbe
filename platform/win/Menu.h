// Menus: the program's menu resources, their items and states, and pop-up menus (TrackPopupMenu).
//
// A menu resource is the text resource "MENU"/<id> (resources/menus/<id>.menu, see the README there). Items
// are found by command id (searching sub-menus too) or by position (MF_BYPOSITION).
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

class CWnd;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr DWORD MENU_ITEM_NOT_FOUND = 0xFFFFFFFF; // what Check/EnableMenuItem return for a missing item

struct MENUITEMINFOW {
	UINT cbSize = sizeof(MENUITEMINFOW);
	UINT fMask = 0;
	UINT fType = 0;
	UINT fState = 0;
	UINT wID = 0;
	HMENU hSubMenu = nullptr;
	HBITMAP hbmpChecked = nullptr;
	HBITMAP hbmpUnchecked = nullptr;
	ULONG_PTR dwItemData = 0;
	wchar_t *dwTypeData = nullptr; // the text (MIIM_STRING)
	UINT cch = 0;                  // on reading: the buffer's size in characters
	HBITMAP hbmpItem = nullptr;
};

// A menu resource of the program as a menu bar whose pop-ups are its sub-menus; null when there is none.
HMENU LoadMenuW(HINSTANCE instance, UINT id);
// Builds a menu from resource text (the format of resources/menus); null when the text is malformed.
HMENU LoadMenuFromText(const char *text);
HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command id at the position; 0xFFFFFFFF for a sub-menu or a missing item, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, wchar_t *text, int capacity, UINT flags);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, const wchar_t *text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, const wchar_t *text);
// Replaces the item's text, id and kind; an item that opens a sub-menu keeps its sub-menu unless MF_POPUP
// names another.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, const wchar_t *text);
// DeleteMenu destroys a sub-menu with its item; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Both return the previous state (MF_CHECKED / MF_GRAYED, MF_DISABLED) or MENU_ITEM_NOT_FOUND.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Checks item as a radio item and clears the others in first..last (by command or by position).
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT item, UINT flags);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW *info);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW *info);
// Shows the menu at (x, y) on the screen (the TPM_ alignment flags say which corner or middle that is) and runs
// until an item is chosen or the menu is dismissed; posted messages and timers go on meanwhile. With
// TPM_RETURNCMD the chosen command is the answer (0 for none) and nobody is told; without it the owner gets
// WM_COMMAND (the command, code 0) posted, and the answer is TRUE. FALSE (0) for a missing menu or owner window.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT *rect);

// MFC's menu object. Menus loaded or created through it are destroyed with it; those from FromHandle and
// GetSubMenu belong to their menu.
class CMenu {
public:
	CMenu() = default;
	virtual ~CMenu();
	CMenu(const CMenu &) = delete;
	CMenu &operator=(const CMenu &) = delete;

	static CMenu *FromHandle(HMENU menu);
	BOOL Attach(HMENU menu);
	HMENU Detach();
	HMENU GetSafeHmenu() const { return m_hMenu; }
	operator HMENU() const { return m_hMenu; }

	BOOL LoadMenu(UINT id);
	BOOL CreatePopupMenu();
	BOOL CreateMenu();
	BOOL DestroyMenu();
	CMenu *GetSubMenu(int position) const;
	int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
	UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
	UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
	int GetMenuString(UINT item, CString &text, UINT flags) const;
	BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const wchar_t *text = nullptr);
	BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const wchar_t *text = nullptr);
	BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, const wchar_t *text = nullptr);
	BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
	BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
	UINT CheckMenuItem(UINT item, UINT check) { return UINT(::CheckMenuItem(m_hMenu, item, check)); }
	UINT EnableMenuItem(UINT item, UINT enable) { return UINT(::EnableMenuItem(m_hMenu, item, enable)); }
	BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
	{
		return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
	}
	BOOL SetMenuItemInfo(UINT item, const MENUITEMINFOW *info, BOOL byPosition = FALSE)
	{
		return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info);
	}
	BOOL GetMenuItemInfo(UINT item, MENUITEMINFOW *info, BOOL byPosition = FALSE) const
	{
		return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info);
	}
	BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd *owner, LPCRECT rect = nullptr);

	HMENU m_hMenu = nullptr;

private:
	bool m_owned = false; // created here, so destroyed here
};
