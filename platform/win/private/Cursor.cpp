/*
 * Emulates system cursors on Qt widgets. LoadCursorW hands out the address of a table entry as the
 * handle, for a few standard IDs only. SetCursor records the current handle per thread and, while
 * AskForPointerShape is sending WM_SETCURSOR to a window, sets that window's widget shape and
 * marks it, so that GiveBackOwnPointerShape later unsets only shapes set this way.
 */
#include "win/Cursor.h"

#include "win/layers_only/QtBridge.h"
#include "win/private/PointerShape.h"
#include "win/private/WindowAccess.h"

#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace {

struct SystemCursor {
	WORD id;
	Qt::CursorShape shape;
};

constexpr SystemCursor kSystemCursors[] = {
    {32512, Qt::ArrowCursor}, {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor}, {32646, Qt::SizeAllCursor}, {32649, Qt::PointingHandCursor},
};

// Marks a widget whose shape SetCursor gave, so that the default gives back only what this layer set.
constexpr const char *kShapeGiven = "orvaneShapeGiven";

HCURSOR HandleOf(const SystemCursor &cursor) { return reinterpret_cast<HCURSOR>(const_cast<SystemCursor *>(&cursor)); }

const SystemCursor *CursorOf(HCURSOR handle)
{
	for (const SystemCursor &cursor : kSystemCursors)
		if (HandleOf(cursor) == handle)
			return &cursor;
	return nullptr;
}

thread_local HWND t_asking = nullptr;
thread_local HCURSOR t_current = nullptr;

} // namespace

// Only system cursors load: a module handle, a named resource or an ID outside the table gives
// null.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
	if (hInstance || !IS_INTRESOURCE(lpCursorName))
		return nullptr;
	const WORD id = WORD(reinterpret_cast<std::uintptr_t>(lpCursorName));
	for (const SystemCursor &cursor : kSystemCursors)
		if (cursor.id == id)
			return HandleOf(cursor);
	return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
	const HCURSOR previous = t_current;
	t_current = hCursor;
	if (QWidget *widget = orvane::win::WidgetOf(t_asking)) {
		const SystemCursor *cursor = CursorOf(hCursor);
		// An unknown or null handle hides the pointer on the widget.
		widget->setCursor(cursor ? cursor->shape : Qt::BlankCursor);
		widget->setProperty(kShapeGiven, true);
	}
	return previous;
}

HCURSOR GetCursor() { return t_current; }

namespace orvane::win {

void AskForPointerShape(HWND hWnd, UINT mouseMessage)
{
	// Saving and restoring the outer window lets nested asks each reach their own window's widget.
	const HWND outer = t_asking;
	t_asking = hWnd;
	WindowAccess::Call(hWnd, WM_SETCURSOR, WPARAM(reinterpret_cast<std::uintptr_t>(hWnd)),
	                   MAKELPARAM(WORD(HTCLIENT), WORD(mouseMessage)));
	t_asking = outer;
}

void GiveBackOwnPointerShape(QWidget *widget)
{
	if (!widget || !widget->property(kShapeGiven).toBool())
		return;
	widget->setProperty(kShapeGiven, false);
	widget->unsetCursor();
}

} // namespace orvane::win
