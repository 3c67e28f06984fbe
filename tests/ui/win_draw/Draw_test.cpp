// Drawing through device contexts: memory bitmaps, fills, lines, copies, text and fonts, device-independent
// bitmaps, a window's WM_PAINT and WM_ERASEBKGND, and a device context over a painter.
#include "support/WindowSnapshot.h"
#include "win/Bitmap.h"
#include "win/Brush.h"
#include "win/ClientDC.h"
#include "win/DC.h"
#include "win/Font.h"
#include "win/PaintDC.h"
#include "win/Pen.h"
#include "win/Resources.h"
#include "win/Rgn.h"
#include "win/Wnd.h"
#include "win/layers_only/GdiObjects.h"
#include "win/layers_only/PainterDC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// COLORREF keeps red in its low byte, so a masked QImage pixel reads kRed as 0xC80A14 and kBlue as
// 0x0A14C8; the window and painter tests compare against those values.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(200, 10, 20);
constexpr COLORREF kBlue = RGB(10, 20, 200);
// The pen colour of the separator lines, here and in the painted window.
constexpr COLORREF kGrey = RGB(0xBE, 0xBE, 0xBE);

// A memory device context with a white bitmap of its own selected.
struct Canvas {
	// Nothing is drawn yet, so the white fill is what lets At and Ink treat any untouched pixel as
	// kWhite.
	Canvas(int width, int height)
	{
		EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
		EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, width, height));
		// The replaced bitmap is kept so the destructor can select it back before the members are
		// destroyed (bitmap goes before dc), which leaves the bitmap no longer selected when it is
		// deleted.
		old = dc.SelectObject(&bitmap);
		dc.FillSolidRect(0, 0, width, height, kWhite);
	}
	~Canvas() { dc.SelectObject(old); }
	// The pixel at (x, y) as a COLORREF, read back through GetDIBits (24 bits, top-down).
	COLORREF At(int x, int y)
	{
		BITMAP bm;
		bitmap.GetBitmap(&bm);
		BITMAPINFO info{};
		info.bmiHeader.biWidth = bm.bmWidth;
		// A negative height asks for top-down rows, so row y starts at stride * y rather than
		// counting from the bottom.
		info.bmiHeader.biHeight = -bm.bmHeight;
		info.bmiHeader.biBitCount = 24;
		// Rows are padded to whole 32-bit words, e.g. width 40 gives (960 + 31) / 32 * 4 = 120
		// bytes per row.
		const size_t stride = ((size_t(bm.bmWidth) * 24 + 31) / 32) * 4;
		std::vector<BYTE> bits(stride * size_t(bm.bmHeight));
		// The whole bitmap is read on every call; GetDIBits is expected to report one scan line
		// per row.
		EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), bits.data(), &info, DIB_RGB_COLORS), bm.bmHeight);
		const BYTE *p = &bits[stride * size_t(y) + size_t(x) * 3];
		// Each 24-bit DIB pixel is stored blue, green, red, so the bytes are reversed into RGB.
		return RGB(p[2], p[1], p[0]);
	}
	// The box around every pixel that is not white; empty when there is none.
	CRect Ink()
	{
		const QImage image = orvane::win::ImageOfBitmap(bitmap);
		// The box starts inverted (left at the width, right at -1), so the first non-white pixel
		// sets all four edges; if none is found right stays -1.
		CRect box(image.width(), image.height(), -1, -1);
		for (int y = 0; y < image.height(); ++y)
			for (int x = 0; x < image.width(); ++x)
				if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
					box.left = std::min<LONG>(box.left, x);
					box.top = std::min<LONG>(box.top, y);
					box.right = std::max<LONG>(box.right, x + 1);
					box.bottom = std::max<LONG>(box.bottom, y + 1);
				}
		return box.right < 0 ? CRect() : box;
	}
	CDC dc;
	CBitmap bitmap;
	CBitmap *old = nullptr;
};

