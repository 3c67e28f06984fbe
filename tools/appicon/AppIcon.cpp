// Draws the program's icon: a rounded tile with a handset, written as a PNG.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char **argv)
{
	QGuiApplication application(argc, argv);
	// The size is for looking at the drawing; the program carries it at 32 pixels.
	if (argc != 2 && argc != 3) {
		std::fputs("usage: orvane_appicon <output.png> [size]\n", stderr);
		return 2;
	}
	const int size = argc == 3 ? std::atoi(argv[2]) : 32;
	if (size < 16 || size > 1024) {
		std::fputs("size: 16 to 1024\n", stderr);
		return 2;
	}
	if (!DrawIcon(size).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
		std::fprintf(stderr, "cannot write %s\n", argv[1]);
		return 1;
	}
	return 0;
}
