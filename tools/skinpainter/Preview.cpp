/*
 * Draws a preview image of a skin window. render starts from the window's normal background and
 * clears magenta pixels when the mask is on. It then paints each control with a face picked for
 * its state, from a combined strip or from per-state files, stretched on a 9-grid and topped with
 * its caption. Images and split points are both looked up by lower-case file name.
 */
#include "Preview.h"

#include "LayoutWriter.h"

QImage Preview::image(const QString &name) const { return m_images.value(name.toLower()); }

QImage Preview::frame(const QString &name, int index, int count) const
{
	const QImage all = image(name);
	// With one frame or none the whole image is the face. Otherwise frames are equal slices: a
	// 320-pixel strip of 8 gives 40-pixel frames, and index 5 starts at x 200.
	if (all.isNull() || count <= 1)
		return all;
	const int w = all.width() / count;
	return all.copy(w * index, 0, w, all.height());
}

void Preview::caption(QPainter &p, const SkinControl &c, const QRect &r, int variant) const
{
	const QString text = c.value("text");
	if (text.isEmpty())
		return;
	const bool hot = variant == 1 || variant == 2;
	// The hot variants try "fonth", then "font", then 0. Without a font, a face or a height, the
	// caption uses 12-pixel Tahoma. A negative height counts by its size.
	const SkinFont *f = m_source.font(c.value(hot ? "fonth" : "font", c.value("font", "0")).toInt());
	QFont font(f && !f->face.isEmpty() ? f->face : QStringLiteral("Tahoma"));
	font.setPixelSize(f && f->height ? qAbs(f->height) : 12);
	font.setBold(f && f->weight >= 700);
	p.setFont(font);
	const int colorIndex = c.value(hot ? "colorh" : "color", c.value("color", "2")).toInt();
	// In the disabled variant every caption except a STATIC's is grey.
	p.setPen(variant == 3 && c.type != "STATIC" ? QColor(0x8A, 0x93, 0xA0) : m_source.color(colorIndex));
	const QString align = c.value("align");
	int a = Qt::AlignVCenter | Qt::TextWordWrap;
	a |= align == "center" ? int(Qt::AlignHCenter) : align == "right" ? int(Qt::AlignRight) : int(Qt::AlignLeft);
	// A tall STATIC caption starts at the top. With a 12-pixel font that means any height above
	// 30.
	if (c.type == "STATIC" && r.height() > 2 * font.pixelSize() + 6)
		a = (a & ~int(Qt::AlignVCenter)) | int(Qt::AlignTop);
	p.drawText(r.adjusted(c.value("hoff", "0").toInt(), 0, 0, 0), a, text);
}

QImage Preview::render(const SkinWindow &w, int variant) const
{
	// The base is converted to ARGB32 so that masked pixels can be made transparent.
	QImage out = image(w.backgrounds[0]).convertToFormat(QImage::Format_ARGB32);
	if (out.isNull())
		return out;
	if (w.useMask)
		for (int y = 0; y < out.height(); ++y) {
			QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
			for (int x = 0; x < out.width(); ++x)
				if ((row[x] & 0xFFFFFF) == 0xFF00FF)
					row[x] = 0;
		}
	QPainter p(&out);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::TextAntialiasing);
	const QImage stateBackground = image(w.backgrounds[variant]);
	for (const SkinControl &c : w.controls) {
		if (c.has("hidden") || c.type == "RECT")
			continue;
		const QRect r = c.rect;
		const bool checkable = c.type == "CHECK" || c.type == "RADIO";
		const bool button = c.type == "PUSHBUTTON" || checkable;
		// A disabled control is always in state 3. Buttons follow the variant. Other controls stay
		// normal except in the disabled variant.
		const int state = c.has("disabled") ? 3 : button ? variant : (variant == 3 ? 3 : 0);
		// In variants 1 and 2, check boxes and radios use the checked frames, 4 further along an
		// 8-frame strip. A radio in variant 2 therefore takes frame 6.
		const int checkedOffset = checkable && variant >= 1 && variant <= 2 ? 4 : 0;
		if (c.type == "TREECTRL") {
			p.fillRect(r, Qt::white);
			p.setPen(QColor(0xC4, 0xCD, 0xD9));
			p.drawRect(r.adjusted(0, 0, -1, -1));
			const QImage sel = image("TreeItemBk.bmp");
			DrawNineGrid(p, QRect(r.left() + 1, r.top() + 1, r.width() - 2, 20), sel, QPoint(10, 10));
			p.setPen(Qt::black);
			QFont font(QStringLiteral("Tahoma"));
			font.setPixelSize(11);
			p.setFont(font);
			for (int i = 0; i < 3 && 1 + i * 20 + 20 < r.height(); ++i)
				p.drawText(QRect(r.left() + 10, r.top() + 1 + i * 20, r.width() - 12, 20), Qt::AlignVCenter,
				           i == 0 ? QStringLiteral("Selected item") : QStringLiteral("Item %1").arg(i + 1));
			continue;
		}
		// A control without its own images can show the window's state background through its
		// rectangle, when "paint" is set, and then gets only its caption.
		if (!c.hasOwnImages()) {
			if (!c.value("paint").isEmpty() && !stateBackground.isNull())
				p.drawImage(r, stateBackground, r);
			caption(p, c, r, variant);
			continue;
		}
		const QString combined = c.value("img");
		QImage face;
		const QPoint point = m_points.value((combined.isEmpty() ? c.value("n") : combined).toLower());
		if (!combined.isEmpty()) {
			face = frame(combined, state + checkedOffset, LayoutWriter::combinedFrames(c.type));
		} else {
			static const char *const keys[] = {"n", "h", "s", "d"};
			static const char *const checkedKeys[] = {"cn", "ch", "cs", "cd"};
			QString name = checkedOffset ? c.value(checkedKeys[state]) : c.value(keys[state]);
			// A missing per-state file falls back to the normal image, or to the checked normal
			// one.
			if (name.isEmpty())
				name = checkedOffset ? c.value("cn") : c.value("n");
			face = image(name);
		}
		if (c.type == "SLIDEREX" || c.type == "PROGRESS") {
			DrawNineGrid(p, r, face, point);
			// Sliders and progress bars are drawn 60% full, so a 200-pixel bar fills 120.
			const int filled = r.width() * 6 / 10;
			const QString markName = c.type == "SLIDEREX" ? c.value("mark") : c.value("thumb");
			const QImage mark = image(markName);
			if (!mark.isNull())
				DrawNineGrid(p, QRect(r.left(), r.top(), filled, r.height()), mark,
				             QPoint(mark.width() / 2, mark.height() / 2));
			if (c.type == "SLIDEREX") {
				// The slider thumb is centred on the end of the filled part.
				const QImage thumb = frame(c.value("thumb"), variant, 4);
				p.drawImage(QPoint(r.left() + filled - thumb.width() / 2, r.top() + (r.height() - thumb.height()) / 2),
				            thumb);
			}
			continue;
		}
		DrawNineGrid(p, r, face, point);
		caption(p, c, r, variant);
	}
	p.end();
	return out;
}
