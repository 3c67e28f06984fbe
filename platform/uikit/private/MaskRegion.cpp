/*
 * Turns a background image into a window region without its mask-colour pixels. Each row becomes
 * runs of other pixels, and consecutive rows with identical runs merge into one rectangle per run.
 */
#include "uikit/private/MaskRegion.h"

#include <QVector>

namespace uikit {

QRegion MaskRegion(const QImage &background, COLORREF mask)
{
	if (background.isNull())
		return QRegion();
	const QImage image = background.convertToFormat(QImage::Format_RGB32);
	// Alpha is cleared on both sides of the comparison, so only the colour decides.
	const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & 0x00FFFFFF;
	QVector<QRect> rects;
	QVector<QRect> previous;
	QVector<QRect> current;
	int bandTop = 0;
	// Rows with the same runs are merged into one band, which keeps the region small.
	auto flush = [&](int bottom) {
		for (const QRect &run : previous)
			rects << QRect(run.left(), bandTop, run.width(), bottom - bandTop);
	};
	for (int y = 0; y < image.height(); ++y) {
		current.clear();
		const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
		int x = 0;
		while (x < image.width()) {
			while (x < image.width() && (line[x] & 0x00FFFFFF) == key)
				++x;
			const int start = x;
			while (x < image.width() && (line[x] & 0x00FFFFFF) != key)
				++x;
			if (x > start)
				current << QRect(start, 0, x - start, 1);
		}
		// Example: rows 0-2 have one run at x 0-9, and row 3 has runs at x 0-4 and 7-9. At y 3 the
		// band is flushed as one rect 10 wide and 3 high, and a new band starts at 3. At y 0,
		// previous is empty, so the flush emits nothing.
		if (y == 0 || current != previous) {
			flush(y);
			previous = current;
			bandTop = y;
		}
	}
	// Closes the last band at the image height.
	flush(image.height());
	QRegion region;
	region.setRects(rects.constData(), rects.size());
	return region;
}

} // namespace uikit
