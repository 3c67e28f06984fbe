/*
 * Emulates GDI device contexts on top of Qt painting. Each HDC is a synthetic key into a registry
 * of DeviceContext records, and each record holds the selected pen, brush, font, bitmap, colours,
 * clip, origin and a stack of saved states. Drawing calls read that state and route through Paint,
 * which chooses the target surface by context kind: an external painter, a widget during its paint
 * event, or the selected memory bitmap. Screen contexts accept calls but draw nothing. Contexts
 * are created by GetDC or CreateCompatibleDC and must be freed by the matching ReleaseDC or
 * DeleteDC; DestroyDeviceContext ends any painter the context opened.
 */
#include "win/private/DeviceContexts.h"

#include "win/Wnd.h"
#include "win/layers_only/GdiObjects.h"
#include "win/layers_only/QtBridge.h"
#include "win/layers_only/ResourceStore.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <cwchar>
#include <unordered_map>

namespace orvane::win {

namespace {

// Maps each handed-out HDC to the context that owns it.
struct Registry {
	std::unordered_map<HDC, std::unique_ptr<DeviceContext>> contexts;
	// Handles are counted upward from this base in steps of 4 and never reused, so a stale HDC
	// finds nothing rather than a newer context.
	std::uintptr_t next = 0x60000000;
};

// Device contexts belong to the user-interface thread, as drawing does.
Registry &registry()
{
	// Allocated once and never deleted.
	static auto *r = new Registry;
	return *r;
}

// The bitmap a memory device context holds before the caller selects one: drawing into it is dropped.
HGDIOBJ DefaultBitmap()
{
	// One 1×1 black bitmap, shared by every memory context. Paint recognises it and refuses to
	// draw.
	static HGDIOBJ bitmap = [] {
		QImage image(1, 1, QImage::Format_RGB32);
		image.fill(Qt::black);
		return static_cast<HGDIOBJ>(CreateBitmapHandle(image, 1));
	}();
	return bitmap;
}

// An unset or unknown font falls back to the stock DEFAULT_GUI_FONT.
QFont FontOfState(const DcState &state)
{
	FontObject font;
	if (state.font && FontOf(state.font, font))
		return font.font;
	FontOf(GetStockObject(DEFAULT_GUI_FONT), font);
	return font.font;
}

QPen PenOfState(const DcState &state)
{
	// With no pen selected, this is a solid pen one pixel wide with colour 0.
	PenObject pen{PS_SOLID, 1, 0};
	if (state.pen)
		PenOf(state.pen, pen);
	if (pen.style == PS_NULL)
		return QPen(Qt::NoPen);
	QPen qpen(ColourOf(pen.colour));
	// Widths 0 and 1 become Qt's cosmetic width 0, always one device pixel. The flat cap and miter
	// join keep line ends and corners square.
	qpen.setWidth(pen.width <= 1 ? 0 : pen.width);
	qpen.setCapStyle(Qt::FlatCap);
	qpen.setJoinStyle(Qt::MiterJoin);
	switch (pen.style) {
	case PS_DASH:
		qpen.setStyle(Qt::DashLine);
		break;
	case PS_DOT:
		qpen.setStyle(Qt::DotLine);
		break;
	case PS_DASHDOT:
		qpen.setStyle(Qt::DashDotLine);
		break;
	case PS_DASHDOTDOT:
		qpen.setStyle(Qt::DashDotDotLine);
		break;
	default:
		break;
	}
	return qpen;
}

// The brush's fill; nothing for a hollow brush.
std::optional<QColor> FillOf(HGDIOBJ handle)
{
	// A null handle keeps this default, so it fills white. A handle that isn't a brush gives no
	// fill.
	BrushObject brush{false, RGB(255, 255, 255)};
	if (handle && !BrushOf(handle, brush))
		return std::nullopt;
	if (brush.hollow)
		return std::nullopt;
	return ColourOf(brush.colour);
}

// Runs draw with a painter on the device context's surface, set up with its origin and clip; false when the
// context has no surface to draw on now.
template <class Draw> bool Paint(DeviceContext &dc, Draw &&draw)
{
	// The clip is set before the translation, so clip regions stay in device coordinates while
	// drawing uses the origin.
	auto setUp = [&](QPainter &p) {
		p.setRenderHint(QPainter::Antialiasing, false);
		p.setRenderHint(QPainter::SmoothPixmapTransform, dc.state.stretchMode == HALFTONE);
		if (dc.state.clip)
			p.setClipRegion(*dc.state.clip);
		p.translate(dc.state.origin);
	};
	switch (dc.kind) {
	case DeviceContext::Kind::Painter: {
		// External painters are saved and restored, so the caller's painter state survives the
		// call. An existing clip is intersected with the context's clip rather than replaced.
		if (!dc.painter || !dc.painter->isActive())
			return false;
		QPainter &p = *dc.painter;
		p.save();
		if (dc.state.clip) {
			// The clip is in this context's device coordinates, which are the painter's current ones.
			p.setClipRegion(*dc.state.clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
		}
		p.setRenderHint(QPainter::Antialiasing, false);
		p.setRenderHint(QPainter::SmoothPixmapTransform, dc.state.stretchMode == HALFTONE);
		p.translate(dc.state.origin);
		draw(p);
		p.restore();
		return true;
	}
	case DeviceContext::Kind::Window: {
		QWidget *widget = dc.widget;
		// The widget painter is opened lazily, only while the widget is inside its paint event,
		// and is kept until the context is destroyed.
		if (!dc.ownPainter) {
			if (!widget || !widget->testAttribute(Qt::WA_WState_InPaintEvent))
				return false;
			dc.ownPainter = std::make_unique<QPainter>(widget);
		}
		if (!dc.ownPainter->isActive())
			return false;
		QPainter &p = *dc.ownPainter;
		p.save();
		setUp(p);
		draw(p);
		p.restore();
		return true;
	}
	case DeviceContext::Kind::Memory: {
		// Drawing into the default bitmap is dropped. The painter on the bitmap image ends when p
		// leaves scope.
		if (dc.state.bitmap == DefaultBitmap())
			return false;
		std::shared_ptr<BitmapObject> bitmap = BitmapOf(dc.state.bitmap);
		if (!bitmap || bitmap->image.isNull())
			return false;
		QPainter p(&bitmap->image);
		setUp(p);
		draw(p);
		return true;
	}
	case DeviceContext::Kind::Screen:
		return false;
	}
	return false;
}

DeviceContext *Dc(HDC hdc)
{
	auto it = registry().contexts.find(hdc);
	return it == registry().contexts.end() ? nullptr : it->second.get();
}

QRect RectOf(const RECT &r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Only these four raster operations are supported; known is false for any other, and callers then
// fail.
QPainter::CompositionMode ModeOf(DWORD rop, bool &known)
{
	known = true;
	switch (rop) {
	case SRCCOPY:
		return QPainter::CompositionMode_Source;
	case SRCAND:
		return QPainter::RasterOp_SourceAndDestination;
	case SRCPAINT:
		return QPainter::RasterOp_SourceOrDestination;
	case SRCINVERT:
		return QPainter::RasterOp_SourceXorDestination;
	default:
		known = false;
		return QPainter::CompositionMode_Source;
	}
}

// The text as shown with prefixes: "&x" shows "x", "&&" shows "&".
QString WithoutPrefixes(const QString &text)
{
	QString shown;
	for (int i = 0; i < text.size(); ++i) {
		if (text[i] == QChar('&') && i + 1 < text.size())
			++i;
		shown += text[i];
	}
	return shown;
}

std::wstring TextOf(const wchar_t *text, int length)
{
	// A negative length means the text is null-terminated.
	if (!text)
		return std::wstring();
	return length < 0 ? std::wstring(text) : std::wstring(text, size_t(length));
}

} // namespace

HDC CreateDeviceContext(DeviceContext::Kind kind, HWND window, QPainter *painter)
{
	Registry &r = registry();
	auto dc = std::make_unique<DeviceContext>();
	dc->kind = kind;
	dc->window = window;
	dc->widget = WidgetOf(window);
	dc->painter = painter;
	// New contexts start with the stock black pen, white brush and GUI font.
	dc->state.pen = GetStockObject(BLACK_PEN);
	dc->state.brush = GetStockObject(WHITE_BRUSH);
	dc->state.font = GetStockObject(DEFAULT_GUI_FONT);
	if (kind == DeviceContext::Kind::Memory)
		dc->state.bitmap = DefaultBitmap();
	HDC hdc = reinterpret_cast<HDC>(r.next);
	r.next += 4;
	r.contexts.emplace(hdc, std::move(dc));
	return hdc;
}

DeviceContext *FindDeviceContext(HDC hdc) { return Dc(hdc); }

bool DestroyDeviceContext(HDC hdc)
{
	Registry &r = registry();
	auto it = r.contexts.find(hdc);
	if (it == r.contexts.end())
		return false;
	// Moved out before the erase, so the record outlives its registry entry until its painter is
	// ended.
	std::unique_ptr<DeviceContext> dc = std::move(it->second);
	r.contexts.erase(it);
	if (dc->ownPainter && dc->ownPainter->isActive())
		dc->ownPainter->end();
	return true;
}

void SendEraseBackground(HWND hWnd)
{
	// The temporary window context exists only for the duration of the message.
	HDC hdc = CreateDeviceContext(DeviceContext::Kind::Window, hWnd);
	SendMessage(hWnd, WM_ERASEBKGND, WPARAM(reinterpret_cast<std::uintptr_t>(hdc)), 0);
	DestroyDeviceContext(hdc);
}

} // namespace orvane::win

using orvane::win::DeviceContext;
using namespace orvane::win;

HDC GetDC(HWND hWnd)
{
	// A null window gives a screen context, on which every drawing call draws nothing.
	if (!hWnd)
		return CreateDeviceContext(DeviceContext::Kind::Screen);
	if (!IsWindow(hWnd))
		return nullptr;
	return CreateDeviceContext(DeviceContext::Kind::Window, hWnd);
}

HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

int ReleaseDC(HWND, HDC hdc)
{
	DeviceContext *dc = Dc(hdc);
	// Memory contexts must be freed with DeleteDC, and painter contexts are not released here; for
	// either, this returns 0.
	if (!dc || dc->kind == DeviceContext::Kind::Memory || dc->kind == DeviceContext::Kind::Painter)
		return 0;
	return DestroyDeviceContext(hdc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC) { return CreateDeviceContext(DeviceContext::Kind::Memory); }

BOOL DeleteDC(HDC hdc)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || dc->kind != DeviceContext::Kind::Memory)
		return FALSE;
	return DestroyDeviceContext(hdc) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || !object)
		return nullptr;
	HGDIOBJ *slot = nullptr;
	// The selected object replaces the one in its slot, and the previous object is returned, so
	// callers can restore it.
	switch (KindOf(object)) {
	case GdiKind::Pen:
		slot = &dc->state.pen;
		break;
	case GdiKind::Brush:
		slot = &dc->state.brush;
		break;
	case GdiKind::Font:
		slot = &dc->state.font;
		break;
	case GdiKind::Bitmap:
		// A bitmap can only be selected into a memory context.
		if (dc->kind != DeviceContext::Kind::Memory)
			return nullptr;
		slot = &dc->state.bitmap;
		break;
	case GdiKind::Region:
		// A region is not stored as an object. It becomes the clip, and the result is the region
		// kind that SelectClipRgn returns, cast to a handle.
		return reinterpret_cast<HGDIOBJ>(std::uintptr_t(SelectClipRgn(hdc, static_cast<HRGN>(object))));
	default:
		return nullptr;
	}
	HGDIOBJ previous = *slot;
	*slot = object;
	return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return 0xFFFFFFFF;
	COLORREF previous = dc->state.text;
	dc->state.text = colour;
	return previous;
}

