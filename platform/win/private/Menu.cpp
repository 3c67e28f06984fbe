/*
 * Builds Win32 menus from heap MenuObjects whose addresses serve as HMENUs, each holding a vector
 * of items that may own a sub-menu. A set of live menus lets calls reject stale or foreign
 * handles, and destroy frees a menu with its sub-menus and clears any CMenu wrapper that
 * FromHandle made. Menus come from CreateMenu, CreatePopupMenu or a text parser fed from embedded
 * resources. Item-level calls find their item through locate, by position or by command id. CMenu
 * wraps one handle and destroys it in its destructor only when Attach set its owned flag.
 */
#include "win/Menu.h"

#include "win/EmbeddedResource.h"

#include <QString>

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

struct MenuObject;

struct MenuItem {
	UINT id = 0;
	std::wstring text;
	UINT type = MFT_STRING; // MFT_STRING or MFT_SEPARATOR, with MFT_RADIOCHECK
	UINT state = 0;         // MFS_CHECKED, MFS_GRAYED
	// The item owns this sub-menu: deleting, modifying or replacing the item destroys it, while
	// RemoveMenu only unlinks it.
	MenuObject *subMenu = nullptr;
	ULONG_PTR data = 0;
};

struct MenuObject {
	std::vector<MenuItem> items;
};

// Menus are used on the user-interface thread only; the set guards against stale handles.
std::set<MenuObject *> &liveMenus()
{
	static std::set<MenuObject *> menus;
	return menus;
}

// Wrappers handed out by FromHandle live here, owned by the map, until their menu is destroyed.
std::map<HMENU, std::unique_ptr<CMenu>> &wrappers()
{
	static std::map<HMENU, std::unique_ptr<CMenu>> map;
	return map;
}

// Only addresses from newMenu that are not yet destroyed pass; any other value yields null without
// being dereferenced.
MenuObject *object(HMENU menu)
{
	auto *m = reinterpret_cast<MenuObject *>(menu);
	return menu && liveMenus().count(m) ? m : nullptr;
}

HMENU handle(MenuObject *m) { return reinterpret_cast<HMENU>(m); }

MenuObject *newMenu()
{
	auto *m = new MenuObject;
	liveMenus().insert(m);
	return m;
}

// Erasing from the live set first means a menu is freed once, even if it is reached again through
// another item.
void destroy(MenuObject *m)
{
	if (!m || !liveMenus().erase(m))
		return;
	for (MenuItem &item : m->items)
		destroy(item.subMenu);
	auto it = wrappers().find(handle(m));
	if (it != wrappers().end()) {
		// Clearing the wrapper's handle keeps a cached CMenu from handing out the freed menu.
		it->second->m_hMenu = nullptr;
		wrappers().erase(it);
	}
	delete m;
}

struct Found {
	MenuObject *menu = nullptr;
	size_t index = 0;
	MenuItem *item() const { return menu ? &menu->items[index] : nullptr; }
};

// By position in this menu, or by command id anywhere below it (depth first, as Windows searches).
Found locate(MenuObject *m, UINT item, bool byPosition)
{
	if (!m)
		return {};
	if (byPosition)
		return item < m->items.size() ? Found{m, item} : Found{};
	for (size_t i = 0; i < m->items.size(); ++i) {
		MenuItem &entry = m->items[i];
		// A popup's own id is checked only after its sub-menu has been searched, and separators
		// never match by id.
		if (entry.subMenu) {
			const Found inner = locate(entry.subMenu, item, false);
			if (inner.menu)
				return inner;
			if (entry.id == item)
				return {m, i};
		} else if (!(entry.type & MFT_SEPARATOR) && entry.id == item) {
			return {m, i};
		}
	}
	return {};
}

