// Draws the fifteen avatar pictures the contacts choose from: a head and shoulders on a rounded tile, each with
// its own tile colour, skin tone and hair. Written as "face0<n>.bmp" (128 pixels, the editor's picture button)
// and "face0<n>.ico" (48 pixels, the contact list's rows), n from 1 to 15, with a resource list for rcc.
//
// Usage: orvane_avatarpainter <output folder>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kAvatarCount = 15;
constexpr int kBitmapSize = 128;
constexpr int kIconSize = 48;
// The contact editor's background behind the picture button (the skin's dark panel).
const QColor kPanelColour(31, 39, 52);

struct Look {
	QColor tileTop, tileBottom, skin, hair, shirt;
	int hairStyle; // 0 short, 1 long, 2 none (bald), 3 cap
};

// Tiles from the skin's blues and a few warm tones, so neighbours in the picker differ at a glance.
const Look kLooks[kAvatarCount] = {
    {0x5BA7EC, 0x1F62AE, 0xF2C9A0, 0x4A3020, 0xFFFFFF, 0}, {0x7CC6A8, 0x2E8063, 0xE8B48A, 0x1E1E1E, 0xF5E6C8, 1},
    {0xF3B06B, 0xC26A22, 0xC68A5E, 0x2B1B12, 0x3C6FB5, 0}, {0xB59BE0, 0x6A4CA8, 0xF6D3B3, 0xC98B3A, 0xFFFFFF, 1},
    {0x8FB4D8, 0x3D6790, 0x8D5A3B, 0x111111, 0xE8E8E8, 2}, {0xE88A8A, 0xA63C3C, 0xF2C9A0, 0x7A4A22, 0x2F4F6F, 3},
    {0x6FC3D6, 0x23798C, 0xE0A878, 0x3A2618, 0xFFF2D0, 1}, {0xA8C26B, 0x5C7A25, 0xF6D3B3, 0x9E9E9E, 0x4D4D4D, 0},
    {0xD69BC7, 0x914A7E, 0xC68A5E, 0x1E1E1E, 0xFFFFFF, 1}, {0x7F9CF0, 0x3452B4, 0xF2C9A0, 0xE3C070, 0xC0392B, 0},
    {0xF0C95C, 0xB88A14, 0x8D5A3B, 0x2B1B12, 0x1F62AE, 3}, {0x9AA8B8, 0x52606E, 0xE8B48A, 0x5A3A22, 0xF0F0F0, 2},
    {0x6BD0A0, 0x1F8A5A, 0xF6D3B3, 0x2B1B12, 0x34495E, 0}, {0xF29E7A, 0xB8502A, 0xE0A878, 0x4A3020, 0xFFFFFF, 1},
    {0x86B8E8, 0x2A5E9C, 0xC68A5E, 0x6B6B6B, 0xE8D8B8, 2},
};