// Right and bottom edges are exclusive: the fill (2, 3, 6, 5) covers x 2 to 5 and y 3 to 4, so (6,
// 4) and (5, 5) stay white.
TEST(Drawing, FillsAndLinesLandOnTheirPixels)
{
	Canvas canvas(40, 30);
	CBrush brush(kBlue);
	const CRect fill(2, 3, 6, 5);
	canvas.dc.FillRect(&fill, &brush);
	// FillSolidRect takes a width and height, so this paints x 10 to 12 and y 10 to 11.
	canvas.dc.FillSolidRect(10, 10, 3, 2, kRed);
	EXPECT_EQ(canvas.dc.GetBkColor(), kRed) << "FillSolidRect leaves its colour as the background";

	// A row's separator lines: one pixel, from the left edge up to (not including) the right edge.
	CPen pen(PS_SOLID, 1, kGrey);
	// The old pen is restored before pen leaves scope.
	CPen *oldPen = canvas.dc.SelectObject(&pen);
	canvas.dc.MoveTo(20, 0);
	// LineTo does not draw its end point: (30, 0) and later (35, 9) stay white.
	canvas.dc.LineTo(30, 0);
	canvas.dc.MoveTo(35, 5);
	canvas.dc.LineTo(35, 9);
	canvas.dc.SelectObject(oldPen);

	struct Probe {
		int x, y;
		COLORREF colour;
	};
	const Probe probes[] = {
	    {2, 3, kBlue},   {5, 4, kBlue},    {6, 4, kWhite},   {5, 5, kWhite},  {1, 3, kWhite}, {10, 10, kRed},
	    {12, 11, kRed},  {13, 11, kWhite}, {12, 12, kWhite}, {20, 0, kGrey},  {29, 0, kGrey}, {30, 0, kWhite},
	    {20, 1, kWhite}, {35, 5, kGrey},   {35, 8, kGrey},   {35, 9, kWhite},
	};
	for (const Probe &p : probes)
		EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(Drawing, CopiesAndStretchesBetweenMemoryContexts)
{
	// Left half red, right half blue: columns 0 and 1 red, 2 and 3 blue.
	Canvas source(4, 2);
	source.dc.FillSolidRect(0, 0, 2, 2, kRed);
	source.dc.FillSolidRect(2, 0, 2, 2, kBlue);

	Canvas target(20, 10);
	// One-to-one copy at (1, 1): red at x 1 and 2, blue at x 3 and 4, and x 5 untouched.
	EXPECT_TRUE(target.dc.BitBlt(1, 1, 4, 2, &source.dc, 0, 0, SRCCOPY));
	// Twice the size both ways, so each source pixel becomes 2 x 2: red at x 10 to 13, blue at 14
	// to 17, rows 0 to 3, and row 4 white.
	EXPECT_TRUE(target.dc.StretchBlt(10, 0, 8, 4, &source.dc, 0, 0, 4, 2, SRCCOPY));
	// Source pixel (3, 1) is in the blue half, which is what (0, 8) must show.
	EXPECT_TRUE(target.dc.BitBlt(0, 8, 1, 1, &source.dc, 3, 1, SRCCOPY)) << "a source offset";

	EXPECT_EQ(target.At(1, 1), kRed);
	EXPECT_EQ(target.At(2, 2), kRed);
	EXPECT_EQ(target.At(3, 1), kBlue);
	EXPECT_EQ(target.At(4, 2), kBlue);
	EXPECT_EQ(target.At(5, 1), kWhite);
	EXPECT_EQ(target.At(10, 0), kRed);
	EXPECT_EQ(target.At(13, 3), kRed);
	EXPECT_EQ(target.At(14, 0), kBlue);
	EXPECT_EQ(target.At(17, 3), kBlue);
	EXPECT_EQ(target.At(10, 4), kWhite);
	EXPECT_EQ(target.At(0, 8), kBlue);

	// A window's or the screen's context has no pixels to copy from.
	HDC screen = GetDC(nullptr);
	EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, screen, 0, 0, SRCCOPY));
	ReleaseDC(nullptr, screen);
}