COLORREF GetTextColor(HDC hdc)
{
	DeviceContext *dc = Dc(hdc);
	return dc ? dc->state.text : 0xFFFFFFFF;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return 0xFFFFFFFF;
	COLORREF previous = dc->state.background;
	dc->state.background = colour;
	return previous;
}

COLORREF GetBkColor(HDC hdc)
{
	DeviceContext *dc = Dc(hdc);
	return dc ? dc->state.background : 0xFFFFFFFF;
}

int SetBkMode(HDC hdc, int mode)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
		return 0;
	int previous = dc->state.backgroundMode;
	dc->state.backgroundMode = mode;
	return previous;
}

int GetBkMode(HDC hdc)
{
	DeviceContext *dc = Dc(hdc);
	return dc ? dc->state.backgroundMode : 0;
}

// Accepts only modes from BLACKONWHITE to HALFTONE. HALFTONE turns on smooth scaling in Paint.
int SetStretchBltMode(HDC hdc, int mode)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
		return 0;
	int previous = dc->state.stretchMode;
	dc->state.stretchMode = mode;
	return previous;
}

int FillRect(HDC hdc, const RECT *rect, HBRUSH brush)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || !rect)
		return 0;
	// A brush may also be given as a system colour index plus one.
	HGDIOBJ handle = brush;
	const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(brush);
	// Values 1 to 31 are taken as a system colour index plus one. For example, 6 gives
	// GetSysColorBrush(5).
	if (value > 0 && value <= 31)
		handle = GetSysColorBrush(int(value - 1));
	std::optional<QColor> fill = FillOf(handle);
	// A hollow brush paints nothing but still succeeds. A null handle fails with 0.
	if (!handle || !fill)
		return handle ? 1 : 0;
	Paint(*dc, [&](QPainter &p) { p.fillRect(RectOf(*rect), *fill); });
	return 1;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush)
{
	DeviceContext *dc = Dc(hdc);
	std::optional<QColor> fill = FillOf(brush);
	if (!dc || !region || !brush)
		return FALSE;
	if (!fill)
		return TRUE;
	const QRegion shape = RegionOf(region);
	// The region's rectangles are filled one by one.
	Paint(*dc, [&](QPainter &p) {
		for (const QRect &r : shape)
			p.fillRect(r, *fill);
	});
	return TRUE;
}