QImage DrawAvatar(const Look &look, int size, bool transparentCorners)
{
	QImage image(size, size, QImage::Format_ARGB32);
	// A bitmap has no alpha: its corners take the colour of the editor's panel it is shown on.
	image.fill(transparentCorners ? QColor(Qt::transparent) : kPanelColour);
	QPainter p(&image);
	p.setRenderHint(QPainter::Antialiasing);
	const qreal s = size;
	QLinearGradient tile(0, 0, 0, s);
	tile.setColorAt(0, look.tileTop);
	tile.setColorAt(1, look.tileBottom);
	p.setPen(Qt::NoPen);
	p.setBrush(tile);
	const QRectF frame(s * 0.02, s * 0.02, s * 0.96, s * 0.96);
	p.drawRoundedRect(frame, s * 0.16, s * 0.16);
	p.setClipPath([&] {
		QPainterPath clip;
		clip.addRoundedRect(frame, s * 0.16, s * 0.16);
		return clip;
	}());

	// Long hair falls behind the shoulders.
	if (look.hairStyle == 1) {
		p.setBrush(look.hair);
		p.drawRoundedRect(QRectF(s * 0.27, s * 0.2, s * 0.46, s * 0.52), s * 0.2, s * 0.2);
	}
	// Shoulders.
	p.setBrush(look.shirt);
	p.drawEllipse(QRectF(s * 0.14, s * 0.68, s * 0.72, s * 0.6));
	// Neck and head.
	p.setBrush(look.skin.darker(108));
	p.drawRect(QRectF(s * 0.43, s * 0.55, s * 0.14, s * 0.16));
	p.setBrush(look.skin);
	p.drawEllipse(QRectF(s * 0.31, s * 0.2, s * 0.38, s * 0.42));
	// Hair on top.
	p.setBrush(look.hair);
	if (look.hairStyle == 0 || look.hairStyle == 1) {
		QPainterPath hair;
		hair.moveTo(s * 0.3, s * 0.4);
		hair.cubicTo(s * 0.28, s * 0.12, s * 0.72, s * 0.12, s * 0.7, s * 0.4);
		hair.cubicTo(s * 0.62, s * 0.28, s * 0.42, s * 0.3, s * 0.3, s * 0.4);
		p.drawPath(hair);
	} else if (look.hairStyle == 3) {
		p.drawChord(QRectF(s * 0.29, s * 0.15, s * 0.42, s * 0.34), 0, 180 * 16);
		p.drawRoundedRect(QRectF(s * 0.5, s * 0.28, s * 0.26, s * 0.05), s * 0.02, s * 0.02);
	}
	// Eyes and a smile, so the head reads as a face at 48 pixels too.
	p.setBrush(QColor(0x2B, 0x2B, 0x2B));
	p.drawEllipse(QPointF(s * 0.43, s * 0.42), s * 0.025, s * 0.03);
	p.drawEllipse(QPointF(s * 0.57, s * 0.42), s * 0.025, s * 0.03);
	QPen smile(QColor(0x8A, 0x4A, 0x3A), qMax(1.0, s * 0.018), Qt::SolidLine, Qt::RoundCap);
	p.setPen(smile);
	p.setBrush(Qt::NoBrush);
	p.drawArc(QRectF(s * 0.43, s * 0.44, s * 0.14, s * 0.1), 200 * 16, 140 * 16);
	return image;
}

bool Save(const QImage &image, const QString &path, const char *format)
{
	if (image.save(path, format))
		return true;
	std::fprintf(stderr, "avatarpainter: cannot write %s\n", qPrintable(path));
	return false;
}

} // namespace

int main(int argc, char **argv)
{
	QGuiApplication application(argc, argv);
	if (argc != 2) {
		std::fputs("usage: orvane_avatarpainter <output folder>\n", stderr);
		return 2;
	}
	const QDir out(QString::fromLocal8Bit(argv[1]));
	if (!out.mkpath(QStringLiteral(".")))
		return 1;
	QString qrc;
	QTextStream entries(&qrc);
	entries << "<RCC>\n<qresource prefix=\"/AVATARBMP\">\n";
	for (int n = 1; n <= kAvatarCount; ++n) {
		const QString name = QStringLiteral("face0%1").arg(n);
		const QImage bitmap = DrawAvatar(kLooks[n - 1], kBitmapSize, false).convertToFormat(QImage::Format_RGB32);
		if (!Save(bitmap, out.filePath(name + ".bmp"), "BMP"))
			return 1;
		entries << "\t<file alias=\"" << n << "\">" << name << ".bmp</file>\n";
	}
	entries << "</qresource>\n<qresource prefix=\"/AVATARICO\">\n";
	for (int n = 1; n <= kAvatarCount; ++n) {
		const QString name = QStringLiteral("face0%1").arg(n);
		if (!Save(DrawAvatar(kLooks[n - 1], kIconSize, true), out.filePath(name + ".ico"), "ICO"))
			return 1;
		entries << "\t<file alias=\"" << n << "\">" << name << ".ico</file>\n";
	}
	entries << "</qresource>\n</RCC>\n";
	entries.flush();
	QFile list(out.filePath(QStringLiteral("avatars.qrc")));
	if (!list.open(QIODevice::WriteOnly) || list.write(qrc.toUtf8()) != qrc.toUtf8().size())
		return 1;
	return 0;
}