TEST(Drawing, SelectObjectHandsBackWhatItReplaced)
{
	CDC dc;
	ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
	CFont first, second;
	LOGFONTW lf;
	lf.lfHeight = -13;
	ASSERT_TRUE(first.CreateFontIndirect(&lf));
	ASSERT_TRUE(second.CreateFontIndirect(&lf));
	// The first select hands back the context's own default font, which must be put back at the
	// end.
	CFont *original = dc.SelectObject(&first);
	ASSERT_NE(original, nullptr);
	EXPECT_EQ(dc.SelectObject(&second), &first);
	EXPECT_EQ(dc.SelectObject(original), &second);
	EXPECT_EQ(dc.GetCurrentFont(), original);

	const int previous = dc.SetBkMode(TRANSPARENT);
	// A fresh context starts opaque with black text, as the next checks assume.
	EXPECT_EQ(previous, OPAQUE);
	EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
	EXPECT_EQ(dc.SetTextColor(kRed), RGB(0, 0, 0));
	EXPECT_EQ(dc.GetTextColor(), kRed);

	// Objects go once; stock ones never.
	HGDIOBJ handle = first.Detach();
	EXPECT_TRUE(DeleteObject(handle));
	// Once deleted the handle names nothing: a second delete fails and selecting it returns no
	// previous object.
	EXPECT_FALSE(DeleteObject(handle));
	EXPECT_EQ(dc.SelectObject(handle), nullptr);
	// Deleting a stock object reports success but leaves it usable, as GetObject then shows.
	EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
	EXPECT_NE(GetObject(GetStockObject(WHITE_BRUSH), sizeof(LOGBRUSH), nullptr), 0);
}

TEST(Drawing, FontsFollowTheirLogFont)
{
	CFont point;
	ASSERT_TRUE(point.CreatePointFont(90, L"Trebuchet MS"));
	LOGFONTW lf;
	ASSERT_EQ(point.GetLogFont(&lf), int(sizeof(LOGFONTW)));
	// Point sizes are in tenths: 90 is 9 points, 9 * 96 / 72 = 12 pixels, stored negative as a
	// character height.
	EXPECT_EQ(lf.lfHeight, -12) << "9 points at 96 pixels per inch";
	EXPECT_STREQ(lf.lfFaceName, L"Trebuchet MS");

	// Taller characters and a heavier weight both show in the ink.
	auto ink = [](LONG height, LONG weight, CRect &box) {
		Canvas canvas(200, 60);
		LOGFONTW desc;
		desc.lfHeight = height;
		desc.lfWeight = weight;
		std::wcscpy(desc.lfFaceName, L"Tahoma");
		CFont font;
		EXPECT_TRUE(font.CreateFontIndirect(&desc));
		CFont *old = canvas.dc.SelectObject(&font);
		// Transparent so only the glyphs, not their background, count as ink.
		canvas.dc.SetBkMode(TRANSPARENT);
		CRect rect(0, 0, 200, 60);
		canvas.dc.DrawText(CString(L"HHHH"), &rect, DT_SINGLELINE | DT_NOPREFIX);
		canvas.dc.SelectObject(old);
		box = canvas.Ink();
		int dark = 0;
		const QImage image = orvane::win::ImageOfBitmap(canvas.bitmap);
		for (int y = 0; y < image.height(); ++y)
			for (int x = 0; x < image.width(); ++x)
				dark += qGray(image.pixel(x, y)) < 128;
		return dark;
	};
	CRect small, large, bold;
	const int smallInk = ink(-11, FW_NORMAL, small);
	ink(-22, FW_NORMAL, large);
	const int boldInk = ink(-11, FW_BOLD, bold);
	EXPECT_GT(small.Height(), 4);
	// Doubling the height from 11 to 22 must grow the ink by more than half.
	EXPECT_GT(large.Height(), small.Height() * 3 / 2);
	EXPECT_GT(boldInk, smallInk);
}