int DrawTextW(HDC hdc, const wchar_t *text, int length, RECT *rect, UINT format)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || !rect || !text)
		return 0;
	std::wstring wide = TextOf(text, length);
	QString string = QString::fromStdWString(wide);
	const QFont font = FontOfState(dc->state);
	const QFontMetrics metrics(font);
	// A single line turns every line break into a space.
	const bool single = format & DT_SINGLELINE;
	if (single) {
		string.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
		string.replace(QChar('\n'), QChar(' '));
		string.replace(QChar('\r'), QChar(' '));
	}
	int flags = 0;
	flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
	// Vertical alignment applies only to single lines. Multi-line text is always top-aligned.
	if (single)
		flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
	else
		flags |= Qt::AlignTop;
	if (!single && (format & DT_WORDBREAK))
		flags |= Qt::TextWordWrap;
	if (!(format & DT_NOPREFIX))
		flags |= Qt::TextShowMnemonic;
	if (format & DT_EXPANDTABS)
		flags |= Qt::TextExpandTabs;
	QRect box = RectOf(*rect);

	// Ellipses: one line is cut to the width; wrapped text loses words from its end until it fits the height.
	if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
		const Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
		// Each line is cut to the box width; a negative width is treated as 0.
		if (!(flags & Qt::TextWordWrap)) {
			QStringList lines = string.split(QChar('\n'));
			for (QString &line : lines)
				line = metrics.elidedText(line, mode, std::max(box.width(), 0), flags & Qt::TextShowMnemonic);
			string = lines.join(QChar('\n'));
		} else if (metrics.boundingRect(box, flags, string).height() > box.height()) {
			QStringList words = string.split(QChar(' '));
			// Whole words are dropped from the end, and "..." is appended, until the text fits the
			// box height. If no shorter version fits, the text is left unchanged.
			while (words.size() > 1) {
				words.removeLast();
				QString candidate = words.join(QChar(' ')) + QStringLiteral("...");
				if (metrics.boundingRect(box, flags, candidate).height() <= box.height()) {
					string = candidate;
					break;
				}
			}
		}
	}
	const QRect used = metrics.boundingRect(box, flags, string);
	// DT_CALCRECT only measures. It widens or narrows the rectangle from its left and top, and
	// draws nothing.
	if (format & DT_CALCRECT) {
		int width = used.width();
		if (!(flags & Qt::TextWordWrap)) {
			// The advance of the widest line, as the text is measured elsewhere (GetTextExtent).
			width = 0;
			for (const QString &line : string.split(QChar('\n')))
				width = std::max(
				    width, metrics.horizontalAdvance((flags & Qt::TextShowMnemonic) ? WithoutPrefixes(line) : line));
		}
		rect->right = rect->left + width;
		rect->bottom = rect->top + used.height();
		// The measured height is returned.
		return used.height();
	}
	const QColor colour = ColourOf(dc->state.text);
	const bool opaque = dc->state.backgroundMode == OPAQUE;
	const QColor background = ColourOf(dc->state.background);
	Paint(*dc, [&](QPainter &p) {
		if (!(format & DT_NOCLIP))
			p.setClipRect(box, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
		// An opaque background fills only the measured text area, not the whole box.
		if (opaque)
			p.fillRect(used, background);
		p.setFont(font);
		p.setPen(colour);
		p.drawText(box, flags, string);
	});
	// For vertically placed single lines, the result is the distance from the box top to the text
	// bottom. For example, a box top of 10 and text ending at row 35 gives 26.
	if (single && (format & (DT_VCENTER | DT_BOTTOM)))
		return used.bottom() + 1 - box.top();
	return used.height();
}

