/*
 * Emulates the Win32 clipboard for text on top of Qt's clipboard. One shared state tracks the open
 * clipboard: text set between OpenClipboard and CloseClipboard is staged and reaches the desktop
 * only on close, and reads see staged text before the desktop's. Only CF_TEXT and CF_UNICODETEXT
 * are accepted, CF_TEXT going through the ANSI code page. Blocks callers give are kept until
 * emptied or closed; blocks handed out are freed on the next opening, a later read of the same
 * format, or a desktop change while closed. A single head viewer is sent WM_DRAWCLIPBOARD on each
 * change Qt reports.
 */
#include "win/Clipboard.h"

#include "win/CodePage.h"
#include "win/GlobalMemory.h"
#include "win/Wnd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

struct ClipboardState {
	bool open = false;
	HWND openedBy = nullptr;
	// Set by EmptyClipboard: readers then see no desktop text, and CloseClipboard publishes an
	// empty clipboard unless text was staged after.
	bool emptied = false;
	std::optional<std::wstring> staged; // text set during this opening, published at CloseClipboard
	std::map<UINT, HGLOBAL> given;      // blocks handed to SetClipboardData, ours now
	std::map<UINT, HGLOBAL> served;     // blocks handed out by GetClipboardData
	HWND head = nullptr;                // first window of the viewer chain
	// Keeps the dataChanged connection to one, however often OpenClipboard and SetClipboardViewer
	// call listen.
	bool listening = false;
};

ClipboardState &state()
{
	static ClipboardState s;
	return s;
}

// Null off the application's thread or without a QGuiApplication, which makes OpenClipboard and
// SetClipboardViewer fail and reads find no desktop text.
QClipboard *desktopClipboard()
{
	auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
	if (!app || QThread::currentThread() != app->thread())
		return nullptr;
	return QGuiApplication::clipboard();
}

void freeBlocks(std::map<UINT, HGLOBAL> &blocks)
{
	for (auto &[format, block] : blocks)
		GlobalFree(block);
	blocks.clear();
}

// Reads up to the first null or the block's end, whichever comes first, so an unterminated block
// still stops in bounds; null only when the block can't be locked.
std::optional<std::wstring> textOfBlock(UINT format, HGLOBAL block)
{
	const SIZE_T size = GlobalSize(block);
	const void *bytes = GlobalLock(block);
	if (!bytes)
		return std::nullopt;
	std::wstring text;
	if (format == CF_UNICODETEXT) {
		const auto *wide = static_cast<const wchar_t *>(bytes);
		const SIZE_T capacity = size / sizeof(wchar_t);
		SIZE_T length = 0;
		while (length < capacity && wide[length])
			++length;
		text.assign(wide, length);
	} else {
		const auto *narrow = static_cast<const char *>(bytes);
		SIZE_T length = 0;
		while (length < size && narrow[length])
			++length;
		if (length) {
			const int needed = MultiByteToWideChar(CP_ACP, 0, narrow, int(length), nullptr, 0);
			text.resize(size_t(needed));
			MultiByteToWideChar(CP_ACP, 0, narrow, int(length), text.data(), needed);
		}
	}
	GlobalUnlock(block);
	return text;
}

// GHND zero-fills, so the extra element is the terminator: the three characters abc as
// CF_UNICODETEXT take (3 + 1) * 2 = 8 bytes, the last two zero.
HGLOBAL blockOfText(UINT format, const std::wstring &text)
{
	HGLOBAL block = nullptr;
	if (format == CF_UNICODETEXT) {
		block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(wchar_t));
		if (auto *out = static_cast<wchar_t *>(GlobalLock(block))) {
			std::memcpy(out, text.data(), text.size() * sizeof(wchar_t));
			GlobalUnlock(block);
		}
		return block;
	}
	const int needed =
	    text.empty() ? 0 : WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
	block = GlobalAlloc(GHND, SIZE_T(needed) + 1);
	if (auto *out = static_cast<char *>(GlobalLock(block))) {
		if (needed)
			WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out, needed, nullptr, nullptr);
		GlobalUnlock(block);
	}
	return block;
}

// The text the clipboard holds for a reader now: what this opening set, else the desktop's.
std::optional<std::wstring> currentText()
{
	ClipboardState &s = state();
	if (s.staged)
		return s.staged;
	if (s.emptied)
		return std::nullopt;
	QClipboard *clipboard = desktopClipboard();
	const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
	if (!data || !data->hasText())
		return std::nullopt;
	return data->text().toStdWString();
}

// Runs on each desktop change: blocks handed out while closed are freed as stale, then only the
// head viewer is sent WM_DRAWCLIPBOARD.
void tellChain()
{
	ClipboardState &s = state();
	if (!s.open)
		freeBlocks(s.served);
	if (!s.head)
		return;
	// A viewer destroyed without leaving the chain takes the rest of the chain with it; nothing can relink it.
	if (!IsWindow(s.head)) {
		s.head = nullptr;
		return;
	}
	SendMessage(s.head, WM_DRAWCLIPBOARD, 0, 0);
}

// With no clipboard available nothing is connected and listening stays false, so a later call
// tries again.
void listen()
{
	ClipboardState &s = state();
	if (s.listening)
		return;
	QClipboard *clipboard = desktopClipboard();
	if (!clipboard)
		return;
	s.listening = true;
	QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { tellChain(); });
}

} // namespace

