/*
 * Keeps pens, brushes, fonts and bitmaps in one mutex-guarded table under handles that count up
 * from 0x40000000 and are never reused. The Windows-style creation functions add entries, and the
 * lookups copy entries out. Regions are stored outside the table: KindOf and DeleteObject fall
 * back to region calls for any handle the table lacks. Stock objects and system-colour brushes are
 * made once and marked so DeleteObject keeps them. DIB decoding turns 1- to 32-bit DIBs into RGB32
 * images, and GetDIBits writes 24- or 32-bit rows back out.
 */
#include "win/layers_only/GdiObjects.h"

#include "win/Resources.h"
#include "win/layers_only/ResourceStore.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <variant>

namespace orvane::win {

namespace {

using Object = std::variant<PenObject, BrushObject, FontObject, std::shared_ptr<BitmapObject>>;

// objects holds every live object; stock marks those that DeleteObject must keep.
struct Table {
	std::mutex mutex;
	std::unordered_map<HGDIOBJ, Object> objects;
	std::unordered_map<HGDIOBJ, bool> stock;
	// Far above the region handles, so the two kinds never meet.
	std::uintptr_t next = 0x40000000;
};

Table &table()
{
	static Table *t = new Table;
	return *t;
}

HGDIOBJ Add(Object object, bool stock = false)
{
	Table &t = table();
	std::lock_guard lock(t.mutex);
	HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(t.next);
	t.next += 4;
	t.objects.emplace(handle, std::move(object));
	if (stock)
		t.stock[handle] = true;
	return handle;
}

// Copies the entry out under the lock; for bitmaps the copy is a shared_ptr, so the caller shares
// the stored image. A handle of another kind gives false.
template <class T> bool Find(HGDIOBJ handle, T &out)
{
	Table &t = table();
	std::lock_guard lock(t.mutex);
	auto it = t.objects.find(handle);
	if (it == t.objects.end())
		return false;
	if (const T *found = std::get_if<T>(&it->second)) {
		out = *found;
		return true;
	}
	return false;
}

QImage::Format Rgb32() { return QImage::Format_RGB32; }

} // namespace

// Example: RGB(255, 128, 0) becomes QColor(255, 128, 0).
QColor ColourOf(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

COLORREF ColourRef(const QColor &colour) { return RGB(BYTE(colour.red()), BYTE(colour.green()), BYTE(colour.blue())); }

GdiKind KindOf(HGDIOBJ handle)
{
	{
		Table &t = table();
		std::lock_guard lock(t.mutex);
		auto it = t.objects.find(handle);
		if (it != t.objects.end()) {
			// The indexes follow the order of the types in Object, so reordering that variant
			// would change these kinds.
			switch (it->second.index()) {
			case 0:
				return GdiKind::Pen;
			case 1:
				return GdiKind::Brush;
			case 2:
				return GdiKind::Font;
			default:
				return GdiKind::Bitmap;
			}
		}
	}
	// The table lock is released by now; a handle the table lacks is a region only if the region
	// code knows it.
	RECT box;
	return GetRgnBox(static_cast<HRGN>(handle), &box) != RGN_ERROR ? GdiKind::Region : GdiKind::None;
}

bool PenOf(HGDIOBJ handle, PenObject &pen) { return Find(handle, pen); }
bool BrushOf(HGDIOBJ handle, BrushObject &brush) { return Find(handle, brush); }
bool FontOf(HGDIOBJ handle, FontObject &font) { return Find(handle, font); }

std::shared_ptr<BitmapObject> BitmapOf(HGDIOBJ handle)
{
	std::shared_ptr<BitmapObject> bitmap;
	Find(handle, bitmap);
	return bitmap;
}

HBITMAP CreateBitmapHandle(const QImage &image, int bitsPerPixel)
{
	if (image.isNull())
		return nullptr;
	auto bitmap = std::make_shared<BitmapObject>();
	// Every bitmap is stored as RGB32; bitsPerPixel is kept only for what GetObjectW and GetDIBits
	// report.
	bitmap->image = image.convertToFormat(Rgb32());
	bitmap->bitsPerPixel = bitsPerPixel;
	return static_cast<HBITMAP>(Add(Object(std::move(bitmap))));
}

QImage ImageOfBitmap(HBITMAP handle)
{
	std::shared_ptr<BitmapObject> bitmap = BitmapOf(handle);
	// A copy, so changes the caller makes never reach the shared bitmap.
	return bitmap ? bitmap->image.copy() : QImage();
}

QFont FontFromLogFont(const LOGFONTW &logFont)
{
	size_t length = 0;
	while (length < size_t(LF_FACESIZE) && logFont.lfFaceName[length])
		++length;
	QFont font(QString::fromWCharArray(logFont.lfFaceName, int(length)));
	// An empty face name means the application's font.
	if (!length)
		font = QApplication::font();
	font.setStyleStrategy(logFont.lfQuality == DEFAULT_QUALITY || logFont.lfQuality >= ANTIALIASED_QUALITY
	                          ? QFont::PreferDefault
	                          : QFont::NoAntialias);
	// Negative is a character height; positive is a cell height, as in this example: 20 with a
	// metrics height of 24 becomes 20 * 20 / 24 = 16 pixels. Zero gives 12 pixels.
	if (logFont.lfHeight < 0) {
		font.setPixelSize(int(-logFont.lfHeight));
	} else if (logFont.lfHeight > 0) {
		// A cell height: the character height is the cell less the internal leading.
		font.setPixelSize(int(logFont.lfHeight));
		const int cell = QFontMetrics(font).height();
		if (cell > logFont.lfHeight)
			font.setPixelSize(std::max(1, int(logFont.lfHeight) * int(logFont.lfHeight) / cell));
	} else {
		font.setPixelSize(12);
	}
	const LONG weight = logFont.lfWeight;
	// Example: 400 maps to Normal, 700 to Bold, and 0 or less to Normal.
	font.setWeight(weight <= 0    ? QFont::Normal
	               : weight < 250 ? QFont::Thin
	               : weight < 350 ? QFont::Light
	               : weight < 450 ? QFont::Normal
	               : weight < 550 ? QFont::Medium
	               : weight < 650 ? QFont::DemiBold
	               : weight < 750 ? QFont::Bold
	               : weight < 850 ? QFont::ExtraBold
	                              : QFont::Black);
	font.setItalic(logFont.lfItalic != 0);
	font.setUnderline(logFont.lfUnderline != 0);
	font.setStrikeOut(logFont.lfStrikeOut != 0);
	return font;
}

// available is the size of the packed DIB, header through pixels; zero skips all size checks, for
// bits the caller supplies.
QImage ImageFromDib(const BITMAPINFO *info, const void *bits, size_t available)
{
	if (!info)
		return QImage();
	const BITMAPINFOHEADER &h = info->bmiHeader;
	if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
		return QImage();
	const int width = int(h.biWidth);
	const bool topDown = h.biHeight < 0;
	const long long heightLong = topDown ? -static_cast<long long>(h.biHeight) : h.biHeight;
	// Sides above 32768 are refused before any image is made.
	if (width > 32768 || heightLong > 32768)
		return QImage();
	const int height = int(heightLong);
	const int depth = h.biBitCount;
	if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
		return QImage();
	if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32)))
		return QImage();
	const auto *base = reinterpret_cast<const unsigned char *>(info);
	size_t offset = h.biSize;
	DWORD masks[3] = {0, 0, 0};
	if (h.biCompression == BI_BITFIELDS) {
		if (available && offset + 12 > available)
			return QImage();
		std::memcpy(masks, base + offset, 12);
		if (h.biSize == sizeof(BITMAPINFOHEADER))
			offset += 12;
	} else if (depth == 16) {
		// A 16-bit BI_RGB DIB uses 5-5-5 bits for red, green and blue.
		masks[0] = 0x7C00;
		masks[1] = 0x03E0;
		masks[2] = 0x001F;
	}
	// Example: depth 4 with biClrUsed 0 gives 16 entries, and depth 8 with biClrUsed 300 gives
	// 256. Above 8 bits the table is optional and only skipped.
	const size_t colours = depth <= 8
	                           ? (h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t(1) << depth) : size_t(1) << depth)
	                           : size_t(h.biClrUsed);
	const RGBQUAD *palette = reinterpret_cast<const RGBQUAD *>(base + offset);
	offset += colours * sizeof(RGBQUAD);
	// Rows are padded to 4 bytes: a width of 3 at 24 bits gives 72 bits, which is 12 bytes.
	const size_t stride = ((size_t(width) * size_t(depth) + 31) / 32) * 4;
	const unsigned char *rows = bits ? static_cast<const unsigned char *>(bits) : base + offset;
	if (available) {
		const size_t needed = (bits ? 0 : offset) + stride * size_t(height);
		if (needed > available)
			return QImage();
	}
	// Scales a masked field to 0-255: mask 0x7C00 with value 0x7C00 gives shift 10 and max 31, so
	// 255.
	auto channel = [](DWORD value, DWORD mask) -> int {
		if (!mask)
			return 0;
		int shift = 0;
		while (!((mask >> shift) & 1))
			++shift;
		const DWORD max = mask >> shift;
		return int(((value & mask) >> shift) * 255 / max);
	};
	QImage image(width, height, QImage::Format_RGB32);
	for (int y = 0; y < height; ++y) {
		// A bottom-up DIB stores the picture's bottom row first.
		const unsigned char *row = rows + stride * size_t(topDown ? y : height - 1 - y);
		auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
		for (int x = 0; x < width; ++x) {
			switch (depth) {
			case 1:
			case 4:
			case 8: {
				const int perByte = 8 / depth;
				const int byte = row[x / perByte];
				// Example: depth 4 and x = 3 give 2 pixels per byte, byte 1 and shift 0, which is
				// the low nibble.
				const int shift = (perByte - 1 - x % perByte) * depth;
				const size_t index = size_t((byte >> shift) & ((1 << depth) - 1));
				// An index beyond the palette gives black.
				const RGBQUAD c = index < colours ? palette[index] : RGBQUAD{};
				out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
				break;
			}
			case 16: {
				const DWORD v = DWORD(row[x * 2]) | (DWORD(row[x * 2 + 1]) << 8);
				out[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
				break;
			}
			case 24:
				// DIB pixels are stored as blue, green, red.
				out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
				break;
			default: {
				DWORD v;
				std::memcpy(&v, row + x * 4, 4);
				if (h.biCompression == BI_BITFIELDS)
					out[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
				else
					out[x] = qRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
				break;
			}
			}
		}
	}
	return image;
}

} // namespace orvane::win

