/*
 * Draws the icon onto a white memory bitmap of the given size and reads back the colour at its
 * centre, so a test can tell what an icon handle shows.
 */
#include "support/IconPixels.h"

#include "win/Bitmap.h"
#include "win/DC.h"
#include "win/Gdi.h"
#include "win/layers_only/GdiObjects.h"

#include <QImage>

#include <gtest/gtest.h>

unsigned DrawnIconCentre(HICON icon, int size)
{
	CDC dc;
	EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
	CBitmap bitmap;
	EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, size, size));
	CBitmap *old = dc.SelectObject(&bitmap);
	dc.FillSolidRect(0, 0, size, size, RGB(255, 255, 255));
	DrawIconEx(dc.GetSafeHdc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
	dc.SelectObject(old);
	// Masking off the top byte of the QRgb leaves 0xRRGGBB.
	return orvane::win::ImageOfBitmap(bitmap).pixel(size / 2, size / 2) & 0xFFFFFF;
}
