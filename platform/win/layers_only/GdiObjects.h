// The table of drawing objects behind the handles of win/Gdi.h, for the platform layers.
#pragma once

#include "win/Gdi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>

#include <memory>

namespace orvane::win {

enum class GdiKind { None, Pen, Brush, Font, Bitmap, Region };

struct PenObject {
	int style = PS_SOLID;
	int width = 1;
	COLORREF colour = 0;
};

struct BrushObject {
	bool hollow = false;
	COLORREF colour = 0;
};

struct FontObject {
	LOGFONTW logFont;
	QFont font;
};

struct BitmapObject {
	QImage image; // Format_RGB32
	int bitsPerPixel = 32;
};

QColor ColourOf(COLORREF colour);
COLORREF ColourRef(const QColor &colour);

GdiKind KindOf(HGDIOBJ object);
// Copies of an object's description; false when the handle names no such object.
bool PenOf(HGDIOBJ object, PenObject &pen);
bool BrushOf(HGDIOBJ object, BrushObject &brush);
bool FontOf(HGDIOBJ object, FontObject &font);
// The bitmap's own pixels (drawing into a memory device context changes them); null for no bitmap.
// User-interface thread only while drawing.
std::shared_ptr<BitmapObject> BitmapOf(HGDIOBJ object);
// A new bitmap handle holding the image (converted to 32 bits per pixel); bitsPerPixel is what GetObject reports.
HBITMAP CreateBitmapHandle(const QImage &image, int bitsPerPixel = 32);
// The image of a bitmap handle (a copy); null image for no bitmap.
QImage ImageOfBitmap(HBITMAP bitmap);
// The Qt font a LOGFONT describes.
QFont FontFromLogFont(const LOGFONTW &logFont);
// Decodes device-independent pixel data (header with colour table, then the rows; bits null means the rows
// follow the colour table); null image for what it cannot read.
QImage ImageFromDib(const BITMAPINFO *info, const void *bits, size_t available);

} // namespace orvane::win
