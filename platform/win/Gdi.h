// Drawing objects and their Win32 functions: pens, brushes, fonts (from LOGFONT), bitmaps (device-dependent
// ones and device-independent pixel data), stock objects, and the device-context functions over handles.
// The MFC classes are CDC (win/DC.h) and the CGdiObject family (win/GdiObject.h and its neighbours).
//
// Objects are named by handles that are never reused; a deleted or unknown handle names nothing, and drawing
// with it falls back to the device context's default object. Stock objects are never deleted.
#pragma once

#include "win/Region.h"
#include "win/WinTypes.h"

ORVANE_DECLARE_HANDLE(HPEN);
using HGDIOBJ = void *;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// System colours (GetSysColor, GetSysColorBrush; a window class brush is COLOR_xxx + 1).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;

// Raster operations of BitBlt and StretchBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// StretchBlt modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// DrawText formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;

// Font weights, character sets and the rest of LOGFONT.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;
constexpr BYTE FF_SWISS = 0x20;
constexpr int LF_FACESIZE = 32;

// GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Device-independent bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

// DrawIconEx.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;

struct LOGFONTW {
	LONG lfHeight = 0; // < 0: character height in pixels; > 0: cell height; 0: the default size
	LONG lfWidth = 0;
	LONG lfEscapement = 0;
	LONG lfOrientation = 0;
	LONG lfWeight = 0;
	BYTE lfItalic = 0;
	BYTE lfUnderline = 0;
	BYTE lfStrikeOut = 0;
	BYTE lfCharSet = 0;
	BYTE lfOutPrecision = 0;
	BYTE lfClipPrecision = 0;
	BYTE lfQuality = 0;
	BYTE lfPitchAndFamily = 0;
	wchar_t lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTW;
using LPLOGFONTW = LOGFONTW *;

struct LOGBRUSH {
	UINT lbStyle = 0;
	COLORREF lbColor = 0;
	ULONG_PTR lbHatch = 0;
};

struct LOGPEN {
	UINT lopnStyle = 0;
	POINT lopnWidth;
	COLORREF lopnColor = 0;
};

struct BITMAP {
	LONG bmType = 0;
	LONG bmWidth = 0;
	LONG bmHeight = 0;
	LONG bmWidthBytes = 0;
	WORD bmPlanes = 0;
	WORD bmBitsPixel = 0;
	LPVOID bmBits = nullptr;
};

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
	WORD bfType = 0;
	DWORD bfSize = 0;
	WORD bfReserved1 = 0;
	WORD bfReserved2 = 0;
	DWORD bfOffBits = 0;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
	DWORD biSize = sizeof(BITMAPINFOHEADER);
	LONG biWidth = 0;
	LONG biHeight = 0; // > 0: bottom-up rows; < 0: top-down
	WORD biPlanes = 1;
	WORD biBitCount = 0;
	DWORD biCompression = BI_RGB;
	DWORD biSizeImage = 0;
	LONG biXPelsPerMeter = 0;
	LONG biYPelsPerMeter = 0;
	DWORD biClrUsed = 0;
	DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
	BYTE rgbBlue = 0;
	BYTE rgbGreen = 0;
	BYTE rgbRed = 0;
	BYTE rgbReserved = 0;
};

struct BITMAPINFO {
	BITMAPINFOHEADER bmiHeader;
	RGBQUAD bmiColors[1];
};

struct TEXTMETRICW {
	LONG tmHeight = 0;
	LONG tmAscent = 0;
	LONG tmDescent = 0;
	LONG tmInternalLeading = 0;
	LONG tmExternalLeading = 0;
	LONG tmAveCharWidth = 0;
	LONG tmMaxCharWidth = 0;
	LONG tmWeight = 0;
};
using TEXTMETRIC = TEXTMETRICW;

// Objects.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontIndirectW(const LOGFONTW *font);
inline HFONT CreateFontIndirect(const LOGFONTW *font) { return CreateFontIndirectW(font); }
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const wchar_t *face);
// A bitmap of the screen's format (32 bits per pixel), black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A bitmap resource of the program; null when there is none or it cannot be read.
HBITMAP LoadBitmapW(HINSTANCE instance, const wchar_t *name);
inline HBITMAP LoadBitmap(HINSTANCE instance, const wchar_t *name) { return LoadBitmapW(instance, name); }
// A bitmap from device-independent data: the header (with its colour table, as BITMAPINFO lays it out) and the
// pixel rows. 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit fields; null otherwise.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits, const BITMAPINFO *info,
                       UINT usage);
constexpr DWORD CBM_INIT = 4;
HGDIOBJ GetStockObject(int object);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
// Deletes a pen, brush, font, bitmap or region; FALSE for an unknown handle. Stock objects stay (TRUE).
BOOL DeleteObject(HGDIOBJ object);
// Fills BITMAP, LOGFONTW, LOGBRUSH or LOGPEN (by the object's kind); the bytes written, 0 when size is too small
// or the handle unknown.
int GetObjectW(HGDIOBJ object, int size, void *buffer);
inline int GetObject(HGDIOBJ object, int size, void *buffer) { return GetObjectW(object, size, buffer); }
// The rows of a bitmap as device-independent data in 24 or 32 bits per pixel (top-down when biHeight < 0),
// each row padded to 4 bytes. With null bits only the header is filled in (size, depth, image size). The
// number of rows copied; 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void *bits, BITMAPINFO *info, UINT usage);

// Device contexts.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int FillRect(HDC hdc, const RECT *rect, HBRUSH brush);
int DrawTextW(HDC hdc, const wchar_t *text, int length, RECT *rect, UINT format);
inline int DrawText(HDC hdc, const wchar_t *text, int length, RECT *rect, UINT format)
{
	return DrawTextW(hdc, text, length, rect, format);
}
BOOL TextOutW(HDC hdc, int x, int y, const wchar_t *text, int length);
BOOL GetTextExtentPoint32W(HDC hdc, const wchar_t *text, int length, SIZE *size);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW *metrics);
BOOL MoveToEx(HDC hdc, int x, int y, POINT *previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, int widthSource,
                int heightSource, DWORD rop);
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSource, int ySource, int widthSource,
                  int heightSource, const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
int GetDeviceCaps(HDC hdc, int index);
int SelectClipRgn(HDC hdc, HRGN region);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

constexpr int MulDiv(int number, int numerator, int denominator)
{
	if (denominator == 0)
		return -1;
	long long product = static_cast<long long>(number) * numerator;
	long long divisor = denominator;
	if (divisor < 0) {
		product = -product;
		divisor = -divisor;
	}
	return int(product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor);
}
