/*
 * Implements the CDC wrapper over device-context handles. Two registries map handles to wrappers:
 * attached holds wrappers that called Attach, temporaries holds wrappers FromHandle made for
 * handles nobody attached. Most methods forward to the global GDI-style call of the same name on
 * m_hDC, and the selection methods wrap the previous object through that object class's
 * FromHandle. An owned wrapper deletes its context on destruction; any other only unregisters.
 */
#include "win/DC.h"

#include "win/Bitmap.h"
#include "win/Brush.h"
#include "win/Font.h"
#include "win/Pen.h"
#include "win/Rgn.h"
#include "win/Wnd.h"
#include "win/private/DeviceContexts.h"

#include <memory>
#include <unordered_map>

using orvane::win::DeviceContext;

namespace {

// Allocated and never freed, so the map stays usable whatever order static objects are destroyed
// in.
std::unordered_map<HDC, CDC *> &attached()
{
	static auto *map = new std::unordered_map<HDC, CDC *>;
	return *map;
}

// Wrappers FromHandle made, dropped when their device context goes (handles are never reused).
std::unordered_map<HDC, std::unique_ptr<CDC>> &temporaries()
{
	static auto *map = new std::unordered_map<HDC, std::unique_ptr<CDC>>;
	return *map;
}

} // namespace

// Owned contexts go to ::DeleteDC; if that call fails the context record is destroyed directly, so
// it does not outlive its owner.
CDC::~CDC()
{
	if (m_owned && m_hDC) {
		const HDC hdc = Detach();
		if (!::DeleteDC(hdc))
			orvane::win::DestroyDeviceContext(hdc);
	} else {
		Detach();
	}
}

// Null for a handle with no live context. An attached wrapper wins; otherwise one temporary per
// handle is made and reused, its handle set without Attach, so it never enters attached.
CDC *CDC::FromHandle(HDC hdc)
{
	if (!orvane::win::FindDeviceContext(hdc))
		return nullptr;
	if (auto it = attached().find(hdc); it != attached().end())
		return it->second;
	// Temporary wrappers of contexts that are gone are dropped here, the next time one is asked for.
	for (auto it = temporaries().begin(); it != temporaries().end();) {
		if (!orvane::win::FindDeviceContext(it->first))
			it = temporaries().erase(it);
		else
			++it;
	}
	auto &slot = temporaries()[hdc];
	if (!slot) {
		slot = std::make_unique<CDC>();
		slot->m_hDC = slot->m_hAttribDC = hdc;
	}
	return slot.get();
}

// Fails on null, an unknown handle or a wrapper already holding one. The wrapper becomes owner and
// overwrites any entry for hdc, so the last Attach is what FromHandle returns.
BOOL CDC::Attach(HDC hdc)
{
	if (!hdc || m_hDC || !orvane::win::FindDeviceContext(hdc))
		return FALSE;
	m_hDC = m_hAttribDC = hdc;
	m_owned = true;
	attached()[hdc] = this;
	return TRUE;
}

HDC CDC::Detach()
{
	HDC hdc = m_hDC;
	if (hdc) {
		// Erases only its own entry, leaving a wrapper attached later to the same handle
		// registered.
		if (auto it = attached().find(hdc); it != attached().end() && it->second == this)
			attached().erase(it);
	}
	m_hDC = m_hAttribDC = nullptr;
	m_owned = false;
	return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC *dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

// Detaches first, so no registry entry points at the deleted context; FALSE when nothing is
// attached.
BOOL CDC::DeleteDC()
{
	if (!m_hDC)
		return FALSE;
	return ::DeleteDC(Detach());
}

// Null when the context is unknown; otherwise the CWnd wrapper for the window the context draws
// on.
CWnd *CDC::GetWindow() const
{
	DeviceContext *dc = orvane::win::FindDeviceContext(m_hDC);
	return dc ? CWnd::FromHandle(dc->window) : nullptr;
}

CPen *CDC::SelectObject(CPen *pen)
{
	return pen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject))) : nullptr;
}

CBrush *CDC::SelectObject(CBrush *brush)
{
	return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject))) : nullptr;
}

CFont *CDC::SelectObject(CFont *font)
{
	return font ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject))) : nullptr;
}

