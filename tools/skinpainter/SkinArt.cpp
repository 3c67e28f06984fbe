/*
 * Builds every skin bitmap in code with QPainter rather than loading it from disk. draw() first
 * checks whether the file name belongs to one of the windows in m_source; if so it paints that
 * window's background for the matching state, otherwise controlImage() picks a builder by the
 * lower-cased name. Most builders go through Frames(), which lays one frame per state side by side
 * in the order Normal, Hover, Pressed, Disabled; eight-frame strips repeat that order for an off
 * and an on half. windowBackground() also bakes each control that has a "paint" look into the
 * background, so each of the four state backgrounds shows its controls in that state. frames() and
 * splitPoint() tell callers how to cut a strip and where DrawNineGrid may stretch it.
 */
#include "SkinArt.h"

#include "LayoutWriter.h"

#include <QPainterPath>
#include <QTransform>
#include <QtMath>

#include <functional>

// The look: a dark slate body with darker title bands, white text, one blue accent, green to answer and red
// to hang up. Images that are not rectangles are drawn over the colour they sit on, so no edge shows.

QColor SkinArt::body() { return QColor(0x1F, 0x27, 0x34); }
QColor SkinArt::band() { return QColor(0x15, 0x1B, 0x25); }
QColor SkinArt::card() { return QColor(0x27, 0x31, 0x42); }
QColor SkinArt::line() { return QColor(0x36, 0x42, 0x58); }
QColor SkinArt::muted() { return QColor(0x9A, 0xA6, 0xB8); }
QColor SkinArt::mask() { return QColor(0xFF, 0x00, 0xFF); }

// state & 3 folds any int into 0..3, so an out-of-range state picks an existing entry instead of
// indexing past the table; 5 gives entry 1 (hover). Entry 3, the disabled grey, is the same in
// accent, green and red.
QColor SkinArt::accent(int state)
{
	static const QColor c[] = {QColor(0x3B, 0x82, 0xF6), QColor(0x5B, 0x9B, 0xFF), QColor(0x25, 0x63, 0xEB),
	                           QColor(0x44, 0x4E, 0x5E)};
	return c[state & 3];
}

QColor SkinArt::green(int state)
{
	static const QColor c[] = {QColor(0x1F, 0xA4, 0x63), QColor(0x2B, 0xC0, 0x77), QColor(0x16, 0x8A, 0x52),
	                           QColor(0x44, 0x4E, 0x5E)};
	return c[state & 3];
}

QColor SkinArt::red(int state)
{
	static const QColor c[] = {QColor(0xE5, 0x48, 0x4D), QColor(0xF0, 0x63, 0x68), QColor(0xC9, 0x3A, 0x3F),
	                           QColor(0x44, 0x4E, 0x5E)};
	return c[state & 3];
}

