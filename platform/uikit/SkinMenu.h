// CSkinMenu: a pop-up menu drawn in a menu style of the skin ("IDR_MENU_DEFAULT"): item and highlight colours
// and fonts, the icon area's gradient, separators, the flat border and the item height. LoadMenu and the item
// calls are CMenu's; a sub-menu taken with GetSubMenu keeps the style.
#pragma once

#include "win/CString.h"
#include "win/Menu.h"
#include "win/Wnd.h"

#include <map>
#include <memory>

class CSkinMenu : public CMenu {
public:
	CSkinMenu();
	~CSkinMenu() override;

	// FALSE when the loaded skin has no style of that name (the menu then keeps the style's usual look).
	BOOL SetMenuStyle(LPCTSTR lpszStyleId);
	CString GetMenuStyle() const { return m_style; }

	// The pop-up at the position as a menu of this style; null when there is none. It belongs to this menu.
	CSkinMenu *GetSubMenu(int nPos);

	// Shows the menu at (x, y) in screen coordinates (TPM_ alignment flags) and runs it until an item is chosen or
	// the menu is dismissed. With TPM_RETURNCMD the chosen command is the answer (0 for none) and nothing is sent;
	// otherwise the command is posted to pWnd as WM_COMMAND and the answer says whether one was chosen.
	BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd *pWnd, LPCRECT lpRect = nullptr);

private:
	CString m_style = L"IDR_MENU_DEFAULT";
	std::map<HMENU, std::unique_ptr<CSkinMenu>> m_subMenus;
};