using namespace orvane::win;

HPEN CreatePen(int style, int width, COLORREF colour)
{
	return static_cast<HPEN>(Add(Object(PenObject{style, width, colour})));
}

HBRUSH CreateSolidBrush(COLORREF colour) { return static_cast<HBRUSH>(Add(Object(BrushObject{false, colour}))); }

HFONT CreateFontIndirectW(const LOGFONTW *logFont)
{
	if (!logFont)
		return nullptr;
	FontObject font;
	font.logFont = *logFont;
	// Forces a terminator, so the face name is cut at LF_FACESIZE - 1 characters.
	font.logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
	font.font = FontFromLogFont(font.logFont);
	return static_cast<HFONT>(Add(Object(std::move(font))));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const wchar_t *face)
{
	LOGFONTW logFont;
	logFont.lfHeight = height;
	logFont.lfWidth = width;
	logFont.lfEscapement = escapement;
	logFont.lfOrientation = orientation;
	logFont.lfWeight = weight;
	logFont.lfItalic = BYTE(italic);
	logFont.lfUnderline = BYTE(underline);
	logFont.lfStrikeOut = BYTE(strikeOut);
	logFont.lfCharSet = BYTE(charSet);
	logFont.lfOutPrecision = BYTE(outPrecision);
	logFont.lfClipPrecision = BYTE(clipPrecision);
	logFont.lfQuality = BYTE(quality);
	logFont.lfPitchAndFamily = BYTE(pitchAndFamily);
	for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
		logFont.lfFaceName[i] = face[i];
	return CreateFontIndirectW(&logFont);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
	// Same size limits as ImageFromDib.
	if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
		return nullptr;
	QImage image(width, height, QImage::Format_RGB32);
	image.fill(Qt::black);
	return CreateBitmapHandle(image, 32);
}

