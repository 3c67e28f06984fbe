// Draws the program's icons as PNG: the program's own (a rounded tile with a handset) and the contact list's
// group marks, collapsed (a triangle pointing right) and expanded (pointing down).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QImage DrawIcon(int size)
{
	QImage image(size, size, QImage::Format_ARGB32);
	image.fill(Qt::transparent);
	QPainter p(&image);
	p.setRenderHint(QPainter::Antialiasing);
	const qreal s = size;

	QLinearGradient tile(0, 0, 0, s);
	tile.setColorAt(0, QColor(0x3C, 0x9A, 0xE8));
	tile.setColorAt(1, QColor(0x1B, 0x5E, 0xA8));
	p.setPen(Qt::NoPen);
	p.setBrush(tile);
	p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.22, s * 0.22);

	// The handset: two ear pieces joined by a curved grip, tilted as a receiver lies in the hand.
	p.translate(s / 2, s / 2);
	p.rotate(-45);
	const qreal w = s * 0.62, h = s * 0.2;
	QPainterPath handset;
	handset.moveTo(-w / 2, -h * 0.1);
	handset.cubicTo(-w / 2, -h * 1.6, w / 2, -h * 1.6, w / 2, -h * 0.1);
	handset.lineTo(w / 2, h * 0.6);
	handset.lineTo(w * 0.22, h * 0.6);
	handset.lineTo(w * 0.22, -h * 0.15);
	handset.cubicTo(w * 0.1, -h * 0.55, -w * 0.1, -h * 0.55, -w * 0.22, -h * 0.15);
	handset.lineTo(-w * 0.22, h * 0.6);
	handset.lineTo(-w / 2, h * 0.6);
	handset.closeSubpath();
	p.setBrush(Qt::white);
	p.drawPath(handset);
	return image;
}

// The group mark: a grey triangle, pointing down when the group is expanded.
QImage DrawGroupMark(int size, bool expanded)
{
	QImage image(size, size, QImage::Format_ARGB32);
	image.fill(Qt::transparent);
	QPainter p(&image);
	p.setRenderHint(QPainter::Antialiasing);
	const qreal s = size;
	QPolygonF triangle;
	if (expanded)
		triangle << QPointF(s * 0.2, s * 0.35) << QPointF(s * 0.8, s * 0.35) << QPointF(s * 0.5, s * 0.7);
	else
		triangle << QPointF(s * 0.35, s * 0.2) << QPointF(s * 0.7, s * 0.5) << QPointF(s * 0.35, s * 0.8);
	p.setPen(Qt::NoPen);
	p.setBrush(QColor(0x6E, 0x7B, 0x8B));
	p.drawPolygon(triangle);
	return image;
}

} // namespace

int main(int argc, char **argv)
{
	QGuiApplication application(argc, argv);
	// The size is for looking at the drawing; the program carries it at 32 pixels.
	if (argc < 2 || argc > 4) {
		std::fputs("usage: orvane_appicon <output.png> [size] [app|group-collapsed|group-expanded]\n", stderr);
		return 2;
	}
	const int size = argc >= 3 ? std::atoi(argv[2]) : 32;
	const std::string kind = argc == 4 ? argv[3] : "app";
	if (kind != "app" && kind != "group-collapsed" && kind != "group-expanded") {
		std::fprintf(stderr, "unknown icon %s\n", kind.c_str());
		return 2;
	}
	if (size < 16 || size > 1024) {
		std::fputs("size: 16 to 1024\n", stderr);
		return 2;
	}
	const QImage image = kind == "app" ? DrawIcon(size) : DrawGroupMark(size, kind == "group-expanded");
	if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
		std::fprintf(stderr, "cannot write %s\n", argv[1]);
		return 1;
	}
	return 0;
}