namespace {

// Second band shade: it fills the unselected tabs, the strip under the main window's title band
// and the left column of the settings dialog.
const QColor kBand2(0x18, 0x20, 0x2B);
const QColor kGlyph(0xC8, 0xD1, 0xDD);
const QColor kDim(0x5A, 0x65, 0x77);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kField(0xFF, 0xFF, 0xFF);
const QColor kFieldLine(0xC4, 0xCD, 0xD9);

// These values are frame indices in every strip from Frames() and indices into the four-entry
// colour tables below, so their order must match the frame order.
enum State { Normal, Hover, Pressed, Disabled };

// Per-channel linear blend in floating point: t = 0 gives a, t = 1 gives b, and alpha always comes
// out opaque. PrimaryButton uses t = 0.18 toward white, which moves each channel 18% of the way to
// full.
QColor Mix(const QColor &a, const QColor &b, double t)
{
	return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
	                        a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Round caps and joins, so the short strokes of the glyphs end in rounded tips instead of square
// ones.
QPen Stroke(const QColor &c, double width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// ---- glyphs, each in a box of side s centred on c

void Handset(QPainter &p, QPointF c, double s, const QColor &color, double angle)
{
	// A receiver lying like an arch: a thick handle between the ear and mouth pieces, which point down.
	p.save();
	// Translating first and then rotating turns the glyph about its own centre; CallButton passes
	// -35 degrees to tilt the answer handset.
	p.translate(c);
	p.rotate(angle);
	p.setBrush(Qt::NoBrush);
	p.setPen(QPen(color, s * 0.17, Qt::SolidLine, Qt::FlatCap));
	const QRectF arc(-s * 0.36, -s * 0.22, s * 0.72, s * 0.5);
	// Qt arc angles are in sixteenths of a degree: the handle starts at 15 degrees and spans 150,
	// so it ends at 165 and leaves the underside open.
	p.drawArc(arc, 15 * 16, 150 * 16);
	p.setPen(Qt::NoPen);
	p.setBrush(color);
	// Each piece sits at x = ±0.36 s, the ends of the arc, tilted ±18 degrees. The inner
	// save/restore keeps the two translations from adding up.
	for (int side : {-1, 1}) {
		p.save();
		p.translate(side * s * 0.36, s * 0.04);
		p.rotate(side * 18);
		p.drawRoundedRect(QRectF(-s * 0.15, -s * 0.06, s * 0.3, s * 0.2), s * 0.07, s * 0.07);
		p.restore();
	}
	p.restore();
}

void Cross(QPainter &p, QPointF c, double s, const QColor &color, double width)
{
	p.setPen(Stroke(color, width));
	const double h = s / 2;
	p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
	p.drawLine(QPointF(c.x() + h, c.y() - h), QPointF(c.x() - h, c.y() + h));
}

// The head is a disc of radius 0.2 s set 0.18 s above centre. The shoulders are a cubic from the
// lower-left corner arching up to 0.04 s, and closeSubpath draws the flat bottom back along y = c
// + 0.42 s.
void Person(QPainter &p, QPointF c, double s, const QColor &color)
{
	p.setPen(Qt::NoPen);
	p.setBrush(color);
	p.drawEllipse(QPointF(c.x(), c.y() - s * 0.18), s * 0.2, s * 0.2);
	QPainterPath body;
	body.moveTo(c.x() - s * 0.38, c.y() + s * 0.42);
	body.cubicTo(c.x() - s * 0.38, c.y() + s * 0.04, c.x() + s * 0.38, c.y() + s * 0.04, c.x() + s * 0.38,
	             c.y() + s * 0.42);
	body.closeSubpath();
	p.drawPath(body);
}

// A ring of radius 0.4 s with two hands from the centre, one straight up and one toward the lower
// right.
void Clock(QPainter &p, QPointF c, double s, const QColor &color)
{
	p.setBrush(Qt::NoBrush);
	p.setPen(Stroke(color, s * 0.11));
	p.drawEllipse(c, s * 0.4, s * 0.4);
	p.drawLine(c, QPointF(c.x(), c.y() - s * 0.24));
	p.drawLine(c, QPointF(c.x() + s * 0.17, c.y() + s * 0.1));
}

// The offsets (k - 1) and (r - 1) run -1, 0, 1, so the 3×3 dots are 0.33 s apart; with s = 18 they
// are about 5.9 px apart with radius 1.8.
void Keypad(QPainter &p, QPointF c, double s, const QColor &color)
{
	p.setPen(Qt::NoPen);
	p.setBrush(color);
	for (int r = 0; r < 3; ++r)
		for (int k = 0; k < 3; ++k)
			p.drawEllipse(QPointF(c.x() + (k - 1) * s * 0.33, c.y() + (r - 1) * s * 0.33), s * 0.1, s * 0.1);
}

// The body spans x from c - 0.45 s to c + 0.17 s. The lens trapezoid starts at 0.2 s with its
// narrow side and widens to the right edge at 0.45 s.
void Camera(QPainter &p, QPointF c, double s, const QColor &color)
{
	p.setPen(Qt::NoPen);
	p.setBrush(color);
	p.drawRoundedRect(QRectF(c.x() - s * 0.45, c.y() - s * 0.26, s * 0.62, s * 0.52), s * 0.1, s * 0.1);
	QPolygonF lens;
	lens << QPointF(c.x() + s * 0.2, c.y() - s * 0.04) << QPointF(c.x() + s * 0.45, c.y() - s * 0.22)
	     << QPointF(c.x() + s * 0.45, c.y() + s * 0.22) << QPointF(c.x() + s * 0.2, c.y() + s * 0.04);
	p.drawPolygon(lens);
}

// The capsule's corner radius is half its width, so both ends are fully round. The arc from 200 to
// 340 degrees is the cradle below it, followed by the stem and the base.
void Microphone(QPainter &p, QPointF c, double s, const QColor &color)
{
	p.setPen(Qt::NoPen);
	p.setBrush(color);
	p.drawRoundedRect(QRectF(c.x() - s * 0.13, c.y() - s * 0.45, s * 0.26, s * 0.56), s * 0.13, s * 0.13);
	p.setBrush(Qt::NoBrush);
	p.setPen(Stroke(color, s * 0.08));
	p.drawArc(QRectF(c.x() - s * 0.26, c.y() - s * 0.3, s * 0.52, s * 0.52), 200 * 16, 140 * 16);
	p.drawLine(QPointF(c.x(), c.y() + s * 0.23), QPointF(c.x(), c.y() + s * 0.4));
	p.drawLine(QPointF(c.x() - s * 0.14, c.y() + s * 0.42), QPointF(c.x() + s * 0.14, c.y() + s * 0.42));
}

// A filled cone on the left and two arcs from -50 to +50 degrees on the right, the second larger
// than the first, as sound waves.
void Speaker(QPainter &p, QPointF c, double s, const QColor &color)
{
	p.setPen(Qt::NoPen);
	p.setBrush(color);
	QPolygonF cone;
	cone << QPointF(c.x() - s * 0.42, c.y() - s * 0.13) << QPointF(c.x() - s * 0.22, c.y() - s * 0.13)
	     << QPointF(c.x() + s * 0.02, c.y() - s * 0.36) << QPointF(c.x() + s * 0.02, c.y() + s * 0.36)
	     << QPointF(c.x() - s * 0.22, c.y() + s * 0.13) << QPointF(c.x() - s * 0.42, c.y() + s * 0.13);
	p.drawPolygon(cone);
	p.setBrush(Qt::NoBrush);
	p.setPen(Stroke(color, s * 0.08));
	p.drawArc(QRectF(c.x() - s * 0.12, c.y() - s * 0.2, s * 0.4, s * 0.4), -50 * 16, 100 * 16);
	p.drawArc(QRectF(c.x() - s * 0.22, c.y() - s * 0.36, s * 0.72, s * 0.72), -50 * 16, 100 * 16);
}

// The slash is drawn twice. The wide stroke in `under` first cuts a gap through the glyph, then
// the thin stroke is laid on top, so callers must pass the colour actually behind the glyph in
// that state, as MuteButton does.
void Slash(QPainter &p, QPointF c, double s, const QColor &color, const QColor &under)
{
	p.setPen(Stroke(under, s * 0.2));
	p.drawLine(QPointF(c.x() - s * 0.4, c.y() - s * 0.4), QPointF(c.x() + s * 0.4, c.y() + s * 0.4));
	p.setPen(Stroke(color, s * 0.09));
	p.drawLine(QPointF(c.x() - s * 0.4, c.y() - s * 0.4), QPointF(c.x() + s * 0.4, c.y() + s * 0.4));
}

// The pen width is never under 1.4 px, so small chevrons stay visible. With s = 12, h = 3.36 and
// the width is max(1.4, 1.92) = 1.92.
void Chevron(QPainter &p, QPointF c, double s, const QColor &color, bool down = true)
{
	p.setBrush(Qt::NoBrush);
	p.setPen(Stroke(color, std::max(1.4, s * 0.16)));
	const double h = s * 0.28;
	if (down) {
		p.drawLine(QPointF(c.x() - h, c.y() - h / 2), QPointF(c.x(), c.y() + h / 2));
		p.drawLine(QPointF(c.x(), c.y() + h / 2), QPointF(c.x() + h, c.y() - h / 2));
	} else {
		p.drawLine(QPointF(c.x() - h, c.y() + h / 2), QPointF(c.x(), c.y() - h / 2));
		p.drawLine(QPointF(c.x(), c.y() - h / 2), QPointF(c.x() + h, c.y() + h / 2));
	}
}

void Voicemail(QPainter &p, QPointF c, double s, const QColor &color)
{
	p.setBrush(Qt::NoBrush);
	p.setPen(Stroke(color, s * 0.1));
	p.drawEllipse(QPointF(c.x() - s * 0.25, c.y()), s * 0.17, s * 0.17);
	p.drawEllipse(QPointF(c.x() + s * 0.25, c.y()), s * 0.17, s * 0.17);
	p.drawLine(QPointF(c.x() - s * 0.25, c.y() + s * 0.17), QPointF(c.x() + s * 0.25, c.y() + s * 0.17));
}

// Format_RGB32 has no alpha, so each image is opaque. The fill colour is what shows around rounded
// shapes, which is why each builder fills with the colour its image will sit on.
QImage NewImage(int w, int h, const QColor &fill)
{
	QImage img(w, h, QImage::Format_RGB32);
	img.fill(fill);
	return img;
}

// An image of frames side by side, each drawn by paint(p, frame rect, state 0..frames-1).
QImage Frames(int w, int h, int count, const QColor &under, const std::function<void(QPainter &, QRectF, int)> &paint)
{
	// The strip is w × count wide and frame i starts at x = i × w; four frames of 90 make 360 px,
	// with frame 2 at x = 180.
	QImage img = NewImage(w * count, h, under);
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	for (int i = 0; i < count; ++i) {
		// save/restore around each callback keeps one frame's pen, brush and clip from leaking
		// into the next. Antialiasing was set before the first save, so restore keeps it on.
		p.save();
		paint(p, QRectF(i * w, 0, w, h), i);
		p.restore();
	}
	return img;
}

// With a border, the rectangle is pulled in half a pixel so the 1 px pen falls on pixel centres
// inside r. The default QColor() is invalid and means no border at all.
void RoundFill(QPainter &p, const QRectF &r, double radius, const QColor &fill, const QColor &border = QColor())
{
	p.setBrush(fill);
	if (border.isValid()) {
		p.setPen(QPen(border, 1));
		p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
	} else {
		p.setPen(Qt::NoPen);
		p.drawRoundedRect(r, radius, radius);
	}
}

// The size is rounded to whole pixels. Full hinting snaps the glyphs to the pixel grid, which the
// small 8 px keypad letters rely on.
QFont Font(double pixels, bool bold)
{
	QFont f(QStringLiteral("DejaVu Sans"));
	f.setPixelSize(qRound(pixels));
	f.setBold(bold);
	f.setHintingPreference(QFont::PreferFullHinting);
	return f;
}

// Buttons with text: the primary (accent) and the secondary (outlined) kind.
QImage PrimaryButton(int w, int h)
{
	// The bottom row is left in body colour (adjusted by -1) as a gap under the button.
	return Frames(w, h, 4, SkinArt::body(), [](QPainter &p, QRectF r, int s) {
		const QColor fill = SkinArt::accent(s);
		RoundFill(p, r.adjusted(0, 0, 0, -1), 6, fill);
		if (s != Disabled) {
			// A one-pixel highlight along the top, kept 6 px from each end so it stays inside the
			// 6 px corners and drawn at y + 0.5 to hit one pixel row. Disabled frames get none.
			p.setPen(QPen(Mix(fill, Qt::white, 0.18), 1));
			p.drawLine(QPointF(r.left() + 6, r.top() + 0.5), QPointF(r.right() - 6, r.top() + 0.5));
		}
	});
}

QImage SecondaryButton(int w, int h)
{
	return Frames(w, h, 4, SkinArt::body(), [](QPainter &p, QRectF r, int s) {
		static const QColor fills[] = {QColor(0x2A, 0x34, 0x45), QColor(0x33, 0x40, 0x57), QColor(0x21, 0x29, 0x37),
		                               QColor(0x24, 0x2C, 0x39)};
		static const QColor borders[] = {QColor(0x45, 0x52, 0x6A), QColor(0x5B, 0x9B, 0xFF), QColor(0x3B, 0x82, 0xF6),
		                                 QColor(0x33, 0x3D, 0x4E)};
		// Fill and border both come from tables indexed by the frame, so each state changes the
		// outline as well as the face.
		RoundFill(p, r.adjusted(0, 0, 0, -1), 6, fills[s], borders[s]);
	});
}

QImage Field(int w, int h, bool arrow)
{
	return Frames(w, h, 4, SkinArt::body(), [arrow](QPainter &p, QRectF r, int s) {
		static const QColor borders[] = {kFieldLine, QColor(0x8F, 0xB3, 0xF5), QColor(0x3B, 0x82, 0xF6),
		                                 QColor(0x4A, 0x55, 0x66)};
		// Only the disabled frame greys the field face; the other three keep the same face and
		// differ only in border.
		const QColor fill = s == Disabled ? QColor(0xC9, 0xCF, 0xD8) : kField;
		RoundFill(p, r, 4, fill, borders[s]);
		// The pressed frame adds a translucent inner ring (alpha 110) inside the border.
		if (s == Pressed) {
			p.setPen(QPen(QColor(0x3B, 0x82, 0xF6, 110), 1));
			p.setBrush(Qt::NoBrush);
			p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
		}
		if (arrow) {
			// The arrow part is the rightmost 17 px. For a 60 px frame at x = 0, r.right() is 60,
			// so the divider is at x = 43.5 and the chevron is centred at 52. splitPoint()
			// stretches these fields at column 8, so this part keeps its size.
			const double x = r.right() - 17;
			p.setPen(QPen(s == Disabled ? QColor(0xAE, 0xB6, 0xC2) : QColor(0xE1, 0xE6, 0xED), 1));
			p.drawLine(QPointF(x + 0.5, r.top() + 5), QPointF(x + 0.5, r.bottom() - 5));
			Chevron(p, QPointF(x + 9, r.center().y()), 12,
			        s == Disabled ? QColor(0x8E, 0x97, 0xA5)
			        : s == Normal ? QColor(0x55, 0x62, 0x76)
			                      : SkinArt::accent(2));
		}
	});
}

QImage CheckBox()
{
	// Eight 16 × 16 frames: 0 to 3 unchecked and 4 to 7 checked, each half in state order. Frame
	// 6, for example, is checked and pressed.
	return Frames(16, 16, 8, SkinArt::body(), [](QPainter &p, QRectF r, int i) {
		const int s = i & 3;
		const bool checked = i >= 4;
		QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
		if (checked) {
			RoundFill(p, r, 3.5, SkinArt::accent(s));
			p.setPen(Stroke(s == Disabled ? QColor(0x9A, 0xA3, 0xB0) : kWhite, 1.9));
			// The tick is two strokes meeting at (6.8, 11) inside the frame.
			p.drawLine(QPointF(r.left() + 4, r.top() + 8.3), QPointF(r.left() + 6.8, r.top() + 11));
			p.drawLine(QPointF(r.left() + 6.8, r.top() + 11), QPointF(r.left() + 12, r.top() + 5));
		} else {
			// The static tables are built on the first unchecked frame and reused after that.
			static const QColor borders[] = {QColor(0x6A, 0x78, 0x8F), SkinArt::accent(1), SkinArt::accent(2),
			                                 QColor(0x3A, 0x44, 0x55)};
			static const QColor fills[] = {QColor(0x16, 0x1C, 0x26), QColor(0x1A, 0x24, 0x35), QColor(0x12, 0x17, 0x20),
			                               SkinArt::body()};
			p.setPen(QPen(borders[s], 1.2));
			p.setBrush(fills[s]);
			p.drawRoundedRect(box, 3.5, 3.5);
		}
	});
}

// One 16 × 16 image per name rather than a strip. The unchecked tables have three entries, and
// controlImage() only ever passes Normal, Hover or Pressed here.
QImage Radio(bool checked, int s)
{
	QImage img = NewImage(16, 16, SkinArt::body());
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	const QPointF c(8, 8);
	// Checked: an accent disc of radius 7.5 with a white centre of radius 3. Unchecked and pressed
	// shows a small accent dot of radius 2.5 instead.
	if (checked) {
		p.setPen(Qt::NoPen);
		p.setBrush(SkinArt::accent(s));
		p.drawEllipse(c, 7.5, 7.5);
		p.setBrush(kWhite);
		p.drawEllipse(c, 3, 3);
	} else {
		static const QColor borders[] = {QColor(0x6A, 0x78, 0x8F), SkinArt::accent(1), SkinArt::accent(2)};
		static const QColor fills[] = {QColor(0x16, 0x1C, 0x26), QColor(0x1A, 0x24, 0x35), QColor(0x12, 0x17, 0x20)};
		p.setPen(QPen(borders[s], 1.2));
		p.setBrush(fills[s]);
		p.drawEllipse(c, 7, 7);
		if (s == Pressed) {
			p.setPen(Qt::NoPen);
			p.setBrush(SkinArt::accent(2));
			p.drawEllipse(c, 2.5, 2.5);
		}
	}
	return img;
}

// Title-bar buttons of the dialogs: close and minimise, on the band colour.
QImage TitleButton(bool close)
{
	// These buttons sit in the title band, so their strip is filled with band() and only hover and
	// pressed frames paint a backing.
	return Frames(20, 20, 4, SkinArt::band(), [close](QPainter &p, QRectF r, int s) {
		const QPointF c = r.center();
		QColor glyph = s == Disabled ? kDim : s == Normal ? QColor(0xAA, 0xB4, 0xC3) : kWhite;
		if (s == Hover || s == Pressed) {
			p.setPen(Qt::NoPen);
			// Close backs onto red(0) on hover and red(2) when pressed; minimise gets a dark tint
			// chosen per channel.
			p.setBrush(close ? SkinArt::red(s == Hover ? 0 : 2)
			                 : QColor(s == Hover ? 0x2E : 0x0F, s == Hover ? 0x3A : 0x14, s == Hover ? 0x4F : 0x1C));
			p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
		}
		if (close) {
			Cross(p, c, 7, glyph, 1.6);
		} else {
			p.setPen(Stroke(glyph, 1.6));
			p.drawLine(QPointF(c.x() - 4, c.y() + 0.5), QPointF(c.x() + 4, c.y() + 0.5));
		}
	});
}

// The toggle pills of the call panel; the kit writes their captions over them.
QImage TogglePill(int w, int h, bool recording)
{
	// Eight frames: 0 to 3 are the off pill with an outline that brightens on hover, 4 to 7 the on
	// pill, filled with red(s) for recording and accent(s) otherwise.
	return Frames(w, h, 8, SkinArt::body(), [recording](QPainter &p, QRectF r, int i) {
		const int s = i & 3;
		if (i < 4) {
			static const QColor fills[] = {QColor(0x2A, 0x34, 0x45), QColor(0x33, 0x40, 0x57), QColor(0x21, 0x29, 0x37),
			                               QColor(0x24, 0x2C, 0x39)};
			RoundFill(p, r, 6, fills[s], s == Hover ? QColor(0x4A, 0x58, 0x70) : QColor(0x36, 0x42, 0x58));
		} else {
			RoundFill(p, r, 6, recording ? SkinArt::red(s) : SkinArt::accent(s));
		}
	});
}

QImage LineButton(int line)
{
	Q_UNUSED(line);
	// A 49 × 26 strip of eight frames on the card colour. Frames 4 to 7 take the accent fill and a
	// lit corner dot; the others get grey fills.
	return Frames(49, 26, 8, SkinArt::card(), [](QPainter &p, QRectF r, int i) {
		const int s = i & 3;
		static const QColor fills[] = {QColor(0x33, 0x3F, 0x53), QColor(0x3D, 0x4A, 0x61), QColor(0x2A, 0x34, 0x45),
		                               QColor(0x2C, 0x35, 0x44)};
		RoundFill(p, r, 6, i < 4 ? fills[s] : SkinArt::accent(s));
		p.setPen(Qt::NoPen);
		p.setBrush(i < 4 ? (s == Disabled ? QColor(0x44, 0x4E, 0x5E) : QColor(0x6A, 0x78, 0x8F))
		                 : (s == Disabled ? QColor(0x8A, 0x93, 0xA0) : QColor(0x4A, 0xE0, 0x8E)));
		// In the corner, clear of the caption the button centres a little right of it.
		p.drawEllipse(QPointF(r.left() + 5, r.top() + 5), 2.2, 2.2);
	});
}

QImage MuteButton(bool mic)
{
	// Frames 4 to 7 are the muted half: the glyph turns red(0) in every state but disabled, and a
	// slash is drawn over it.
	return Frames(28, 26, 8, SkinArt::body(), [mic](QPainter &p, QRectF r, int i) {
		const int s = i & 3;
		const bool muted = i >= 4;
		if (s == Hover || s == Pressed) {
			p.setPen(Qt::NoPen);
			p.setBrush(s == Hover ? QColor(0x2E, 0x3A, 0x4F) : QColor(0x16, 0x1C, 0x26));
			p.drawRoundedRect(r, 6, 6);
		}
		const QColor glyph = s == Disabled ? kDim : muted ? SkinArt::red(0) : s == Normal ? kGlyph : kWhite;
		if (mic)
			Microphone(p, r.center(), 18, glyph);
		else
			Speaker(p, r.center(), 18, glyph);
		// The under colour repeats the backing that hoverBack-style code painted for hover and
		// pressed, and body() otherwise, so the gap in the slash blends into it.
		if (muted)
			Slash(p, r.center(), 18, glyph,
			      s == Hover     ? QColor(0x2E, 0x3A, 0x4F)
			      : s == Pressed ? QColor(0x16, 0x1C, 0x26)
			                     : SkinArt::body());
	});
}

// A 4 px rounded bar centred vertically: y = h / 2 - 2, so with h = 16 it covers rows 6 to 9.
QImage Track(int w, int h, const QColor &fill)
{
	QImage img = NewImage(w, h, SkinArt::body());
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(fill);
	p.drawRoundedRect(QRectF(0, h / 2.0 - 2, w, 4), 2, 2);
	return img;
}

QImage Thumb()
{
	// Normal is a white disc of radius 6 with no outline. Hover and pressed shrink to 5.5 and add
	// a 2 px accent ring, and pressed fills with accent(1). The disabled frame returns early with
	// a flat disc.
	return Frames(14, 16, 4, SkinArt::body(), [](QPainter &p, QRectF r, int s) {
		const QPointF c = r.center();
		if (s == Disabled) {
			p.setPen(Qt::NoPen);
			p.setBrush(QColor(0x5A, 0x65, 0x77));
			p.drawEllipse(c, 5.5, 5.5);
			return;
		}
		p.setPen(s == Normal ? Qt::NoPen : QPen(SkinArt::accent(s), 2));
		p.setBrush(s == Pressed ? SkinArt::accent(1) : kWhite);
		p.drawEllipse(c, s == Normal ? 6 : 5.5, s == Normal ? 6 : 5.5);
	});
}

QImage CallButton(bool answer)
{
	// The answer button is filled with green(s) and its handset tilted -35 degrees; hang-up is
	// red(s) with the handset level and 1 px lower.
	return Frames(128, 44, 4, SkinArt::body(), [answer](QPainter &p, QRectF r, int s) {
		const QColor fill = answer ? SkinArt::green(s) : SkinArt::red(s);
		RoundFill(p, r.adjusted(0, 0, 0, -1), 10, fill);
		Handset(p, QPointF(r.center().x(), r.center().y() + (answer ? 0 : 1)), 26,
		        s == Disabled ? QColor(0x7A, 0x84, 0x93) : kWhite, answer ? -35 : 0);
	});
}

// Frames 0 to 3 are the unselected tab and 4 to 7 the selected one. The selected tab takes the
// body colour so it merges with the page below it.
QImage TabImage(int which)
{
	return Frames(96, 30, 8, kBand2, [which](QPainter &p, QRectF r, int i) {
		const int s = i & 3;
		const bool on = i >= 4;
		QColor fill = kBand2;
		if (on)
			fill = s == Pressed ? QColor(0x1A, 0x21, 0x2C) : SkinArt::body();
		else if (s == Hover)
			fill = QColor(0x20, 0x29, 0x37);
		else if (s == Pressed)
			fill = QColor(0x12, 0x17, 0x20);
		p.fillRect(r, fill);
		const QColor glyph = s == Disabled ? kDim
		                     : on          ? kWhite
		                     : s == Hover  ? QColor(0xE2, 0xE8, 0xF0)
		                                   : SkinArt::muted();
		// The glyph stands left of the caption the program writes.
		const QPointF c(r.left() + 24, r.center().y() - 1);
		if (which == 0)
			Person(p, c, 18, glyph);
		else if (which == 1)
			Keypad(p, c, 18, glyph);
		else
			Clock(p, c, 18, glyph);
		// The 3 px underline is inset 24 px at each side; a 96 px tab gets a 48 px bar starting at
		// x + 24.
		if (on && s != Disabled)
			p.fillRect(QRectF(r.left() + 24, r.bottom() - 3, r.width() - 48, 3), SkinArt::accent(s == Hover ? 1 : 0));
	});
}

QImage Avatar()
{
	// The 128 px tile is inset by 1 px at right and bottom. Hover and pressed add a plus badge of
	// radius 11 centred 18 px in from the bottom-right corner.
	return Frames(128, 128, 4, SkinArt::body(), [](QPainter &p, QRectF r, int s) {
		RoundFill(p, r.adjusted(0, 0, -1, -1), 14, s == Pressed ? QColor(0x22, 0x2B, 0x39) : QColor(0x2A, 0x34, 0x45),
		          s == Hover     ? SkinArt::accent(1)
		          : s == Pressed ? SkinArt::accent(2)
		                         : QColor(0x36, 0x42, 0x58));
		Person(p, QPointF(r.center().x(), r.center().y() + 6), 76, s == Disabled ? kDim : QColor(0x55, 0x63, 0x7A));
		if (s == Hover || s == Pressed) {
			p.setPen(Qt::NoPen);
			p.setBrush(SkinArt::accent(s));
			const QPointF b(r.right() - 18, r.bottom() - 18);
			p.drawEllipse(b, 11, 11);
			p.setPen(Stroke(kWhite, 2));
			p.drawLine(QPointF(b.x() - 5, b.y()), QPointF(b.x() + 5, b.y()));
			p.drawLine(QPointF(b.x(), b.y() - 5), QPointF(b.x(), b.y() + 5));
		}
	});
}

// top and bottom give a 20 × 8 image, left and right a 2 × 20 image.
QImage GroupEdge(const QString &side)
{
	const bool horizontal = side == "top" || side == "bottom";
	QImage img = NewImage(horizontal ? 20 : 2, horizontal ? 8 : 20, SkinArt::body());
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(QPen(SkinArt::line(), 1));
	p.setBrush(Qt::NoBrush);
	// The top and bottom pieces draw a rounded rectangle taller than the image, so only its
	// corners and one edge fall inside. The bottom one starts at y = -13.5, putting its lower edge
	// on row 7.5. The side lines run down column 0 for left and column 1 for right, the outer
	// column of each.
	if (side == "top")
		p.drawRoundedRect(QRectF(0.5, 0.5, 19, 20), 6, 6);
	else if (side == "bottom")
		p.drawRoundedRect(QRectF(0.5, -13.5, 19, 21), 6, 6);
	else if (side == "left")
		p.drawLine(QPointF(0.5, 0), QPointF(0.5, 20));
	else
		p.drawLine(QPointF(1.5, 0), QPointF(1.5, 20));
	return img;
}

QImage ScrollBarImage(int s)
{
	// A 17 × 60 track in a light colour, with an up chevron near the top (y 9.5) and a down
	// chevron near the bottom (y 50.5), both coloured by state.
	QImage img = NewImage(17, 60, QColor(0xEE, 0xF1, 0xF5));
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	const QColor arrow = s == Normal     ? QColor(0x8A, 0x97, 0xAB)
	                     : s == Hover    ? QColor(0x55, 0x62, 0x76)
	                     : s == Disabled ? QColor(0xCC, 0xD3, 0xDC)
	                                     : SkinArt::accent(2);
	Chevron(p, QPointF(8.5, 9.5), 12, arrow, false);
	Chevron(p, QPointF(8.5, 50.5), 12, arrow, true);
	return img;
}

QImage ScrollThumb(int s)
{
	QImage img = NewImage(17, 30, QColor(0xEE, 0xF1, 0xF5));
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	static const QColor fills[] = {QColor(0xC3, 0xCB, 0xD6), QColor(0xA3, 0xAE, 0xBE), SkinArt::accent(0),
	                               QColor(0xE1, 0xE5, 0xEA)};
	p.setPen(Qt::NoPen);
	p.setBrush(fills[s]);
	// A 9 × 28 bar with fully round ends (radius 4.5), centred across the 17 px width from x = 4
	// to 13.
	p.drawRoundedRect(QRectF(4, 1, 9, 28), 4.5, 4.5);
	return img;
}

QImage CallTypeIcon(int kind)
{
	// 1 incoming, 2 outgoing, 3 outgoing that never connected, 4 incoming that never connected
	QImage img = NewImage(16, 16, kWhite);
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	// An incoming arrow points down to the lower left and an outgoing one up to the upper right;
	// the two extra strokes from b form the head. A kind outside 1 to 4, such as 0 from a failed
	// toInt(), draws an outgoing arrow in the fourth colour with no cross.
	const bool incoming = kind == 1 || kind == 4;
	const QColor color = kind == 1   ? QColor(0x1F, 0xA4, 0x63)
	                     : kind == 2 ? QColor(0x3B, 0x82, 0xF6)
	                     : kind == 3 ? QColor(0xE0, 0x8A, 0x1E)
	                                 : QColor(0xE5, 0x48, 0x4D);
	p.setPen(Stroke(color, 2));
	const QPointF a = incoming ? QPointF(12.5, 3.5) : QPointF(3.5, 12.5);
	const QPointF b = incoming ? QPointF(4, 12) : QPointF(12, 4);
	p.drawLine(a, b);
	if (incoming) {
		p.drawLine(b, QPointF(4, 7));
		p.drawLine(b, QPointF(9, 12));
	} else {
		p.drawLine(b, QPointF(7, 4));
		p.drawLine(b, QPointF(12, 9));
	}
	// Kinds 3 and 4 get a small cross in the lower-right corner.
	if (kind == 3 || kind == 4) {
		p.setPen(Stroke(color, 1.6));
		p.drawLine(QPointF(10, 11), QPointF(14, 15));
		p.drawLine(QPointF(14, 11), QPointF(10, 15));
	}
	return img;
}

QImage Notifier()
{
	// A 261 × 84 rounded panel inset 1 px, with a vertical accent bar of 4 × 60 px near its left
	// edge.
	QImage img = NewImage(261, 84, kWhite);
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	RoundFill(p, QRectF(1, 1, 259, 82), 10, QColor(0xF3, 0xF6, 0xFA), QColor(0xB8, 0xC6, 0xDA));
	p.setPen(Qt::NoPen);
	p.setBrush(SkinArt::accent(0));
	p.drawRoundedRect(QRectF(7, 12, 4, 60), 2, 2);
	return img;
}

QImage PlainPill(int w, int h, const std::function<void(QPainter &, QRectF, int)> &glyph)
{
	// Four frames of the plain outlined-style pill; the caller's glyph is painted after the fill,
	// in the same frame and state.
	return Frames(w, h, 4, SkinArt::body(), [glyph](QPainter &p, QRectF r, int s) {
		static const QColor fills[] = {QColor(0x2A, 0x34, 0x45), QColor(0x33, 0x40, 0x57), QColor(0x21, 0x29, 0x37),
		                               QColor(0x24, 0x2C, 0x39)};
		RoundFill(p, r, 6, fills[s]);
		glyph(p, r, s);
	});
}

// The one-frame form of Frames(): same antialiasing and fill, with the whole image as the
// rectangle.
QImage Single(int w, int h, const QColor &under, const std::function<void(QPainter &, QRectF)> &paint)
{
	QImage img = NewImage(w, h, under);
	QPainter p(&img);
	p.setRenderHint(QPainter::Antialiasing);
	paint(p, QRectF(0, 0, w, h));
	return img;
}

void Logo(QPainter &p, const QRectF &r, int s)
{
	p.setPen(Qt::NoPen);
	// The gradient runs corner to corner; hover lightens its start and pressed darkens its end.
	QLinearGradient g(r.topLeft(), r.bottomRight());
	g.setColorAt(0, s == Hover ? QColor(0x6C, 0xA8, 0xFF) : QColor(0x4C, 0x93, 0xFF));
	g.setColorAt(1, s == Pressed ? QColor(0x1D, 0x4E, 0xC0) : QColor(0x25, 0x63, 0xEB));
	p.setBrush(g);
	p.drawEllipse(r.adjusted(1, 1, -1, -1));
	const QPointF c = r.center();
	p.setBrush(Qt::NoBrush);
	p.setPen(Stroke(kWhite, 3));
	// A white ring of radius 0.22 of the width, plus a translucent arc from 20 to 70 degrees on a
	// larger circle.
	p.drawEllipse(c, r.width() * 0.22, r.width() * 0.22);
	p.setPen(Stroke(QColor(255, 255, 255, 170), 2));
	p.drawArc(QRectF(c.x() - r.width() * 0.36, c.y() - r.width() * 0.36, r.width() * 0.72, r.width() * 0.72), 20 * 16,
	          50 * 16);
}

} // namespace

void DrawNineGrid(QPainter &p, const QRect &target, const QImage &image, QPoint point)
{
	// A null image or empty target draws nothing.
	if (image.isNull() || target.isEmpty())
		return;
	const int w = image.width(), h = image.height();
	// The nine-grid needs a one-pixel middle row and column with at least one pixel on each side
	// of them, and a target no smaller than the image. Otherwise the image is simply scaled into
	// the target.
	if (target.width() < w || target.height() < h || point.x() <= 0 || point.y() <= 0 || point.x() >= w - 1 ||
	    point.y() >= h - 1) {
		p.drawImage(target, image);
		return;
	}
	// Source cuts: the near part 0..x, the one-pixel middle x..x+1, and the far part x+1..w; the
	// same for rows.
	const int xs[] = {0, point.x(), point.x() + 1, w};
	const int ys[] = {0, point.y(), point.y() + 1, h};
	// The near and far parts keep their size, with the far part pinned to the target's right edge,
	// and the middle is stretched between them. Example: w = 20, x = 10, target 0..99 gives xs {0,
	// 10, 11, 20} and xd {0, 10, 91, 100}, so column 10 is stretched to 81 px.
	const int xd[] = {target.left(), target.left() + point.x(), target.right() + 1 - (w - point.x() - 1),
	                  target.right() + 1};
	const int yd[] = {target.top(), target.top() + point.y(), target.bottom() + 1 - (h - point.y() - 1),
	                  target.bottom() + 1};
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c) {
			const QRect src(xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]);
			const QRect dst(xd[c], yd[r], xd[c + 1] - xd[c], yd[r + 1] - yd[r]);
			// Skips empty cells so drawImage never gets a zero-sized rectangle.
			if (!src.isEmpty() && !dst.isEmpty())
				p.drawImage(dst, image, src);
		}
}