TEST(Drawing, TextIsAlignedByItsFlags)
{
	// The flags say which edge or centre the ink should hug horizontally and vertically.
	struct Case {
		UINT format;
		bool centreX, right, centreY, bottom;
	};
	const Case cases[] = {
	    {DT_SINGLELINE, false, false, false, false},
	    {DT_SINGLELINE | DT_CENTER | DT_VCENTER, true, false, true, false},
	    {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, false, true, false, true},
	    // Without DT_SINGLELINE the vertical flags do nothing.
	    {DT_CENTER | DT_VCENTER | DT_WORDBREAK, true, false, false, false},
	};
	const CRect area(10, 10, 190, 70);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.format);
		Canvas canvas(200, 80);
		canvas.dc.SetBkMode(TRANSPARENT);
		CRect rect = area;
		canvas.dc.DrawText(CString(L"Orvane"), &rect, c.format);
		const CRect ink = canvas.Ink();
		ASSERT_FALSE(ink.IsRectEmpty());
		// The ink must lie inside the layout rectangle whatever the flags.
		EXPECT_TRUE(CRect(area).PtInRect(ink.TopLeft()) && ink.right <= area.right && ink.bottom <= area.bottom);
		const int leftGap = ink.left - area.left, rightGap = area.right - ink.right;
		const int topGap = ink.top - area.top, bottomGap = area.bottom - ink.bottom;
		// Horizontal placement gets a 4-pixel tolerance; vertical placement below allows 6 at the
		// edges.
		if (c.centreX)
			EXPECT_LE(std::abs(leftGap - rightGap), 4);
		else if (c.right)
			EXPECT_LT(rightGap, 4);
		else
			EXPECT_LT(leftGap, 4);
		if (c.centreY)
			EXPECT_LE(std::abs(topGap - bottomGap), 4);
		else if (c.bottom)
			EXPECT_LT(bottomGap, 6);
		else
			EXPECT_LT(topGap, 6);
	}
}

TEST(Drawing, TextBackgroundEllipsisAndMeasure)
{
	Canvas canvas(200, 40);
	canvas.dc.SetTextColor(RGB(0, 0, 0));
	canvas.dc.SetBkColor(kRed);
	CRect rect(0, 0, 200, 20);
	// Opaque mode is the default, so the text cell is filled with the red background colour.
	canvas.dc.DrawText(CString(L"ab"), &rect, DT_SINGLELINE);
	// (1, 1) lies inside the cell of "ab"; (150, 1) is far right of it.
	EXPECT_EQ(canvas.At(1, 1), kRed) << "the opaque mode fills behind the text";
	EXPECT_EQ(canvas.At(150, 1), kWhite) << "only behind the text";

	// Clear the canvas so the ellipsis check sees only the next text.
	canvas.dc.FillSolidRect(0, 0, 200, 40, kWhite);
	canvas.dc.SetBkMode(TRANSPARENT);
	const CString longText(L"a long line of text that cannot fit");
	CRect narrow(0, 0, 60, 20);
	canvas.dc.DrawText(longText, &narrow, DT_SINGLELINE | DT_END_ELLIPSIS);
	EXPECT_LE(canvas.Ink().right, 60);
	// The ink must reach past 40 pixels, so the text was shortened to fit the 60 pixels rather
	// than left out.
	EXPECT_GT(canvas.Ink().right, 40) << "cut with an ellipsis, not dropped";

	CRect measured(5, 5, 5, 5);
	// With DT_CALCRECT the rectangle is resized to the text, keeping its left and top, and the
	// return value is the text height.
	const int height = canvas.dc.DrawText(CString(L"Orvane"), &measured, DT_SINGLELINE | DT_CALCRECT);
	const CSize extent = canvas.dc.GetTextExtent(CString(L"Orvane"));
	EXPECT_EQ(measured.Width(), extent.cx);
	EXPECT_EQ(measured.Height(), height);
	EXPECT_EQ(measured.left, 5);
}