HBITMAP LoadBitmapW(HINSTANCE instance, const wchar_t *name)
{
	HRSRC found = name ? FindResourceW(instance, name, RT_BITMAP) : nullptr;
	const void *data = found ? LockResource(LoadResource(instance, found)) : nullptr;
	const DWORD size = found ? SizeofResource(instance, found) : 0;
	// Data smaller than a header, or a missing resource, gives nullptr.
	if (!data || size < sizeof(BITMAPINFOHEADER))
		return nullptr;
	const auto *info = static_cast<const BITMAPINFO *>(data);
	QImage image = ImageFromDib(info, nullptr, size);
	return image.isNull() ? nullptr : CreateBitmapHandle(image, info->bmiHeader.biBitCount);
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER *header, DWORD init, const void *bits, const BITMAPINFO *info, UINT)
{
	if (!header)
		return nullptr;
	// Without CBM_INIT or data, the result is a black bitmap of the header's size; a zero size
	// makes a null image and so nullptr.
	if (!(init & CBM_INIT) || !bits || !info) {
		QImage image(int(header->biWidth), int(header->biHeight < 0 ? -header->biHeight : header->biHeight),
		             QImage::Format_RGB32);
		if (image.isNull())
			return nullptr;
		image.fill(Qt::black);
		return CreateBitmapHandle(image, 32);
	}
	// available is 0 here, so the caller's buffers go unchecked.
	QImage image = ImageFromDib(info, bits, 0);
	return image.isNull() ? nullptr : CreateBitmapHandle(image, info->bmiHeader.biBitCount);
}