bool fill(MenuItem &item, UINT flags, UINT_PTR idOrSubMenu, const wchar_t *text)
{
	// Flags without MF_SEPARATOR give a string item; the check, gray and disable bits are copied
	// as given.
	item.type = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
	item.state = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
	if (flags & MF_POPUP) {
		// An unknown popup handle fails the call; callers fill a fresh or copied item, so the menu
		// itself has not changed yet.
		MenuObject *sub = object(reinterpret_cast<HMENU>(idOrSubMenu));
		if (!sub)
			return false;
		item.subMenu = sub;
		item.id = 0xFFFFFFFF;
	} else {
		item.id = UINT(idOrSubMenu);
	}
	if (!(flags & MF_SEPARATOR))
		item.text = text ? text : L"";
	return true;
}

UINT stateOf(const MenuItem &item)
{
	UINT state = item.state & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
	if (item.type & MFT_SEPARATOR)
		state |= MF_SEPARATOR;
	if (item.subMenu)
		state |= MF_POPUP | (UINT(item.subMenu->items.size()) << 8);
	return state;
}

// The resource text: POPUP "text" ... END, MENUITEM <id> "text" [CHECKED] [GRAYED] [RADIO], SEPARATOR, # comments.
class MenuParser {
public:
	explicit MenuParser(const std::wstring &text) : m_text(text) {}

	// Any error or leftover text destroys the partly built tree, sub-menus included, and returns
	// null.
	MenuObject *parse()
	{
		MenuObject *bar = newMenu();
		if (!parseItems(bar, false) || !atEnd()) {
			destroy(bar);
			return nullptr;
		}
		return bar;
	}

private:
	void skipBlank()
	{
		while (m_pos < m_text.size()) {
			if (m_text[m_pos] == L'#') {
				while (m_pos < m_text.size() && m_text[m_pos] != L'\n')
					++m_pos;
			} else if (std::iswspace(m_text[m_pos])) {
				++m_pos;
			} else {
				break;
			}
		}
	}
	bool atEnd()
	{
		skipBlank();
		return m_pos >= m_text.size();
	}
	std::wstring word()
	{
		skipBlank();
		const size_t start = m_pos;
		while (m_pos < m_text.size() && !std::iswspace(m_text[m_pos]) && m_text[m_pos] != L'"' && m_text[m_pos] != L'#')
			++m_pos;
		return m_text.substr(start, m_pos - start);
	}
	// A backslash makes the next character literal, so a backslash before a quote keeps the quote
	// in the text; an unclosed string fails.
	bool quoted(std::wstring &out)
	{
		skipBlank();
		if (m_pos >= m_text.size() || m_text[m_pos] != L'"')
			return false;
		++m_pos;
		out.clear();
		while (m_pos < m_text.size() && m_text[m_pos] != L'"') {
			if (m_text[m_pos] == L'\\' && m_pos + 1 < m_text.size())
				++m_pos;
			out += m_text[m_pos++];
		}
		if (m_pos >= m_text.size())
			return false;
		++m_pos;
		return true;
	}
	// Words after an item up to the end of its line.
	bool options(MenuItem &item)
	{
		for (;;) {
			// Only spaces and tabs are skipped, so options must stay on the item's line; a
			// newline, carriage return or '#' ends them.
			while (m_pos < m_text.size() && (m_text[m_pos] == L' ' || m_text[m_pos] == L'\t'))
				++m_pos;
			if (m_pos >= m_text.size() || m_text[m_pos] == L'\n' || m_text[m_pos] == L'\r' || m_text[m_pos] == L'#')
				return true;
			const std::wstring option = word();
			if (option == L"CHECKED")
				item.state |= MFS_CHECKED;
			else if (option == L"GRAYED")
				item.state |= MF_GRAYED;
			else if (option == L"DISABLED")
				item.state |= MF_DISABLED;
			else if (option == L"RADIO")
				item.type |= MFT_RADIOCHECK;
			else
				return false;
		}
	}
	// A nested list must close with END and fails at end of text; at top level END fails and end
	// of text succeeds.
	bool parseItems(MenuObject *menu, bool nested)
	{
		for (;;) {
			if (atEnd())
				return !nested;
			const size_t mark = m_pos;
			const std::wstring keyword = word();
			MenuItem item;
			if (keyword == L"END") {
				if (!nested) {
					m_pos = mark;
					return false;
				}
				return true;
			}
			if (keyword == L"SEPARATOR") {
				item.type = MFT_SEPARATOR;
			} else if (keyword == L"MENUITEM") {
				const std::wstring number = word();
				wchar_t *end = nullptr;
				// The id must be plain decimal with nothing after it and at most 0xFFFF, e.g.
				// "12a" or "70000" fail.
				const unsigned long id = std::wcstoul(number.c_str(), &end, 10);
				if (number.empty() || *end || id > 0xFFFF || !quoted(item.text) || !options(item))
					return false;
				item.id = UINT(id);
			} else if (keyword == L"POPUP") {
				if (!quoted(item.text) || !options(item))
					return false;
				item.id = 0xFFFFFFFF;
				// The item is pushed before its children are parsed; the copy in the vector shares
				// the sub-menu pointer, so children added later still appear.
				item.subMenu = newMenu();
				menu->items.push_back(item);
				if (!parseItems(item.subMenu, true))
					return false;
				continue;
			} else {
				return false;
			}
			menu->items.push_back(item);
		}
	}