// A 3 x 2 picture in every depth: red, green, blue over white, black, blue.
std::vector<BYTE> Dib(int depth, bool topDown)
{
	// Rows top to bottom; Dib lays them out in file order itself.
	const COLORREF pixels[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
	                               {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 255)}};
	// Index 0 is black, which index also returns for any colour not in the table.
	const COLORREF palette[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
	auto index = [&](COLORREF c) {
		for (int i = 0; i < 5; ++i)
			if (palette[i] == c)
				return i;
		return 0;
	};
	// Depth 1 gets a two-entry table, depths 4 and 8 the five entries of palette, and deeper
	// pictures none.
	const int colours = depth <= 8 ? (depth == 1 ? 2 : 5) : 0;
	// Row bytes padded to 4: depth 1, 4 and 8 give 4, depth 16 gives 8, depth 24 and 32 give 12.
	const size_t stride = ((3 * size_t(depth) + 31) / 32) * 4;
	std::vector<BYTE> data(sizeof(BITMAPINFOHEADER) + size_t(colours) * 4 + stride * 2, 0);
	BITMAPINFOHEADER header;
	header.biWidth = 3;
	// A negative height marks the rows as stored top-down.
	header.biHeight = topDown ? -2 : 2;
	header.biBitCount = WORD(depth);
	header.biClrUsed = DWORD(colours);
	std::memcpy(data.data(), &header, sizeof(header));
	for (int i = 0; i < colours; ++i) {
		// A two-colour picture maps black to 0 and everything else to 1.
		const COLORREF c = depth == 1 ? (i ? RGB(255, 255, 255) : 0) : palette[i];
		BYTE *q = &data[sizeof(header) + size_t(i) * 4];
		// Colour table entries are stored blue, green, red, with the fourth byte left zero.
		q[0] = GetBValue(c), q[1] = GetGValue(c), q[2] = GetRValue(c);
	}
	BYTE *rows = &data[sizeof(header) + size_t(colours) * 4];
	for (int y = 0; y < 2; ++y) {
		// Bottom-up storage puts picture row 0 in the last stored row.
		BYTE *row = rows + stride * size_t(topDown ? y : 1 - y);
		for (int x = 0; x < 3; ++x) {
			const COLORREF c = pixels[y][x];
			switch (depth) {
			case 1:
				// The first pixel takes the high bit; any non-black colour becomes 1, which the
				// table maps to white.
				row[0] |= BYTE((c ? 1 : 0) << (7 - x));
				break;
			case 4:
				// Two pixels per byte, the even one in the high nibble: x 0 and 1 share byte 0, x
				// 2 takes the high nibble of byte 1.
				row[x / 2] |= BYTE(index(c) << (x % 2 ? 0 : 4));
				break;
			case 8:
				row[x] = BYTE(index(c));
				break;
			case 16: {
				// Five bits per channel, red highest: pure red gives (255 >> 3) << 10 = 0x7C00,
				// stored low byte first.
				const WORD v = WORD(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3));
				row[x * 2] = BYTE(v), row[x * 2 + 1] = BYTE(v >> 8);
				break;
			}
			default: {
				// 24 and 32 bits store blue, green, red; at 32 bits the fourth byte stays zero.
				BYTE *p = row + x * (depth / 8);
				p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
			}
			}
		}
	}
	return data;
}

TEST(Drawing, DeviceIndependentBitmapsInEveryDepth)
{
	for (int depth : {1, 4, 8, 16, 24, 32}) {
		for (bool topDown : {false, true}) {
			SCOPED_TRACE(std::to_string(depth) + (topDown ? " top-down" : " bottom-up"));
			const std::vector<BYTE> data = Dib(depth, topDown);
			const auto *info = reinterpret_cast<const BITMAPINFO *>(data.data());
			// The pixels follow the header and the colour table that Dib wrote.
			const BYTE *bits = data.data() + sizeof(BITMAPINFOHEADER) + info->bmiHeader.biClrUsed * 4;
			Canvas canvas(6, 4);
			// Stretching 3 x 2 to 6 x 4 doubles every pixel; the result is the number of source
			// scan lines, 2.
			EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 6, 4, 0, 0, 3, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
			// At depth 1 red, green and blue all became white, so only the black middle pixel of
			// the lower row stays dark.
			if (depth == 1) {
				EXPECT_EQ(canvas.At(0, 0), kWhite);
				EXPECT_EQ(canvas.At(0, 2), kWhite);
				EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 0));
				EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 0));
				EXPECT_EQ(canvas.At(4, 3), kWhite);
				continue;
			}
			// Each probe maps back by halving: (3, 1) is source (1, 0) green, (2, 2) is source (1,
			// 1) black.
			EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
			EXPECT_EQ(canvas.At(3, 1), RGB(0, 255, 0));
			EXPECT_EQ(canvas.At(5, 0), RGB(0, 0, 255));
			EXPECT_EQ(canvas.At(1, 3), RGB(255, 255, 255));
			EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 0));
			EXPECT_EQ(canvas.At(5, 3), RGB(0, 0, 255));
		}
	}
	// Malformed headers are refused, not read past.
	std::vector<BYTE> bad = Dib(24, false);
	// A depth of 7 is no valid DIB depth, so the call must draw nothing and return 0.
	reinterpret_cast<BITMAPINFOHEADER *>(bad.data())->biBitCount = 7;
	Canvas canvas(2, 2);
	// With no colour table at 24 bits the pixels begin right after the 40-byte header.
	EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 1, 1, 0, 0, 1, 1, bad.data() + 40,
	                        reinterpret_cast<const BITMAPINFO *>(bad.data()), DIB_RGB_COLORS, SRCCOPY),
	          0);
}