BOOL TextOutW(HDC hdc, int x, int y, const wchar_t *text, int length)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || !text)
		return FALSE;
	const QString string = QString::fromStdWString(TextOf(text, length));
	const QFont font = FontOfState(dc->state);
	const QFontMetrics metrics(font);
	const QColor colour = ColourOf(dc->state.text);
	const bool opaque = dc->state.backgroundMode == OPAQUE;
	const QColor background = ColourOf(dc->state.background);
	Paint(*dc, [&](QPainter &p) {
		if (opaque)
			p.fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()), background);
		p.setFont(font);
		p.setPen(colour);
		// y is the top of the text, so the baseline is y plus the ascent.
		p.drawText(QPoint(x, y + metrics.ascent()), string);
	});
	return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, const wchar_t *text, int length, SIZE *size)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || !text || !size)
		return FALSE;
	const QFontMetrics metrics(FontOfState(dc->state));
	*size = SIZE{metrics.horizontalAdvance(QString::fromStdWString(TextOf(text, length))), metrics.height()};
	return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW *tm)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || !tm)
		return FALSE;
	const QFont font = FontOfState(dc->state);
	const QFontMetrics metrics(font);
	*tm = TEXTMETRICW{};
	tm->tmHeight = metrics.height();
	tm->tmAscent = metrics.ascent();
	tm->tmDescent = metrics.descent();
	// The internal leading is taken as the line height minus the font's pixel size, and is never
	// negative.
	tm->tmInternalLeading = std::max(0, metrics.height() - font.pixelSize());
	tm->tmExternalLeading = metrics.leading();
	tm->tmAveCharWidth = metrics.averageCharWidth();
	tm->tmMaxCharWidth = metrics.maxWidth();
	tm->tmWeight = font.bold() ? FW_BOLD : FW_NORMAL;
	return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT *previous)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return FALSE;
	if (previous)
		*previous = POINT{dc->state.position.x(), dc->state.position.y()};
	dc->state.position = QPoint(x, y);
	return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return FALSE;
	const QPoint from = dc->state.position;
	const QPoint to(x, y);
	// The current position moves even when nothing is drawn.
	dc->state.position = to;
	if (from == to)
		return TRUE;
	const QPen pen = PenOfState(dc->state);
	Paint(*dc, [&](QPainter &p) {
		p.setPen(pen);
		// A flat cap leaves the end point out, as LineTo does.
		p.drawLine(from, to);
	});
	return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return FALSE;
	const QPen pen = PenOfState(dc->state);
	const std::optional<QColor> fill = FillOf(dc->state.brush);
	// Corners are put in order, and right and bottom are excluded. For example, (0,0,10,10) gives
	// a 10×10 box covering pixels 0–9.
	const QRect box(QPoint(std::min(left, right), std::min(top, bottom)),
	                QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
	Paint(*dc, [&](QPainter &p) {
		if (fill)
			p.fillRect(box, *fill);
		if (pen.style() != Qt::NoPen) {
			p.setPen(pen);
			p.setBrush(Qt::NoBrush);
			// A stroked Qt rectangle is one pen width larger than its rectangle, so the one-pixel
			// shrink keeps a one-pixel outline inside the box.
			p.drawRect(box.adjusted(0, 0, -1, -1));
		}
	});
	return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, int widthSource,
                int heightSource, DWORD rop)
{
	DeviceContext *to = Dc(dest);
	if (!to || width < 0 || height < 0 || widthSource < 0 || heightSource < 0)
		return FALSE;
	// These operations need no source and just fill the destination.
	if (rop == BLACKNESS || rop == WHITENESS) {
		Paint(*to,
		      [&](QPainter &p) { p.fillRect(QRect(x, y, width, height), rop == BLACKNESS ? Qt::black : Qt::white); });
		return TRUE;
	}
	bool known = false;
	const QPainter::CompositionMode mode = ModeOf(rop, known);
	DeviceContext *from = Dc(source);
	// Only a memory context with a real bitmap can be a source.
	if (!known || !from || from->kind != DeviceContext::Kind::Memory)
		return FALSE;
	std::shared_ptr<BitmapObject> bitmap = BitmapOf(from->state.bitmap);
	if (!bitmap)
		return FALSE;
	// Copied first: source and destination may be the same bitmap.
	const QRect sourceRect(xSource + from->state.origin.x(), ySource + from->state.origin.y(), widthSource,
	                       heightSource);
	const QImage part = bitmap->image.copy(sourceRect);
	Paint(*to, [&](QPainter &p) {
		p.setCompositionMode(mode);
		p.drawImage(QRect(x, y, width, height), part);
	});
	return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop)
{
	return StretchBlt(dest, x, y, width, height, source, xSource, ySource, width, height, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSource, int ySource, int widthSource,
                  int heightSource, const void *bits, const BITMAPINFO *info, UINT, DWORD rop)
{
	DeviceContext *dc = Dc(hdc);
	bool known = false;
	const QPainter::CompositionMode mode = ModeOf(rop, known);
	if (!dc || !bits || !info || !known || width < 0 || height < 0)
		return 0;
	const QImage image = ImageFromDib(info, bits, 0);
	if (image.isNull())
		return 0;
	// Source coordinates count rows from the bottom of a bottom-up picture.
	int top = ySource;
	// For a bottom-up picture (positive height), an image 100 rows high with ySource 10 and
	// heightSource 20 copies rows 70 to 89.
	if (info->bmiHeader.biHeight > 0)
		top = image.height() - ySource - heightSource;
	const QImage part = image.copy(QRect(xSource, top, widthSource, heightSource));
	Paint(*dc, [&](QPainter &p) {
		p.setCompositionMode(mode);
		p.drawImage(QRect(x, y, width, height), part);
	});
	// On success, the number of source rows is returned.
	return heightSource;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT)
{
	DeviceContext *dc = Dc(hdc);
	const QIcon qicon = IconOf(icon);
	if (!dc || qicon.isNull())
		return FALSE;
	// A zero or negative size defaults to 32 pixels.
	const QSize size(width > 0 ? width : 32, height > 0 ? height : 32);
	Paint(*dc, [&](QPainter &p) { qicon.paint(&p, QRect(QPoint(x, y), size)); });
	return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 32, 32, 0, nullptr, DI_NORMAL); }