int SkinArt::frames(const QString &file) const
{
	// The first control whose img matches the name (ignoring case) decides, using the frame count
	// LayoutWriter gives for that control's type.
	for (const SkinWindow &w : m_source.windows)
		for (const SkinControl &c : w.controls)
			if (c.value("img").compare(file, Qt::CaseInsensitive) == 0)
				return LayoutWriter::combinedFrames(c.type);
	// When no control names this image, it still gets 4, the number of frames Thumb() draws.
	if (file.compare("VOLUMETBS.bmp", Qt::CaseInsensitive) == 0)
		return 4;
	return 1;
}

QPoint SkinArt::splitPoint(const QString &file, const QSize &frame) const
{
	// Returns a point inside one frame where DrawNineGrid cuts. A 90 × 30 button gives (45, 15).
	const QString f = file.toLower();
	// The drop-down arrow sits at the right; the field stretches left of it.
	if (f == "new_edit2.bmp" || f == "contact_groups.bmp")
		return QPoint(8, frame.height() / 2);
	return QPoint(frame.width() / 2, frame.height() / 2);
}

QImage SkinArt::draw(const QString &file) const
{
	// Window backgrounds are checked before any control name, and the first match returns. The
	// hide image matches only at state 0, so it gets the Normal background.
	for (const SkinWindow &w : m_source.windows)
		for (int state = 0; state < 4; ++state)
			if (w.backgrounds[state].compare(file, Qt::CaseInsensitive) == 0 ||
			    (state == 0 && w.hide.compare(file, Qt::CaseInsensitive) == 0))
				return windowBackground(w, state);
	return controlImage(file);
}

