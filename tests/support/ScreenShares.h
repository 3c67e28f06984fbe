// Measures of the server's picture of a pop-up, shared by the tests that open pop-ups on a real X server.
#pragma once

#include <QImage>
#include <QRgb>

#include <functional>

// The skin's menu style (IDR_MENU_DEFAULT): the background of its normal items.
inline constexpr QRgb kSkinMenuBackground = qRgb(0xF9, 0xF8, 0xF7);

// The share of the picture's pixels (x, y) for which counts holds; 0 for an empty picture.
double ShareOf(const QImage &picture, const std::function<bool(int x, int y)> &counts);

// The pixel's colour without its alpha.
inline QRgb ColourAt(const QImage &picture, int x, int y) { return picture.pixel(x, y) & 0xFFFFFF; }