// Fails while already open, even for the same owner; a null owner is accepted. Earlier
// GetClipboardData blocks are freed here, so they must not be kept across openings.
BOOL OpenClipboard(HWND owner)
{
	ClipboardState &s = state();
	if (!desktopClipboard())
		return FALSE;
	if (s.open) {
		SetLastError(ERROR_ACCESS_DENIED);
		return FALSE;
	}
	if (owner && !IsWindow(owner)) {
		SetLastError(ERROR_INVALID_WINDOW_HANDLE);
		return FALSE;
	}
	listen();
	freeBlocks(s.served);
	s.open = true;
	s.openedBy = owner;
	s.emptied = false;
	s.staged.reset();
	return TRUE;
}

BOOL CloseClipboard()
{
	ClipboardState &s = state();
	if (!s.open) {
		SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
		return FALSE;
	}
	// A read-only opening leaves changed false and publishes nothing; blocks given to
	// SetClipboardData are freed below, so callers must not touch them after closing.
	const bool changed = s.emptied || s.staged;
	std::optional<std::wstring> text = std::move(s.staged);
	s.staged.reset();
	s.emptied = false;
	s.open = false;
	s.openedBy = nullptr;
	freeBlocks(s.given);
	// Closed before publishing: the viewers told of the change may open the clipboard themselves.
	if (changed) {
		if (QClipboard *clipboard = desktopClipboard()) {
			// Emptied, the clipboard is ours with nothing in it: clear() alone leaves another program's contents
			// where the desktop's clipboard belongs to another program (X11).
			if (text)
				clipboard->setText(QString::fromStdWString(*text));
			else
				clipboard->setMimeData(new QMimeData);
		}
	}
	return TRUE;
}

BOOL EmptyClipboard()
{
	ClipboardState &s = state();
	if (!s.open) {
		SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
		return FALSE;
	}
	s.emptied = true;
	s.staged.reset();
	freeBlocks(s.given);
	return TRUE;
}

// On success the block becomes ours: its text is read and staged now, and a second block for the
// same format frees the first. On any failure the block stays the caller's.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
	ClipboardState &s = state();
	if (!s.open) {
		SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
		return nullptr;
	}
	if (format != CF_TEXT && format != CF_UNICODETEXT) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	HGLOBAL block = static_cast<HGLOBAL>(data);
	std::optional<std::wstring> text = textOfBlock(format, block);
	if (!text) {
		SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	// The Unicode form wins over a converted ANSI one, whichever came first.
	if (format == CF_UNICODETEXT || !s.given.count(CF_UNICODETEXT))
		s.staged = std::move(*text);
	if (auto it = s.given.find(format); it != s.given.end() && it->second != block)
		GlobalFree(it->second);
	s.given[format] = block;
	return data;
}

// Builds a fresh block from the current text on each call and frees the one served before for that
// format, so the caller must not free it or keep it past the next such call.
HGLOBAL GetClipboardData(UINT format)
{
	ClipboardState &s = state();
	if (!s.open) {
		SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
		return nullptr;
	}
	if (format != CF_TEXT && format != CF_UNICODETEXT)
		return nullptr;
	std::optional<std::wstring> text = currentText();
	if (!text)
		return nullptr;
	if (auto it = s.served.find(format); it != s.served.end())
		GlobalFree(it->second);
	HGLOBAL block = blockOfText(format, *text);
	s.served[format] = block;
	return block;
}

// Needs no opening: it reports whether staged or desktop text exists, for either text format.
BOOL IsClipboardFormatAvailable(UINT format)
{
	if (format != CF_TEXT && format != CF_UNICODETEXT)
		return FALSE;
	return currentText() ? TRUE : FALSE;
}

HWND GetOpenClipboardWindow() { return state().open ? state().openedBy : nullptr; }

// Keeps only one head: the new viewer replaces it and is sent WM_DRAWCLIPBOARD at once; the
// previous live head is returned for the caller to keep as its next window.
HWND SetClipboardViewer(HWND newViewer)
{
	ClipboardState &s = state();
	if (!IsWindow(newViewer) || !desktopClipboard())
		return nullptr;
	listen();
	HWND previous = IsWindow(s.head) ? s.head : nullptr;
	s.head = newViewer;
	SendMessage(newViewer, WM_DRAWCLIPBOARD, 0, 0);
	return previous;
}

HWND GetClipboardViewer()
{
	ClipboardState &s = state();
	return IsWindow(s.head) ? s.head : nullptr;
}

// If remove is the head, next becomes the head and FALSE is returned; otherwise WM_CHANGECBCHAIN
// goes to the live head and its nonzero result becomes TRUE.
BOOL ChangeClipboardChain(HWND remove, HWND next)
{
	ClipboardState &s = state();
	if (!remove || !s.head)
		return FALSE;
	if (s.head == remove) {
		s.head = next;
		return FALSE;
	}
	if (!IsWindow(s.head))
		return FALSE;
	return SendMessage(s.head, WM_CHANGECBCHAIN, WPARAM(reinterpret_cast<std::uintptr_t>(remove)),
	                   LPARAM(reinterpret_cast<std::uintptr_t>(next)))
	           ? TRUE
	           : FALSE;
}
