// CDC: a device context, the state drawing calls go through (selected pen, brush, font and bitmap, text and
// background colours, background mode, current position, clip and origin), over Qt painting.
//
// Kinds of device context and where their drawing lands:
//  - a window's (CPaintDC, CClientDC, GetDC): the window, while it is painting (during its WM_PAINT or
//    WM_ERASEBKGND); outside a paint, drawing is dropped, as everything is repainted from WM_PAINT here;
//  - a memory device context (CreateCompatibleDC): the bitmap selected into it, which it changes; with no bitmap
//    of the caller's selected, drawing is dropped;
//  - the screen's (GetDC(nullptr)): for sizes, fonts and compatible objects only;
//  - one over a painter the platform layers already hold (win/layers_only/PainterDC.h), e.g. a kit control's rows.
//
// Coordinates are pixels (the MM_TEXT mapping); 96 pixels per inch. Rectangles exclude their right and bottom
// edges and LineTo excludes its end point, as in GDI. DrawText aligns vertically (DT_VCENTER, DT_BOTTOM) only
// with DT_SINGLELINE, as in GDI.
#pragma once

#include "win/CString.h"
#include "win/Gdi.h"
#include "win/Geometry.h"

class CWnd;
class CPen;
class CBrush;
class CFont;
class CBitmap;
class CRgn;
class CGdiObject;

class CDC {
public:
	CDC() = default;
	// Deletes a device context this object created (CreateCompatibleDC) or was given to own (Attach).
	virtual ~CDC();
	CDC(const CDC &) = delete;
	CDC &operator=(const CDC &) = delete;

	HDC m_hDC = nullptr;
	HDC m_hAttribDC = nullptr;
	operator HDC() const { return m_hDC; }
	HDC GetSafeHdc() const { return m_hDC; }
	// The object attached to the handle, or a wrapper that does not own it; null for a deleted handle.
	static CDC *FromHandle(HDC hdc);
	BOOL Attach(HDC hdc);
	HDC Detach();
	BOOL CreateCompatibleDC(CDC *dc);
	BOOL DeleteDC();
	CWnd *GetWindow() const;

	// Objects: each SelectObject returns the object it replaced (null on failure); a region sets the clip.
	CPen *SelectObject(CPen *pen);
	CBrush *SelectObject(CBrush *brush);
	CFont *SelectObject(CFont *font);
	CBitmap *SelectObject(CBitmap *bitmap);
	int SelectObject(CRgn *region);
	HGDIOBJ SelectObject(HGDIOBJ object);
	CGdiObject *SelectStockObject(int index);
	CFont *GetCurrentFont() const;
	CBitmap *GetCurrentBitmap() const;

	// State.
	COLORREF SetTextColor(COLORREF colour);
	COLORREF GetTextColor() const;
	COLORREF SetBkColor(COLORREF colour);
	COLORREF GetBkColor() const;
	int SetBkMode(int mode);
	int GetBkMode() const;
	int SetStretchBltMode(int mode);
	CPoint SetViewportOrg(int x, int y);
	CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
	CPoint OffsetViewportOrg(int dx, int dy);
	CPoint GetViewportOrg() const;
	int SelectClipRgn(CRgn *region);
	int IntersectClipRect(int left, int top, int right, int bottom);
	int IntersectClipRect(LPCRECT rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
	int SaveDC();
	BOOL RestoreDC(int saved);
	int GetDeviceCaps(int index) const;

	// Drawing. FillSolidRect also leaves the background colour set to its colour.
	void FillSolidRect(LPCRECT rect, COLORREF colour);
	void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
	void FillRect(LPCRECT rect, CBrush *brush);
	BOOL FillRgn(CRgn *region, CBrush *brush);
	int DrawText(const CString &text, LPRECT rect, UINT format);
	int DrawText(const wchar_t *text, int length, LPRECT rect, UINT format);
	BOOL TextOut(int x, int y, const CString &text);
	BOOL TextOut(int x, int y, const wchar_t *text, int length);
	CSize GetTextExtent(const CString &text) const;
	CSize GetTextExtent(const wchar_t *text, int length) const;
	BOOL GetTextMetrics(TEXTMETRICW *metrics) const;
	CPoint MoveTo(int x, int y);
	CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
	BOOL LineTo(int x, int y);
	BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
	BOOL Rectangle(int left, int top, int right, int bottom);
	BOOL Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
	BOOL BitBlt(int x, int y, int width, int height, CDC *source, int xSource, int ySource, DWORD rop);
	BOOL StretchBlt(int x, int y, int width, int height, CDC *source, int xSource, int ySource, int widthSource,
	                int heightSource, DWORD rop);
	BOOL DrawIcon(int x, int y, HICON icon);
	BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }

protected:
	bool m_owned = false; // the handle is deleted with this object
};