	const std::wstring &m_text;
	size_t m_pos = 0;
};

} // namespace

HMENU LoadMenuFromText(const char *text)
{
	if (!text)
		return nullptr;
	// Null text gives no menu, and text the parser rejects also comes back as a null HMENU.
	const std::wstring wide = QString::fromUtf8(text).toStdWString();
	return handle(MenuParser(wide).parse());
}

HMENU LoadMenuW(HINSTANCE, UINT id)
{
	std::string bytes;
	if (!LoadEmbeddedResource("MENU", int(id), bytes))
		return nullptr;
	return LoadMenuFromText(bytes.c_str());
}

HMENU CreatePopupMenu() { return handle(newMenu()); }
HMENU CreateMenu() { return handle(newMenu()); }

BOOL DestroyMenu(HMENU menu)
{
	MenuObject *m = object(menu);
	if (!m)
		return FALSE;
	// A sub-menu still held by an item is detached first, so the parent never points at freed memory.
	for (MenuObject *parent : liveMenus())
		for (MenuItem &item : parent->items)
			if (item.subMenu == m)
				item.subMenu = nullptr;
	destroy(m);
	return TRUE;
}

BOOL IsMenu(HMENU menu) { return object(menu) != nullptr; }

HMENU GetSubMenu(HMENU menu, int position)
{
	MenuObject *m = object(menu);
	if (!m || position < 0 || size_t(position) >= m->items.size())
		return nullptr;
	return handle(m->items[size_t(position)].subMenu);
}

int GetMenuItemCount(HMENU menu)
{
	MenuObject *m = object(menu);
	return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
	MenuObject *m = object(menu);
	if (!m || position < 0 || size_t(position) >= m->items.size())
		return 0xFFFFFFFF;
	const MenuItem &item = m->items[size_t(position)];
	// Popups report 0xFFFFFFFF and separators 0, whatever id they hold.
	if (item.subMenu)
		return 0xFFFFFFFF;
	return (item.type & MFT_SEPARATOR) ? 0 : item.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
	const Found found = locate(object(menu), item, flags & MF_BYPOSITION);
	return found.menu ? stateOf(*found.item()) : 0xFFFFFFFF;
}