QImage SkinArt::controlImage(const QString &name) const
{
	// Every comparison below is against the lower-cased name. A name that matches nothing returns
	// a null QImage.
	const QString f = name.toLower();
	if (f == "login_buttons.bmp" || f == "contact_ok_buttons.bmp")
		return PrimaryButton(90, 30);
	if (f == "contact_cancel_buttons.bmp")
		return SecondaryButton(90, 30);
	if (f == "new_edit.bmp")
		return Field(40, 26, false);
	if (f == "new_edit2.bmp" || f == "contact_groups.bmp")
		return Field(60, 26, true);
	if (f == "new_checkbox.bmp")
		return CheckBox();
	if (f == "radio_n.bmp" || f == "radio_h.bmp" || f == "radio_s.bmp")
		return Radio(false, f == "radio_n.bmp" ? Normal : f == "radio_h.bmp" ? Hover : Pressed);
	if (f.startsWith("radio_checked_"))
		return Radio(true, f.endsWith("_n.bmp") ? Normal : f.endsWith("_h.bmp") ? Hover : Pressed);
	if (f == "video_closed_buttons.bmp" || f == "video_mini_buttons.bmp")
		return TitleButton(f == "video_closed_buttons.bmp");
	if (f == "record_ck.bmp" || f == "transfer_ck.bmp")
		return TogglePill(40, 24, f == "record_ck.bmp");
	// "line" followed by one character: mid(4, 1) takes that character, so "line2_ck.bmp" gives 2.
	if (f.startsWith("line") && f.endsWith("_ck.bmp"))
		return LineButton(f.mid(4, 1).toInt());
	if (f == "micmute_ck.bmp" || f == "spkmute_ck.bmp")
		return MuteButton(f == "micmute_ck.bmp");
	if (f == "volume_slider.bmp")
		return Track(40, 16, QColor(0x3A, 0x47, 0x5D));
	if (f == "mute_mic.bmp" || f == "mute_spk.bmp")
		return Track(40, 16, accent(0));
	if (f == "volumetbs.bmp")
		return Thumb();
	if (f == "answer.bmp" || f == "hang_up.bmp")
		return CallButton(f == "answer.bmp");
	if (f == "friends_c.bmp")
		return TabImage(0);
	if (f == "callphones_c.bmp")
		return TabImage(1);
	if (f == "history_c.bmp")
		return TabImage(2);
	if (f == "contact_images.bmp")
		return Avatar();
	if (f == "groupbox_top.bmp")
		return GroupEdge("top");
	if (f == "groupbox_bottom.bmp")
		return GroupEdge("bottom");
	if (f == "groupbox_left.bmp")
		return GroupEdge("left");
	if (f == "groupbox_right.bmp")
		return GroupEdge("right");
	// The horizontal bar is the vertical one turned a quarter: its arrows point left and right.
	const bool horizontal = f.startsWith("hscrollbar");
	// Dropping the leading 'h' lets the horizontal names go through the same checks as the
	// vertical ones.
	const QString bar = horizontal ? f.mid(1) : f;
	// The state comes from the suffix, and any other ending counts as disabled. This runs for
	// every remaining name but is only used by the two scrollbar branches.
	const int barState = bar.endsWith("_n.bmp")   ? Normal
	                     : bar.endsWith("_h.bmp") ? Hover
	                     : bar.endsWith("_s.bmp") ? Pressed
	                                              : Disabled;
	// A quarter turn counter-clockwise makes the 17 × 60 track 60 × 17, with the chevrons pointing
	// left and right.
	const QTransform quarter = QTransform().rotate(-90);
	if (bar.startsWith("scrollbar_")) {
		const QImage image = ScrollBarImage(barState);
		return horizontal ? image.transformed(quarter) : image;
	}
	if (bar.startsWith("scrollbarthumb_")) {
		const QImage image = ScrollThumb(barState);
		return horizontal ? image.transformed(quarter) : image;
	}
	if (f == "progress.bmp")
		return Single(20, 14, body(), [](QPainter &p, QRectF r) {
			RoundFill(p, r, 5, QColor(0x16, 0x1C, 0x26), QColor(0x36, 0x42, 0x58));
		});
	if (f == "progresspos.bmp")
		return Single(20, 14, QColor(0x16, 0x1C, 0x26), [](QPainter &p, QRectF r) {
			QLinearGradient g(r.topLeft(), r.bottomLeft());
			g.setColorAt(0, accent(1));
			g.setColorAt(1, accent(2));
			p.setPen(Qt::NoPen);
			p.setBrush(g);
			p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
		});
	if (f == "treeitembk.bmp")
		return Single(20, 20, QColor(0xDC, 0xE8, 0xFD),
		              [](QPainter &p, QRectF r) { p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), accent(0)); });
	// "calllog" followed by one character: mid(7, 1) takes the kind, so "calllog3.bmp" gives 3. A
	// non-digit gives 0.
	if (f.startsWith("calllog"))
		return CallTypeIcon(f.mid(7, 1).toInt());
	if (f == "msgbox.bmp")
		return Notifier();
	if (f == "webcam.bmp")
		return Frames(26, 26, 4, band(), [](QPainter &p, QRectF r, int s) {
			if (s == Hover || s == Pressed) {
				p.setPen(Qt::NoPen);
				p.setBrush(s == Hover ? QColor(0x2E, 0x3A, 0x4F) : QColor(0x0F, 0x14, 0x1C));
				p.drawRoundedRect(r, 6, 6);
			}
			Camera(p, r.center(), 17, s == Disabled ? kDim : s == Normal ? kGlyph : kWhite);
		});
	if (f == "vm.bmp")
		return PlainPill(
		    265, 24, [](QPainter &p, QRectF r, int s) { Voicemail(p, r.center(), 18, s == Disabled ? kDim : kGlyph); });
	// Three separate 56 × 34 images, one per state, each a rounded green(s) pill with a tilted
	// handset.
	if (f == "tick_n.bmp" || f == "tick_h.bmp" || f == "tick_s.bmp") {
		const int s = f == "tick_n.bmp" ? Normal : f == "tick_h.bmp" ? Hover : Pressed;
		return Single(56, 34, body(), [s](QPainter &p, QRectF r) {
			RoundFill(p, r, 8, green(s));
			Handset(p, r.center(), 20, kWhite, -35);
		});
	}
	if (f == "send_video.bmp" || f == "stopvideo_s.bmp") {
		// A plain pill: the caption says what the button does, wide enough for the longest language's text.
		const bool stop = f == "stopvideo_s.bmp";
		return Single(150, 32, body(),
		              [stop](QPainter &p, QRectF r) { RoundFill(p, r, 8, stop ? red(2) : accent(0)); });
	}
	return QImage();
}

