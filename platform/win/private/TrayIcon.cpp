/*
 * Shell_NotifyIconW is emulated on Qt tray icons. Each (window, id) pair maps to an entry that
 * holds the callback message, the icon handle, the tip and, when a system tray exists, a shown
 * QSystemTrayIcon. Adding, modifying and deleting work only on the GUI thread. Apply copies only
 * the fields the flags name, then refreshes the shown icon. Qt activation signals go through
 * Deliver, which posts the pair of mouse messages for the click to the owning window as its
 * callback message. Test hooks list the entries, simulate clicks and override whether a tray
 * counts as present.
 */
#include "win/TrayIcon.h"

#include "win/TestSeams.h"
#include "win/Wnd.h"
#include "win/layers_only/ResourceStore.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QThread>

#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct TrayEntry {
	UINT callbackMessage = 0;
	HICON icon = nullptr;
	CString tip;
	std::unique_ptr<QSystemTrayIcon> shown; // null without a system tray
};

using Key = std::pair<HWND, UINT>;

std::optional<bool> &trayForTesting()
{
	// When empty, IsTrayIconShown asks Qt whether a tray exists; when set, its value is the
	// answer.
	static std::optional<bool> present;
	return present;
}

std::map<Key, TrayEntry> &icons()
{
	static std::map<Key, TrayEntry> entries;
	return entries;
}

bool onUiThread()
{
	auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
	return app && QThread::currentThread() == app->thread();
}

CString TipOf(const NOTIFYICONDATAW &data)
{
	const size_t capacity = sizeof(data.szTip) / sizeof(data.szTip[0]);
	size_t length = 0;
	// At most capacity - 1 characters are read, so a tip with no terminator stops at the end of
	// the buffer: for 128 elements, length stops at 127.
	while (length + 1 < capacity && data.szTip[length])
		++length;
	return CString(std::wstring(data.szTip, length));
}

void Apply(TrayEntry &entry, const NOTIFYICONDATAW &data)
{
	if (data.uFlags & NIF_MESSAGE)
		entry.callbackMessage = data.uCallbackMessage;
	if (data.uFlags & NIF_ICON)
		entry.icon = data.hIcon;
	if (data.uFlags & NIF_TIP)
		entry.tip = TipOf(data);
	// The shown icon is refreshed from the whole entry, so a modify that carries only NIF_TIP
	// re-applies the stored icon as well.
	if (entry.shown) {
		entry.shown->setIcon(orvane::win::IconOf(entry.icon));
		entry.shown->setToolTip(QString::fromWCharArray(entry.tip.GetString(), entry.tip.GetLength()));
	}
}

// The mouse messages one click gives, as the window hears them.
bool Deliver(Key key, TrayClick click)
{
	auto it = icons().find(key);
	if (it == icons().end())
		return false;
	const HWND hWnd = key.first;
	if (!IsWindow(hWnd)) {
		// The window went without removing its icon: the icon goes too, rather than linger unanswered.
		icons().erase(it);
		return false;
	}
	const UINT message = it->second.callbackMessage;
	// With no callback message set, the click counts as delivered, but nothing is posted.
	if (!message)
		return true;
	// wParam carries the icon id and lParam the mouse message.
	auto post = [&](UINT mouse) { PostMessage(hWnd, message, WPARAM(key.second), LPARAM(mouse)); };
	switch (click) {
	case TrayClick::Left:
		post(WM_LBUTTONDOWN);
		post(WM_LBUTTONUP);
		break;
	case TrayClick::Double:
		post(WM_LBUTTONDBLCLK);
		post(WM_LBUTTONUP);
		break;
	case TrayClick::Right:
		post(WM_RBUTTONDOWN);
		post(WM_RBUTTONUP);
		break;
	case TrayClick::Middle:
		post(WM_MBUTTONDOWN);
		post(WM_MBUTTONUP);
		break;
	}
	return true;
}

std::unique_ptr<QSystemTrayIcon> MakeShown(Key key)
{
	if (!QSystemTrayIcon::isSystemTrayAvailable())
		return nullptr;
	auto icon = std::make_unique<QSystemTrayIcon>();
	// The icon itself is the context object, so the connection ends with it. The captured key
	// finds the entry anew on each click, so an icon deleted in the meantime gets nothing.
	QObject::connect(icon.get(), &QSystemTrayIcon::activated, icon.get(),
	                 [key](QSystemTrayIcon::ActivationReason reason) {
		                 switch (reason) {
		                 case QSystemTrayIcon::Trigger:
			                 Deliver(key, TrayClick::Left);
			                 break;
		                 case QSystemTrayIcon::DoubleClick:
			                 Deliver(key, TrayClick::Double);
			                 break;
		                 case QSystemTrayIcon::Context:
			                 Deliver(key, TrayClick::Right);
			                 break;
		                 case QSystemTrayIcon::MiddleClick:
			                 Deliver(key, TrayClick::Middle);
			                 break;
		                 default:
			                 break;
		                 }
	                 });
	return icon;
}

} // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
	if (!data || !onUiThread())
		return FALSE;
	const Key key{data->hWnd, data->uID};
	auto it = icons().find(key);
	switch (message) {
	case NIM_ADD: {
		// A duplicate pair or a dead window is refused.
		if (it != icons().end() || !IsWindow(data->hWnd))
			return FALSE;
		TrayEntry &entry = icons()[key];
		// The Qt icon is made before Apply, so Apply sets its icon and tip before it is shown.
		entry.shown = MakeShown(key);
		Apply(entry, *data);
		if (entry.shown)
			entry.shown->show();
		return TRUE;
	}
	case NIM_MODIFY:
		if (it == icons().end())
			return FALSE;
		Apply(it->second, *data);
		return TRUE;
	case NIM_DELETE:
		if (it == icons().end())
			return FALSE;
		// Erasing the entry destroys its QSystemTrayIcon, which removes the icon from the tray.
		icons().erase(it);
		return TRUE;
	default:
		return FALSE;
	}
}

BOOL IsTrayIconShown(HWND hWnd, UINT id)
{
	const auto it = icons().find(Key{hWnd, id});
	if (it == icons().end() || !IsWindow(hWnd))
		return FALSE;
	if (trayForTesting())
		return *trayForTesting() ? TRUE : FALSE;
	// The icon counts as shown only when it has a Qt icon and a tray is still available.
	return it->second.shown && QSystemTrayIcon::isSystemTrayAvailable() ? TRUE : FALSE;
}

void SetSystemTrayForTesting(std::optional<bool> present) { trayForTesting() = present; }

std::vector<TrayIconForTesting> TrayIconsForTesting()
{
	std::vector<TrayIconForTesting> result;
	for (const auto &[key, entry] : icons())
		result.push_back(TrayIconForTesting{key.first, key.second, entry.callbackMessage, entry.icon, entry.tip,
		                                    entry.shown != nullptr});
	return result;
}

bool ClickTrayIconForTesting(HWND hWnd, UINT id, TrayClick click) { return Deliver(Key{hWnd, id}, click); }