int GetMenuStringW(HMENU menu, UINT item, wchar_t *text, int capacity, UINT flags)
{
	const Found found = locate(object(menu), item, flags & MF_BYPOSITION);
	if (!found.menu)
		return 0;
	const std::wstring &value = found.item()->text;
	// Without a buffer the full length comes back; otherwise the text is cut to capacity - 1 and
	// terminated, e.g. capacity 4 with "Open File" copies "Ope" and returns 3.
	if (!text || capacity <= 0)
		return int(value.size());
	const size_t n = std::min(value.size(), size_t(capacity - 1));
	value.copy(text, n);
	text[n] = 0;
	return int(n);
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, const wchar_t *text)
{
	MenuObject *m = object(menu);
	MenuItem item;
	if (!m || !fill(item, flags, idOrSubMenu, text))
		return FALSE;
	m->items.push_back(item);
	return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, const wchar_t *text)
{
	MenuObject *m = object(menu);
	MenuItem item;
	if (!m || !fill(item, flags, idOrSubMenu, text))
		return FALSE;
	// 0xFFFFFFFF appends, and an unknown position also appends, but an unknown command id fails;
	// by id the new item goes before the match, in whichever sub-menu holds it.
	if (position == 0xFFFFFFFF) {
		m->items.push_back(item);
		return TRUE;
	}
	const Found at = locate(m, position, flags & MF_BYPOSITION);
	if (!at.menu) {
		if (!(flags & MF_BYPOSITION))
			return FALSE;
		m->items.push_back(item);
		return TRUE;
	}
	at.menu->items.insert(at.menu->items.begin() + long(at.index), item);
	return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, const wchar_t *text)
{
	const Found found = locate(object(menu), position, flags & MF_BYPOSITION);
	if (!found.menu)
		return FALSE;
	MenuItem &item = *found.item();
	// Work happens on a copy, so a failed fill leaves the item as it was.
	MenuItem changed = item;
	if (!(flags & MF_POPUP) && item.subMenu) {
		// The caption changes; the sub-menu stays.
		changed.type = MFT_STRING;
		changed.state = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
		changed.text = text ? text : L"";
	} else if (!fill(changed, flags, idOrSubMenu, text)) {
		return FALSE;
	}
	// The item owned its old sub-menu, so one it no longer points at is destroyed.
	if (changed.subMenu != item.subMenu)
		destroy(item.subMenu);
	item = changed;
	return TRUE;
}

static BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroySubMenu)
{
	const Found found = locate(object(menu), position, flags & MF_BYPOSITION);
	if (!found.menu)
		return FALSE;
	// The sub-menu is taken before erase, which invalidates the item reference.
	MenuObject *sub = found.item()->subMenu;
	found.menu->items.erase(found.menu->items.begin() + long(found.index));
	if (destroySubMenu)
		destroy(sub);
	return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
	const Found found = locate(object(menu), item, check & MF_BYPOSITION);
	if (!found.menu)
		return MENU_ITEM_NOT_FOUND;
	MenuItem &entry = *found.item();
	// Only the checked bit changes; the old checked bit is returned, or MENU_ITEM_NOT_FOUND for an
	// unknown item.
	const DWORD previous = entry.state & MF_CHECKED;
	entry.state = (entry.state & ~MF_CHECKED) | (check & MF_CHECKED);
	return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
	const Found found = locate(object(menu), item, enable & MF_BYPOSITION);
	// Gray and disable bits are replaced together, and their old values are returned inside the
	// BOOL.
	if (!found.menu)
		return BOOL(MENU_ITEM_NOT_FOUND);
	MenuItem &entry = *found.item();
	const UINT previous = entry.state & (MF_GRAYED | MF_DISABLED);
	entry.state = (entry.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
	return BOOL(previous);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT item, UINT flags)
{
	MenuObject *m = object(menu);
	if (!m)
		return FALSE;
	const bool byPosition = flags & MF_BYPOSITION;
	Found chosen = locate(m, item, byPosition);
	if (!chosen.menu)
		return FALSE;
	MenuObject *owner = chosen.menu;
	// The range compares positions or ids, as byPosition selects, within the menu that holds the
	// chosen item; separators are skipped, and the chosen item is checked only if it lies inside
	// the range.
	for (size_t i = 0; i < owner->items.size(); ++i) {
		MenuItem &entry = owner->items[i];
		const UINT key = byPosition ? UINT(i) : entry.id;
		if (key < first || key > last || (entry.type & MFT_SEPARATOR))
			continue;
		if (i == chosen.index) {
			entry.state |= MFS_CHECKED;
			entry.type |= MFT_RADIOCHECK;
		} else {
			entry.state &= ~MFS_CHECKED;
		}
	}
	return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW *info)
{
	const Found found = locate(object(menu), item, byPosition);
	if (!found.menu || !info)
		return FALSE;
	MenuItem &entry = *found.item();
	// Type keeps only separator and radio bits, and state only checked and grayed.
	if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
		entry.type = info->fType & (MFT_SEPARATOR | MFT_RADIOCHECK);
	if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
		if (!(entry.type & MFT_SEPARATOR))
			entry.text = info->dwTypeData ? info->dwTypeData : L"";
	}
	if (info->fMask & MIIM_STATE)
		entry.state = info->fState & (MFS_CHECKED | MFS_GRAYED);
	if (info->fMask & MIIM_ID)
		entry.id = info->wID;
	// A null handle detaches and destroys the current sub-menu; an unknown non-null handle fails
	// after earlier masked fields have already been applied.
	if (info->fMask & MIIM_SUBMENU) {
		MenuObject *sub = object(info->hSubMenu);
		if (info->hSubMenu && !sub)
			return FALSE;
		if (sub != entry.subMenu)
			destroy(entry.subMenu);
		entry.subMenu = sub;
	}
	return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW *info)
{
	const Found found = locate(object(menu), item, byPosition);
	if (!found.menu || !info)
		return FALSE;
	const MenuItem &entry = *found.item();
	if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
		info->fType = entry.type;
	if (info->fMask & MIIM_STATE)
		info->fState = entry.state;
	if (info->fMask & MIIM_ID)
		info->wID = entry.id;
	if (info->fMask & MIIM_SUBMENU)
		info->hSubMenu = handle(entry.subMenu);
	if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
		// cch returns the full length either way, e.g. cch 4 with "Save As" copies "Sav" and then
		// sets cch to 7.
		if (info->dwTypeData && info->cch > 0) {
			const size_t n = std::min(entry.text.size(), size_t(info->cch - 1));
			entry.text.copy(info->dwTypeData, n);
			info->dwTypeData[n] = 0;
		}
		info->cch = UINT(entry.text.size());
	}
	return TRUE;
}