void SkinArt::paintControlLook(QPainter &p, const SkinControl &c, int state) const
{
	// The look comes from the control's "paint" value. The control's rect is in window
	// coordinates, so the look is drawn straight onto the window background.
	const QString look = c.value("paint");
	const QRectF r = c.rect;
	const QPointF mid = r.center();
	// Keypad keys: "key:" is followed by the key text. The state indexes a four-entry table, so it
	// must be 0 to 3.
	if (look.startsWith("key:")) {
		static const QColor fills[] = {QColor(0x2A, 0x34, 0x45), QColor(0x35, 0x42, 0x59), accent(2),
		                               QColor(0x24, 0x2C, 0x39)};
		RoundFill(p, r, 8, fills[state]);
		const QString key = look.mid(4);
		static const QMap<QString, QString> letters = {{"2", "ABC"}, {"3", "DEF"},  {"4", "GHI"},
		                                               {"5", "JKL"}, {"6", "MNO"},  {"7", "PQRS"},
		                                               {"8", "TUV"}, {"9", "WXYZ"}, {"0", "+"}};
		const QColor text = state == Disabled ? kDim : kWhite;
		const bool symbol = key == "*" || key == "#";
		p.setPen(text);
		// The symbols * and # use a larger, non-bold font; digits are bold at 17 px.
		p.setFont(Font(symbol ? 20 : 17, !symbol));
		// Keys with letters print the digit in the top 62% of the key and the letters in a strip
		// starting at 60%; other keys centre their text in the full height minus 6.
		const QRectF top(r.left(), r.top() + 3, r.width(), letters.contains(key) ? r.height() * 0.62 : r.height() - 6);
		p.drawText(top, Qt::AlignCenter, key);
		if (letters.contains(key)) {
			p.setPen(state == Pressed ? QColor(0xDB, 0xE7, 0xFF) : state == Disabled ? kDim : muted());
			QFont small = Font(8, false);
			small.setLetterSpacing(QFont::AbsoluteSpacing, 1);
			p.setFont(small);
			p.drawText(QRectF(r.left(), r.top() + r.height() * 0.6, r.width(), r.height() * 0.36), Qt::AlignCenter,
			           letters.value(key));
		}
		return;
	}
	const QColor glyph = state == Disabled ? kDim : state == Normal ? kGlyph : kWhite;
	const QColor under = p.device() ? QColor() : QColor();
	Q_UNUSED(under);
	// Only hover and pressed paint a rounded backing behind the glyph; normal and disabled leave
	// the background as it is.
	auto hoverBack = [&](const QColor &hover, const QColor &pressed) {
		if (state == Hover || state == Pressed) {
			p.setPen(Qt::NoPen);
			p.setBrush(state == Hover ? hover : pressed);
			p.drawRoundedRect(r, 6, 6);
		}
	};
	if (look == "logo") {
		Logo(p, r, state);
	} else if (look == "menu") {
		hoverBack(QColor(0x2A, 0x35, 0x48), QColor(0x0C, 0x10, 0x17));
		// The caption ("Menu" in the chosen language) stands left of the arrow.
		Chevron(p, QPointF(r.right() - 10, mid.y()), 10, glyph);
	} else if (look == "min") {
		hoverBack(QColor(0x2A, 0x35, 0x48), QColor(0x0C, 0x10, 0x17));
		p.setPen(Stroke(glyph, 1.7));
		p.drawLine(QPointF(mid.x() - 5, mid.y() + 1), QPointF(mid.x() + 5, mid.y() + 1));
	} else if (look == "close") {
		hoverBack(red(0), red(2));
		Cross(p, mid, 9, glyph, 1.7);
	} else if (look == "addcontact") {
		hoverBack(QColor(0x2A, 0x35, 0x48), QColor(0x0C, 0x10, 0x17));
		Person(p, QPointF(mid.x() - 2, mid.y()), 17, glyph);
		// The plus sign sits to the upper right of the person glyph, in accent(1) unless disabled.
		p.setPen(Stroke(state == Disabled ? kDim : accent(1), 2));
		p.drawLine(QPointF(mid.x() + 6, mid.y() - 6), QPointF(mid.x() + 6, mid.y() + 0));
		p.drawLine(QPointF(mid.x() + 3, mid.y() - 3), QPointF(mid.x() + 9, mid.y() - 3));
	} else if (look == "status") {
		// A radius of half the height makes the status control a full pill, with a chevron at its
		// right.
		RoundFill(p, r, r.height() / 2,
		          state == Hover     ? QColor(0x26, 0x31, 0x43)
		          : state == Pressed ? QColor(0x0F, 0x14, 0x1C)
		                             : band(),
		          state == Hover ? QColor(0x4A, 0x58, 0x70) : QColor(0x2E, 0x39, 0x4C));
		// No presence dot: painted into the background it would stay green whatever the caption says.
		Chevron(p, QPointF(r.right() - 11, mid.y()), 11, glyph);
	} else if (look == "backspace") {
		// The backspace key is styled like the light text fields, with a tag-shaped outline and a
		// small cross inside it.
		static const QColor fills[] = {QColor(0xEE, 0xF1, 0xF5), QColor(0xE1, 0xEA, 0xF8), QColor(0xC9, 0xD8, 0xF3),
		                               QColor(0xC9, 0xCF, 0xD8)};
		RoundFill(p, r, 4, fills[state], state == Hover ? QColor(0x8F, 0xB3, 0xF5) : kFieldLine);
		const QColor g = state == Disabled ? QColor(0x8E, 0x97, 0xA5) : QColor(0x45, 0x52, 0x66);
		QPolygonF shape;
		shape << QPointF(mid.x() - 9, mid.y()) << QPointF(mid.x() - 4, mid.y() - 6) << QPointF(mid.x() + 8, mid.y() - 6)
		      << QPointF(mid.x() + 8, mid.y() + 6) << QPointF(mid.x() - 4, mid.y() + 6);
		p.setPen(Stroke(g, 1.5));
		p.setBrush(Qt::NoBrush);
		p.drawPolygon(shape);
		Cross(p, QPointF(mid.x() + 2, mid.y()), 5, g, 1.5);
	} else if (look == "hangup") {
		// The look is matched exactly; a look that matches none of these branches draws nothing.
		RoundFill(p, r, 8, red(state));
		Handset(p, QPointF(mid.x(), mid.y() + 1), 20, kWhite, 0);
	}
}

