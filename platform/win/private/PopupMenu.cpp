/*
 * Shows an HMENU as a Qt popup. Build copies the menu's items into a QMenu, QMenu::exec runs it,
 * and the chosen command ID is either returned (TPM_RETURNCMD) or posted to the owner as
 * WM_COMMAND. Each action carries its command ID as a dynamic property. A hook set for testing
 * sees a description of the shown menu and picks a command from inside the menu's own loop.
 */
#include "win/layers_only/PopupMenu.h"

#include "win/Menu.h"
#include "win/TestSeams.h"
#include "win/Wnd.h"
#include "win/layers_only/QtBridge.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

PopupMenuHook &hook()
{
	static PopupMenuHook h;
	return h;
}

constexpr const char *kCommandProperty = "orvaneCommand";

// Fills the Qt menu from the menu's items, in order.
void Build(QMenu &target, HMENU source, const orvane::win::PopupMenuStyler &styler, int depth)
{
	if (styler)
		styler(target, source);
	const int count = GetMenuItemCount(source);
	// Nesting stops at depth 16: a deeper submenu is added but left empty, which also ends a menu
	// that contains itself.
	for (int i = 0; i < count && depth < 16; ++i) {
		wchar_t text[512] = {};
		MENUITEMINFOW info;
		info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
		info.dwTypeData = text;
		info.cch = UINT(std::size(text));
		if (!GetMenuItemInfoW(source, UINT(i), TRUE, &info))
			continue;
		if (info.fType & MFT_SEPARATOR) {
			target.addSeparator();
			continue;
		}
		const QString caption = QString::fromWCharArray(text);
		const bool enabled = !(info.fState & (MF_GRAYED | MF_DISABLED));
		if (info.hSubMenu) {
			QMenu *sub = target.addMenu(caption);
			sub->setEnabled(enabled);
			Build(*sub, info.hSubMenu, styler, depth + 1);
			continue;
		}
		QAction *action = target.addAction(caption);
		action->setProperty(kCommandProperty, info.wID);
		action->setEnabled(enabled);
		if (info.fState & MF_CHECKED) {
			action->setCheckable(true);
			action->setChecked(true);
		}
	}
}

void Describe(const QMenu &menu, std::vector<PopupMenuItem> &items)
{
	for (QAction *action : menu.actions()) {
		PopupMenuItem item;
		item.separator = action->isSeparator();
		item.text = CString(action->text().toStdWString());
		item.enabled = action->isEnabled();
		item.checked = action->isChecked();
		// Separators and submenu entries have no command property, so they read back as ID 0.
		item.id = action->property(kCommandProperty).toUInt();
		if (QMenu *sub = action->menu())
			Describe(*sub, item.subItems);
		items.push_back(std::move(item));
	}
}

QAction *FindCommand(const QMenu &menu, UINT id)
{
	for (QAction *action : menu.actions()) {
		if (QMenu *sub = action->menu()) {
			if (QAction *found = FindCommand(*sub, id))
				return found;
		} else if (!action->isSeparator() && action->property(kCommandProperty).toUInt() == id) {
			return action;
		}
	}
	return nullptr;
}

// Horizontal and vertical placement are chosen independently, with left and top as defaults. For
// example, TPM_RIGHTALIGN on a 120-pixel-wide menu at x=500 puts its left edge at 380.
QPoint Placed(const QMenu &menu, UINT flags, int x, int y)
{
	const QSize size = menu.sizeHint();
	int left = x;
	int top = y;
	if (flags & TPM_RIGHTALIGN)
		left = x - size.width();
	else if (flags & TPM_CENTERALIGN)
		left = x - size.width() / 2;
	if (flags & TPM_BOTTOMALIGN)
		top = y - size.height();
	else if (flags & TPM_VCENTERALIGN)
		top = y - size.height() / 2;
	return QPoint(left, top);
}

} // namespace

PopupMenuHook SetPopupMenuHook(PopupMenuHook newHook)
{
	// Returns the replaced hook so that a test can restore it.
	PopupMenuHook previous = std::move(hook());
	hook() = std::move(newHook);
	return previous;
}

namespace orvane::win {

UINT TrackPopupMenuStyled(HMENU menu, UINT flags, int x, int y, HWND owner, const PopupMenuStyler &styler)
{
	if (!IsMenu(menu) || !IsWindow(owner))
		return 0;
	QMenu popup(WidgetOf(owner));
	Build(popup, menu, styler, 0);
	if (popup.actions().isEmpty())
		return 0;
	UINT chosen = 0;
	// Closing the menu here makes exec return. chosen stays 0 when the menu is dismissed.
	QObject::connect(&popup, &QMenu::triggered, &popup, [&chosen, &popup](QAction *action) {
		chosen = action->property(kCommandProperty).toUInt();
		popup.close();
	});
	const QPoint at = Placed(popup, flags, x, y);
	if (PopupMenuHook test = hook()) {
		// The test answers once the menu is up, from inside its run, as a user would.
		QPointer<QMenu> shown(&popup);
		QObject::connect(&popup, &QMenu::aboutToShow, &popup, [test, shown, at, flags] {
			// Deferred to the next turn of the event loop, so the menu is already up when the hook
			// runs. A pick that matches no enabled command closes the menu with nothing chosen.
			QTimer::singleShot(0, shown, [test, shown, at, flags] {
				if (!shown)
					return;
				PopupMenuShown what;
				what.at = POINT{at.x(), at.y()};
				what.flags = flags;
				Describe(*shown, what.items);
				const UINT pick = test(what);
				QAction *action = pick ? FindCommand(*shown, pick) : nullptr;
				if (action && action->isEnabled())
					action->trigger();
				else
					shown->close();
			});
		});
	}
	// Checked again after exec, because the owner may be destroyed while the menu runs.
	const HWND target = owner;
	popup.exec(at);
	if (flags & TPM_RETURNCMD)
		return chosen;
	if (chosen && IsWindow(target))
		PostMessage(target, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
	// Without TPM_RETURNCMD, TRUE is returned whether or not a command was chosen.
	return TRUE;
}

} // namespace orvane::win

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *)
{
	return BOOL(orvane::win::TrackPopupMenuStyled(menu, flags, x, y, owner, nullptr));
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd *owner, LPCRECT rect)
{
	return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