TEST(Drawing, ABitmapResourceReadsAsTheFileReaderSeesIt)
{
	HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(255), RT_BITMAP);
	ASSERT_NE(found, nullptr);
	// A bitmap resource holds the DIB header, colour table and pixels, without a file header.
	const auto *packed = static_cast<const BYTE *>(LockResource(LoadResource(nullptr, found)));
	const DWORD size = SizeofResource(nullptr, found);
	// The same data as a file, for Qt's own reader.
	const auto *header = reinterpret_cast<const BITMAPINFOHEADER *>(packed);
	// Up to 8 bits a zero biClrUsed means a full table, e.g. 256 entries, 1024 bytes, at 8 bits.
	const DWORD colours =
	    header->biBitCount <= 8 ? (header->biClrUsed ? header->biClrUsed : 1u << header->biBitCount) : 0;
	BITMAPFILEHEADER file;
	// The "BM" signature, and the pixel offset counts the file header, the DIB header and the
	// colour table.
	file.bfType = 0x4D42;
	file.bfSize = DWORD(sizeof(file)) + size;
	file.bfOffBits = DWORD(sizeof(file)) + header->biSize + colours * 4;
	QByteArray bytes(reinterpret_cast<const char *>(&file), sizeof(file));
	bytes.append(reinterpret_cast<const char *>(packed), int(size));
	const QImage expected = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
	ASSERT_FALSE(expected.isNull());

	CBitmap bitmap;
	ASSERT_TRUE(bitmap.LoadBitmap(255));
	BITMAP bm;
	ASSERT_EQ(bitmap.GetBitmap(&bm), int(sizeof(BITMAP)));
	EXPECT_EQ(bm.bmWidth, expected.width());
	EXPECT_EQ(bm.bmHeight, expected.height());
	EXPECT_EQ(bm.bmBitsPixel, header->biBitCount);
	// The loaded bitmap must match what Qt's BMP reader makes of the same bytes, pixel for pixel.
	EXPECT_EQ(orvane::win::ImageOfBitmap(bitmap), expected);
	// Loading an id that has no resource fails.
	EXPECT_FALSE(CBitmap().LoadBitmap(9999));
}

TEST(Drawing, RegionCarvedPixelByPixel)
{
	// A 5 x 1 strip whose white pixels are cut out with exclusive-or, one pixel at a time.
	CRgn region;
	ASSERT_TRUE(region.CreateRectRgn(0, 0, 5, 1));
	for (int x : {1, 3}) {
		CRgn pixel;
		ASSERT_TRUE(pixel.CreateRectRgn(x, 0, x + 1, 1));
		// Cutting pixels 1 and 3 out leaves three separate rectangles (x 0, 2 and 4), hence a
		// complex region each time.
		EXPECT_EQ(region.CombineRgn(&region, &pixel, RGN_XOR), COMPLEXREGION);
	}
	EXPECT_TRUE(region.PtInRegion(0, 0));
	EXPECT_FALSE(region.PtInRegion(1, 0));
	EXPECT_TRUE(region.PtInRegion(2, 0));
	EXPECT_FALSE(region.PtInRegion(3, 0));

	Canvas canvas(6, 2);
	CBrush red(kRed);
	ASSERT_TRUE(canvas.dc.FillRgn(&region, &red));
	EXPECT_EQ(canvas.At(0, 0), kRed);
	EXPECT_EQ(canvas.At(1, 0), kWhite);
	EXPECT_EQ(canvas.At(4, 0), kRed);
	// x 5 lies outside the 5-pixel strip.
	EXPECT_EQ(canvas.At(5, 0), kWhite);
}