QImage SkinArt::windowBackground(const SkinWindow &w, int state) const
{
	const int W = w.size.width(), H = w.size.height();
	// Windows that use a mask start filled with the mask colour, so everything outside the rounded
	// outline stays mask colour; other windows start with the body colour.
	QImage img = NewImage(W, H, w.useMask ? mask() : body());
	QPainter p(&img);
	const QString look = w.look;

	// The outline stays hard so the mask colour never blends into the edge.
	auto shape = [&](int radius) {
		// The outline is a one-pixel line() rim drawn as an outer rounded rectangle with the body
		// inset 1 px inside it, with antialiasing off.
		p.setRenderHint(QPainter::Antialiasing, false);
		p.setPen(Qt::NoPen);
		p.setBrush(line());
		p.drawRoundedRect(QRect(0, 0, W, H), radius, radius);
		p.setBrush(body());
		p.drawRoundedRect(QRect(1, 1, W - 2, H - 2), radius - 1, radius - 1);
	};
	auto bandTop = [&](int height, int radius) {
		// Clipping to the inner rounded shape lets the band's gradient follow the top corners. A 1
		// px line() row closes the band at y = height.
		QPainterPath clip;
		clip.addRoundedRect(QRectF(1, 1, W - 2, H - 2), radius - 1, radius - 1);
		p.save();
		p.setClipPath(clip);
		QLinearGradient g(0, 0, 0, height);
		g.setColorAt(0, QColor(0x1A, 0x21, 0x2D));
		g.setColorAt(1, band());
		p.fillRect(QRect(1, 1, W - 2, height - 1), g);
		p.fillRect(QRect(1, height, W - 2, 1), line());
		p.restore();
	};

	if (look == "pane") {
		// drawRect with W - 1 and H - 1 puts the 1 px border exactly on the last column and row.
		p.fillRect(img.rect(), kWhite);
		p.setPen(QColor(0xD5, 0xDC, 0xE5));
		p.drawRect(QRect(0, 0, W - 1, H - 1));
	} else if (look == "page") {
		p.fillRect(img.rect(), body());
	} else if (look == "panel") {
		p.fillRect(img.rect(), body());
		p.setRenderHint(QPainter::Antialiasing);
		// A single card of fixed height 146 inset 6 px from the top and sides.
		RoundFill(p, QRectF(6, 6, W - 12, 146), 10, card());
	} else if (look == "toolbar") {
		p.fillRect(img.rect(), body());
		p.fillRect(QRect(0, 0, W, 3), accent(0));
		p.setPen(line());
		p.drawRect(QRect(0, 0, W - 1, H - 1));
	} else if (look == "main") {
		// The main window gets a 33-row strip in the second band shade directly under its title
		// band, then a line at titleBar + 34.
		shape(10);
		bandTop(w.titleBar, 10);
		p.fillRect(QRect(1, w.titleBar + 1, W - 2, 33), kBand2);
		p.fillRect(QRect(1, w.titleBar + 34, W - 2, 1), line());
	} else {
		shape(8);
		// Dialogs dragged by any point: the band just holds their title, so the first field has room below it.
		const int top = w.titleBar > 0 ? w.titleBar : 38;
		bandTop(top, 8);
		// Two rows of translucent accent (alpha 60) directly under the band.
		p.fillRect(QRect(1, top + 1, W - 2, 2), QColor(0x3B, 0x82, 0xF6, 60));
		if (look == "video") {
			// The video area starts at y = 32 and is 303 rows tall; the camera glyph sits at its
			// centre, y = 32 + 151.
			p.fillRect(QRect(8, 32, W - 16, 303), QColor(0x0B, 0x0F, 0x14));
			p.setRenderHint(QPainter::Antialiasing);
			Camera(p, QPointF(W / 2.0, 32 + 151), 44, QColor(0x2A, 0x33, 0x42));
			// the frame of the own picture, bottom right of the remote one
			p.setPen(QPen(QColor(0x36, 0x42, 0x58), 1));
			p.setBrush(QColor(0x12, 0x17, 0x1F));
			p.drawRoundedRect(QRectF(312.5, 226.5, 113, 101), 4, 4);
		} else if (look == "setting") {
			// The settings dialog gets a 128 px left column in the second band shade, a divider at
			// x = 129 and a horizontal line at y = 552.
			p.fillRect(QRect(1, top + 1, 128, H - top - 2), kBand2);
			p.fillRect(QRect(129, top + 1, 1, H - top - 2), line());
			p.fillRect(QRect(130, 552, W - 131, 1), line());
		}
	}

	// Antialiasing is switched on only now, after the hard outline, for the control looks.
	p.setRenderHint(QPainter::Antialiasing);
	// Controls flagged hidden or with no paint look are skipped. The window's state is passed on,
	// so each state background bakes in its controls in that same state.
	for (const SkinControl &c : w.controls)
		if (!c.has("hidden") && !c.value("paint").isEmpty())
			paintControlLook(p, c, state);
	// Ends painting on the image before it is returned.
	p.end();
	return img;
}
