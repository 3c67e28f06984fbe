/*
 * Runs the predicate over every pixel and divides the hits by the area, so the share lies between
 * 0 and 1.
 */
#include "support/ScreenShares.h"

double ShareOf(const QImage &picture, const std::function<bool(int x, int y)> &counts)
{
	if (picture.isNull() || picture.width() * picture.height() == 0)
		return 0.0;
	long hits = 0;
	for (int y = 0; y < picture.height(); ++y)
		for (int x = 0; x < picture.width(); ++x)
			hits += counts(x, y);
	return double(hits) / double(picture.width() * picture.height());
}
