// Renders any window offscreen, children included, as an image or a PNG file (for snapshots and reviews).
#pragma once

#include "win/Wnd.h"

#include <QImage>

#include <string>

// The window as it would appear on screen; a null image for a null or destroyed window.
QImage RenderWindowImage(HWND hWnd);
// Saves that image as PNG at path (folders are created); false when there is no window or the file fails.
bool SaveWindowPng(HWND hWnd, const std::string &path);
// <build folder>/snapshots/<name>.png, the place tests save their snapshots.
std::string SnapshotPath(const std::string &buildFolder, const std::string &name);