CBitmap *CDC::SelectObject(CBitmap *bitmap)
{
	return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject))) : nullptr;
}

int CDC::SelectObject(CRgn *region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }

HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }

// Returns a wrapper of the previously selected object, whatever its type.
CGdiObject *CDC::SelectStockObject(int index)
{
	return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CFont *CDC::GetCurrentFont() const
{
	DeviceContext *dc = orvane::win::FindDeviceContext(m_hDC);
	return dc ? CFont::FromHandle(static_cast<HFONT>(dc->state.font)) : nullptr;
}

CBitmap *CDC::GetCurrentBitmap() const
{
	DeviceContext *dc = orvane::win::FindDeviceContext(m_hDC);
	// Null when the context is unknown or holds no bitmap.
	return dc && dc->state.bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(dc->state.bitmap)) : nullptr;
}

COLORREF CDC::SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }

// SetOrigin's flag picks absolute or relative placement; both this and OffsetViewportOrg return
// the previous origin.
CPoint CDC::SetViewportOrg(int x, int y)
{
	const QPoint previous = orvane::win::SetOrigin(m_hDC, QPoint(x, y), false);
	return CPoint(previous.x(), previous.y());
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
	const QPoint previous = orvane::win::SetOrigin(m_hDC, QPoint(dx, dy), true);
	return CPoint(previous.x(), previous.y());
}

CPoint CDC::GetViewportOrg() const
{
	DeviceContext *dc = orvane::win::FindDeviceContext(m_hDC);
	return dc ? CPoint(dc->state.origin.x(), dc->state.origin.y()) : CPoint();
}

int CDC::SelectClipRgn(CRgn *region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
	return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

// A null rect draws nothing; otherwise the background colour stays set to colour afterwards, and
// the temporary brush is deleted once the fill is done.
void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
	if (!rect)
		return;
	::SetBkColor(m_hDC, colour);
	HBRUSH brush = ::CreateSolidBrush(colour);
	::FillRect(m_hDC, rect, brush);
	::DeleteObject(brush);
}

// Width and height become the far corner: (10, 20, 30, 40) fills from (10, 20) to (40, 60).
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
	const RECT rect{x, y, x + cx, y + cy};
	FillSolidRect(&rect, colour);
}

void CDC::FillRect(LPCRECT rect, CBrush *brush) { ::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }

BOOL CDC::FillRgn(CRgn *region, CBrush *brush) { return region && brush ? ::FillRgn(m_hDC, *region, *brush) : FALSE; }

int CDC::DrawText(const CString &text, LPRECT rect, UINT format)
{
	return ::DrawTextW(m_hDC, text.GetString(), text.GetLength(), rect, format);
}

int CDC::DrawText(const wchar_t *text, int length, LPRECT rect, UINT format)
{
	return ::DrawTextW(m_hDC, text, length, rect, format);
}

BOOL CDC::TextOut(int x, int y, const CString &text)
{
	return ::TextOutW(m_hDC, x, y, text.GetString(), text.GetLength());
}
BOOL CDC::TextOut(int x, int y, const wchar_t *text, int length) { return ::TextOutW(m_hDC, x, y, text, length); }

CSize CDC::GetTextExtent(const CString &text) const { return GetTextExtent(text.GetString(), text.GetLength()); }

CSize CDC::GetTextExtent(const wchar_t *text, int length) const
{
	SIZE size;
	::GetTextExtentPoint32W(m_hDC, text, length, &size);
	return CSize(size);
}

BOOL CDC::GetTextMetrics(TEXTMETRICW *metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }

CPoint CDC::MoveTo(int x, int y)
{
	POINT previous;
	::MoveToEx(m_hDC, x, y, &previous);
	return CPoint(previous);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC *source, int xSource, int ySource, DWORD rop)
{
	return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSource, ySource, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC *source, int xSource, int ySource, int widthSource,
                     int heightSource, DWORD rop)
{
	return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSource, ySource, widthSource,
	                    heightSource, rop);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

// Same lookup as CDC::FromHandle, including its shared temporary wrappers.
CDC *AfxDCFromHandle(HDC hdc) { return CDC::FromHandle(hdc); }