CMenu::~CMenu()
{
	// Only a menu taken through Attach is destroyed; FromHandle never sets m_owned.
	if (m_owned && m_hMenu)
		::DestroyMenu(m_hMenu);
}

CMenu *CMenu::FromHandle(HMENU menu)
{
	if (!object(menu))
		return nullptr;
	// One wrapper per handle is made on demand and reused, and destroy frees it, so callers must
	// not keep the pointer after the menu is destroyed.
	auto &slot = wrappers()[menu];
	if (!slot) {
		slot = std::make_unique<CMenu>();
		slot->m_hMenu = menu;
	}
	return slot.get();
}

BOOL CMenu::Attach(HMENU menu)
{
	if (m_hMenu || !object(menu))
		return FALSE;
	m_hMenu = menu;
	m_owned = true;
	return TRUE;
}

HMENU CMenu::Detach()
{
	HMENU menu = m_hMenu;
	m_hMenu = nullptr;
	m_owned = false;
	return menu;
}

BOOL CMenu::LoadMenu(UINT id)
{
	if (m_hMenu)
		return FALSE;
	return Attach(::LoadMenuW(nullptr, id));
}

BOOL CMenu::CreatePopupMenu() { return !m_hMenu && Attach(::CreatePopupMenu()); }
BOOL CMenu::CreateMenu() { return !m_hMenu && Attach(::CreateMenu()); }

BOOL CMenu::DestroyMenu()
{
	// Detach runs first, so the wrapper drops its handle, and the menu is destroyed whether or not
	// it was owned.
	HMENU menu = Detach();
	return menu && ::DestroyMenu(menu);
}

CMenu *CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

int CMenu::GetMenuString(UINT item, CString &text, UINT flags) const
{
	// The length is asked for first, then read into a buffer one longer for the terminator.
	const int n = ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
	std::wstring buffer(size_t(n) + 1, L'\0');
	::GetMenuStringW(m_hMenu, item, buffer.data(), n + 1, flags);
	buffer.resize(size_t(n));
	text = CString(buffer);
	return n;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const wchar_t *text) { return ::AppendMenuW(m_hMenu, flags, id, text); }
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const wchar_t *text)
{
	return ::InsertMenuW(m_hMenu, position, flags, id, text);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, const wchar_t *text)
{
	return ::ModifyMenuW(m_hMenu, position, flags, id, text);
}
