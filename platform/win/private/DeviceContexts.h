// The device contexts behind HDC handles, for the window layer's own use (painting, the bridge).
#pragma once

#include "win/Gdi.h"

#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace orvane::win {

struct DcState {
	HGDIOBJ pen = nullptr;
	HGDIOBJ brush = nullptr;
	HGDIOBJ font = nullptr;
	HGDIOBJ bitmap = nullptr;
	COLORREF text = RGB(0, 0, 0);
	COLORREF background = RGB(255, 255, 255);
	int backgroundMode = OPAQUE;
	int stretchMode = BLACKONWHITE;
	QPoint position;
	QPoint origin;
	std::optional<QRegion> clip; // device coordinates
};

struct DeviceContext {
	enum class Kind { Window, Memory, Screen, Painter };
	Kind kind = Kind::Screen;
	HWND window = nullptr;
	QPointer<QWidget> widget;             // Window
	std::unique_ptr<QPainter> ownPainter; // Window: opened at the first drawing of a paint
	QPainter *painter = nullptr;          // Painter
	DcState state;
	std::vector<DcState> saved;
};

HDC CreateDeviceContext(DeviceContext::Kind kind, HWND window = nullptr, QPainter *painter = nullptr);
DeviceContext *FindDeviceContext(HDC hdc);
// Ends the device context and releases its handle (its painter is ended first).
bool DestroyDeviceContext(HDC hdc);

// Sets the viewport origin (or moves it by origin); the previous one.
QPoint SetOrigin(HDC hdc, QPoint origin, bool relative);

// The window's background erase, as a paint begins: WM_ERASEBKGND with a device context over the window.
void SendEraseBackground(HWND hWnd);

} // namespace orvane::win