// Each stock index is made once and cached; an unknown index gives nullptr and is not cached, so
// it is tried again on the next call.
HGDIOBJ GetStockObject(int object)
{
	static const auto make = [](int which) -> HGDIOBJ {
		switch (which) {
		case WHITE_BRUSH:
			return Add(Object(BrushObject{false, RGB(255, 255, 255)}), true);
		case LTGRAY_BRUSH:
			return Add(Object(BrushObject{false, RGB(192, 192, 192)}), true);
		case GRAY_BRUSH:
			return Add(Object(BrushObject{false, RGB(128, 128, 128)}), true);
		case DKGRAY_BRUSH:
			return Add(Object(BrushObject{false, RGB(64, 64, 64)}), true);
		case BLACK_BRUSH:
			return Add(Object(BrushObject{false, RGB(0, 0, 0)}), true);
		case NULL_BRUSH:
			return Add(Object(BrushObject{true, 0}), true);
		case WHITE_PEN:
			return Add(Object(PenObject{PS_SOLID, 1, RGB(255, 255, 255)}), true);
		case BLACK_PEN:
			return Add(Object(PenObject{PS_SOLID, 1, RGB(0, 0, 0)}), true);
		case NULL_PEN:
			return Add(Object(PenObject{PS_NULL, 1, 0}), true);
		case SYSTEM_FONT:
		case DEFAULT_GUI_FONT: {
			FontObject font;
			font.logFont.lfHeight = -11;
			font.logFont.lfWeight = which == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
			font.font = FontFromLogFont(font.logFont);
			return Add(Object(std::move(font)), true);
		}
		default:
			return nullptr;
		}
	};
	static std::mutex lock;
	static std::unordered_map<int, HGDIOBJ> made;
	std::lock_guard guard(lock);
	auto it = made.find(object);
	if (it != made.end())
		return it->second;
	HGDIOBJ handle = make(object);
	if (handle)
		made[object] = handle;
	return handle;
}

// Fixed colours; any other index is black.
COLORREF GetSysColor(int index)
{
	switch (index) {
	case COLOR_WINDOW:
		return RGB(255, 255, 255);
	case COLOR_WINDOWTEXT:
	case COLOR_BTNTEXT:
		return RGB(0, 0, 0);
	case COLOR_BTNFACE:
		return RGB(240, 240, 240);
	case COLOR_HIGHLIGHT:
		return RGB(0, 120, 215);
	case COLOR_HIGHLIGHTTEXT:
		return RGB(255, 255, 255);
	case COLOR_GRAYTEXT:
		return RGB(109, 109, 109);
	case COLOR_SCROLLBAR:
		return RGB(200, 200, 200);
	default:
		return RGB(0, 0, 0);
	}
}

// One brush per index, kept for the program's life, and an unknown index gets a black one.
HBRUSH GetSysColorBrush(int index)
{
	static std::mutex lock;
	static std::unordered_map<int, HGDIOBJ> made;
	std::lock_guard guard(lock);
	auto it = made.find(index);
	if (it != made.end())
		return static_cast<HBRUSH>(it->second);
	HGDIOBJ handle = Add(Object(BrushObject{false, GetSysColor(index)}), true);
	made[index] = handle;
	return static_cast<HBRUSH>(handle);
}