int GetDeviceCaps(HDC hdc, int index)
{
	DeviceContext *dc = hdc ? Dc(hdc) : nullptr;
	switch (index) {
	case LOGPIXELSX:
	case LOGPIXELSY:
		// Always reports 96 dpi and 32 bits per pixel.
		return 96;
	case BITSPIXEL:
		return 32;
	case HORZRES:
	case VERTRES: {
		// For a memory context, the size of its selected bitmap is used; otherwise, the primary
		// screen's size is used.
		if (dc && dc->kind == DeviceContext::Kind::Memory) {
			if (std::shared_ptr<BitmapObject> bitmap = BitmapOf(dc->state.bitmap))
				return index == HORZRES ? bitmap->image.width() : bitmap->image.height();
		}
		QScreen *screen = QGuiApplication::primaryScreen();
		if (!screen)
			return 0;
		return index == HORZRES ? screen->geometry().width() : screen->geometry().height();
	}
	default:
		return 0;
	}
}

int SelectClipRgn(HDC hdc, HRGN region)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return RGN_ERROR;
	if (!region) {
		// A null region removes the clip.
		dc->state.clip.reset();
		return SIMPLEREGION;
	}
	RECT box;
	const int kind = GetRgnBox(region, &box);
	if (kind == RGN_ERROR)
		return RGN_ERROR;
	// Unlike IntersectClipRect, the region is stored in device coordinates and is not moved by the
	// origin.
	dc->state.clip = RegionOf(region);
	return kind;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return RGN_ERROR;
	// Logical coordinates: moved by the origin into device ones.
	QRegion rect(QRect(left, top, right - left, bottom - top).translated(dc->state.origin));
	// With no clip yet, the rectangle becomes the clip.
	QRegion result = dc->state.clip ? dc->state.clip->intersected(rect) : rect;
	dc->state.clip = result;
	return result.isEmpty() ? NULLREGION : result.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int SaveDC(HDC hdc)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return 0;
	// Returns the new depth, counted from 1.
	dc->saved.push_back(dc->state);
	return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc || dc->saved.empty())
		return FALSE;
	const int count = int(dc->saved.size());
	// A negative value counts back from the top, so -1 restores the last save. A positive value is
	// a depth returned by SaveDC. For example, with 3 saves, 1 restores the first save and drops
	// all three.
	const int index = saved < 0 ? count + saved : saved - 1;
	if (index < 0 || index >= count)
		return FALSE;
	dc->state = dc->saved[size_t(index)];
	dc->saved.resize(size_t(index));
	return TRUE;
}

namespace orvane::win {

QPoint SetOrigin(HDC hdc, QPoint origin, bool relative)
{
	DeviceContext *dc = Dc(hdc);
	if (!dc)
		return QPoint();
	const QPoint previous = dc->state.origin;
	// In relative mode, the new origin is added to the old one. The previous origin is returned in
	// both modes.
	dc->state.origin = relative ? previous + origin : origin;
	return previous;
}

} // namespace orvane::win