class CPaintedWnd : public CWnd {
public:
	int m_erases = 0;
	int m_paints = 0;
	// Set when the erase handler was given a context, so the test can tell the background was
	// drawn through it.
	bool m_eraseHadDc = false;

protected:
	afx_msg BOOL OnEraseBkgnd(CDC *dc)
	{
		++m_erases;
		m_eraseHadDc = dc != nullptr;
		if (dc) {
			CRect client;
			GetClientRect(&client);
			dc->FillSolidRect(&client, kBlue);
		}
		// TRUE reports the background as erased.
		return TRUE;
	}
	afx_msg void OnPaint()
	{
		++m_paints;
		CPaintDC dc(this);
		// The red square covers x and y 10 to 29, so (15, 15) must be red over the blue
		// background.
		dc.FillSolidRect(10, 10, 20, 20, kRed);
		CPen pen(PS_SOLID, 1, kGrey);
		CPen *old = dc.SelectObject(&pen);
		dc.MoveTo(0, 40);
		// The grey line runs from x 0 to 59; (60, 40) stays the erase's blue.
		dc.LineTo(60, 40);
		dc.SelectObject(old);
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
	ON_WM_ERASEBKGND()
	ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Drawing, PaintReachesTheWindowThroughItsPaintDC)
{
	CPaintedWnd window;
	ASSERT_TRUE(window.CreateEx(0, L"Painted", L"", WS_POPUP, CRect(0, 0, 80, 60), nullptr, 0));
	// The rendering is expected to run the erase and then the paint handler.
	const QImage image = RenderWindowImage(window.m_hWnd);
	ASSERT_EQ(image.size(), QSize(80, 60));
	EXPECT_GE(window.m_paints, 1);
	EXPECT_GE(window.m_erases, 1);
	EXPECT_TRUE(window.m_eraseHadDc);
	EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x0A14C8u) << "the erase drew the background";
	EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, 0xC80A14u) << "the paint drew over it";
	EXPECT_EQ(image.pixel(59, 40) & 0xFFFFFF, 0xBEBEBEu);
	EXPECT_EQ(image.pixel(60, 40) & 0xFFFFFF, 0x0A14C8u);
	SaveWindowPng(window.m_hWnd, SnapshotPath(ORVANE_BINARY_DIR, "win_draw_paint"));

	// Outside a paint a window's context draws nothing (and does no harm).
	{
		CClientDC dc(&window);
		dc.FillSolidRect(0, 0, 80, 60, kRed);
	}
	window.DestroyWindow();
}

TEST(Drawing, PainterContextDrawsWithinAndLeavesThePainterAsItWas)
{
	QImage image(40, 20, QImage::Format_RGB32);
	image.fill(Qt::white);
	QPainter painter(&image);
	// Translated by 10 and clipped to 10 pixels, the painter can only mark image columns 10 to 19.
	painter.translate(10, 0);
	painter.setClipRect(0, 0, 10, 20);
	painter.setPen(Qt::green);
	{
		orvane::win::PainterDC dc(painter);
		// FromHandle maps this context's handle back to the same object.
		EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &dc);
		dc.FillSolidRect(0, 0, 40, 5, kRed); // clipped to the painter's 10 pixels
		// Moving the origin by (2, 10) on top of the painter's 10 puts the blue pixel at image
		// (12, 10).
		dc.SetViewportOrg(2, 10);
		dc.FillSolidRect(0, 0, 1, 1, kBlue);
	}
	// The pen and transform set before the context was made are back once it is destroyed.
	EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
	EXPECT_EQ(painter.transform().dx(), 10.0);
	painter.end();
	EXPECT_EQ(image.pixel(9, 0) & 0xFFFFFF, 0xFFFFFFu);
	EXPECT_EQ(image.pixel(10, 0) & 0xFFFFFF, 0xC80A14u);
	EXPECT_EQ(image.pixel(19, 4) & 0xFFFFFF, 0xC80A14u);
	EXPECT_EQ(image.pixel(20, 0) & 0xFFFFFF, 0xFFFFFFu);
	EXPECT_EQ(image.pixel(12, 10) & 0xFFFFFF, 0x0A14C8u);
}

} // namespace