// A stock object reports success but stays; a handle the table lacks goes to the region deletion.
BOOL DeleteObject(HGDIOBJ object)
{
	{
		Table &t = table();
		std::lock_guard lock(t.mutex);
		if (t.stock.count(object))
			return TRUE;
		if (t.objects.erase(object))
			return TRUE;
	}
	return DeleteObject(static_cast<HRGN>(object));
}

int GetObjectW(HGDIOBJ object, int size, void *buffer)
{
	// A null buffer returns the size needed; a buffer too small returns 0 and copies nothing.
	auto put = [&](const auto &value) -> int {
		if (!buffer)
			return int(sizeof(value));
		if (size < int(sizeof(value)))
			return 0;
		std::memcpy(buffer, &value, sizeof(value));
		return int(sizeof(value));
	};
	switch (KindOf(object)) {
	case GdiKind::Bitmap: {
		std::shared_ptr<BitmapObject> bitmap = BitmapOf(object);
		BITMAP bm;
		bm.bmWidth = bitmap->image.width();
		bm.bmHeight = bitmap->image.height();
		bm.bmPlanes = 1;
		bm.bmBitsPixel = WORD(bitmap->bitsPerPixel);
		// BITMAP rows are counted in whole 16-bit words: a width of 3 at 24 bits gives 10 bytes.
		bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
		return put(bm);
	}
	case GdiKind::Font: {
		FontObject font;
		FontOf(object, font);
		return put(font.logFont);
	}
	case GdiKind::Brush: {
		BrushObject brush;
		BrushOf(object, brush);
		LOGBRUSH lb;
		// 0 and 1 are the solid and hollow brush styles.
		lb.lbStyle = brush.hollow ? 1 : 0;
		lb.lbColor = brush.colour;
		return put(lb);
	}
	case GdiKind::Pen: {
		PenObject pen;
		PenOf(object, pen);
		LOGPEN lp;
		lp.lopnStyle = UINT(pen.style);
		lp.lopnWidth = POINT{pen.width, 0};
		lp.lopnColor = pen.colour;
		return put(lp);
	}
	default:
		return 0;
	}
}

// With bits null, fills the header from the bitmap and returns its height; with bits, writes only
// 24- or 32-bit BI_RGB rows.
int GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, void *bits, BITMAPINFO *info, UINT)
{
	std::shared_ptr<BitmapObject> bitmap = BitmapOf(handle);
	if (!bitmap || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
		return 0;
	BITMAPINFOHEADER &h = info->bmiHeader;
	const QImage &image = bitmap->image;
	if (!bits) {
		h.biWidth = image.width();
		h.biHeight = image.height();
		h.biPlanes = 1;
		if (h.biBitCount == 0)
			h.biBitCount = WORD(bitmap->bitsPerPixel);
		h.biCompression = BI_RGB;
		h.biSizeImage = DWORD(((size_t(image.width()) * h.biBitCount + 31) / 32) * 4 * size_t(image.height()));
		return image.height();
	}
	const int depth = h.biBitCount;
	if ((depth != 24 && depth != 32) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0)
		return 0;
	const bool topDown = h.biHeight < 0;
	const int height = int(topDown ? -h.biHeight : h.biHeight);
	const int width = int(h.biWidth);
	const size_t stride = ((size_t(width) * size_t(depth) + 31) / 32) * 4;
	auto *out = static_cast<unsigned char *>(bits);
	if (int(start) >= height)
		return 0;
	// Example: height 10, start 8 and 5 lines give a count of 2.
	const int count = int(std::min<UINT>(lines, UINT(height) - start));
	// Scan lines are counted from the bottom of the picture; the buffer holds count of them, in its own order.
	for (int i = 0; i < count; ++i) {
		const int line = int(start) + i;
		const int y = height - 1 - line; // picture row, from the top
		const size_t index = topDown ? size_t(y - (height - int(start) - count)) : size_t(i);
		unsigned char *row = out + stride * index;
		// Zeroing covers the padding, the fourth byte at 32 bits, and rows the image does not
		// have.
		std::memset(row, 0, stride);
		const QRgb *source = y < image.height() ? reinterpret_cast<const QRgb *>(image.constScanLine(y)) : nullptr;
		for (int x = 0; source && x < width && x < image.width(); ++x) {
			unsigned char *p = row + size_t(x) * size_t(depth / 8);
			p[0] = BYTE(qBlue(source[x]));
			p[1] = BYTE(qGreen(source[x]));
			p[2] = BYTE(qRed(source[x]));
		}
	}
	const int copied = count;
	return copied;
}
