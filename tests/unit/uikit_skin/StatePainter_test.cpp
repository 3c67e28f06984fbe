// Drawing from skin images: 9-grid, combined parts, the state image, font and colour picked per state, the
// mask region.
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "uikit/UIKit.h"
#include "uikit/private/MaskRegion.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace uikit;

namespace {

// Masks off the alpha byte so pixels compare with 0xRRGGBB constants; 0xFF102030 becomes 0x102030.
QRgb pixel(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Loads the fixture skin through the public LibUIDK call, then keeps the registry's Skin pointer.
// That pointer is valid only until TearDown releases the skin.
class SkinFixture : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string layout = WriteUikitFixture(home.path("skin"));
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
		skin = SkinRegistry::skin();
	}
	void TearDown() override { LibUIDK::ReleaseSkin(); }
	// The window and id must exist in the fixture layout, because both lookups are dereferenced
	// without checks.
	const SkinControl &control(int window, int id) { return *skin->findWindow(window)->findControl(id); }

	TempHome home;
	const Skin *skin = nullptr;
};

TEST(NineGrid, KeepsCornersAndRepeatsTheSplitRowAndColumn)
{
	// 5x5: each region its own colour; the split point (2,2) is the one repeated pixel.
	QImage source(5, 5, QImage::Format_RGB32);
	for (int y = 0; y < 5; ++y)
		for (int x = 0; x < 5; ++x)
			source.setPixel(x, y, qRgb(x < 2 ? 10 : x == 2 ? 20 : 30, y < 2 ? 10 : y == 2 ? 20 : 30, 0));
	// Columns 0-1 and rows 0-1 hold 10, index 2 holds 20, and 3-4 hold 30. Scaling to 20x12 keeps
	// the two-pixel left and top corners, maps output columns 18-19 to source 3-4 and rows 10-11
	// to 3-4, and fills columns 2-17 and rows 2-9 with source pixel (2,2).
	const QImage out = NineGridScaled(source, QSize(20, 12), QPoint(2, 2));
	ASSERT_EQ(out.size(), QSize(20, 12));
	EXPECT_EQ(pixel(out, 0, 0), pixel(source, 0, 0));
	EXPECT_EQ(pixel(out, 1, 1), pixel(source, 1, 1));
	EXPECT_EQ(pixel(out, 19, 0), pixel(source, 4, 0));
	EXPECT_EQ(pixel(out, 18, 11), pixel(source, 3, 4));
	EXPECT_EQ(pixel(out, 0, 11), pixel(source, 0, 4));
	// The middle is the repeated pixel throughout.
	for (int x = 2; x < 18; ++x)
		for (int y = 2; y < 10; ++y)
			ASSERT_EQ(pixel(out, x, y), pixel(source, 2, 2)) << x << "," << y;
	// Edges stretch the split line as well: top middle (10,0) repeats source column 2 of row 0,
	// and left middle (0,6) repeats row 2 of column 0.
	EXPECT_EQ(pixel(out, 10, 0), pixel(source, 2, 0));
	EXPECT_EQ(pixel(out, 0, 6), pixel(source, 0, 2));
	// Smaller than the corners, and degenerate inputs.
	EXPECT_EQ(NineGridScaled(source, QSize(3, 3), QPoint(2, 2)).size(), QSize(3, 3));
	EXPECT_TRUE(NineGridScaled(QImage(), QSize(3, 3), QPoint()).isNull());
	EXPECT_TRUE(NineGridScaled(source, QSize(0, 3), QPoint()).isNull());
	// A split point outside the source still yields the requested size, while a null source or
	// zero width yields a null image.
	EXPECT_EQ(NineGridScaled(source, QSize(9, 9), QPoint(99, -4)).size(), QSize(9, 9));
}

TEST(CombinedImages, SplitsEqualPartsSideBySide)
{
	QImage all(40, 2, QImage::Format_RGB32);
	for (int x = 0; x < 40; ++x)
		for (int y = 0; y < 2; ++y)
			all.setPixel(x, y, qRgb(x / 10 * 50, 0, 0));
	for (int i = 0; i < 4; ++i) {
		const QImage part = CombinedPart(all, i, 4);
		ASSERT_EQ(part.size(), QSize(10, 2));
		EXPECT_EQ(qRed(part.pixel(0, 0)), i * 50);
		EXPECT_EQ(qRed(part.pixel(9, 1)), i * 50);
	}
	// Part indexes outside 0..count-1, and a null source, give a null image.
	EXPECT_TRUE(CombinedPart(all, 4, 4).isNull());
	EXPECT_TRUE(CombinedPart(all, -1, 4).isNull());
	EXPECT_TRUE(CombinedPart(QImage(), 0, 4).isNull());
	EXPECT_EQ(CombinedImageCount(ControlType::Check), 8);
	EXPECT_EQ(CombinedImageCount(ControlType::PushButton), 4);
}

TEST_F(SkinFixture, EveryStateHasItsOwnImage)
{
	using namespace uikit_fixture;
	// A combined push button, a button with four separate images, a combined check box (eight parts).
	for (const SkinControl *c : {&control(2000, 2003), &control(2000, 2002), &control(2000, 2001)}) {
		for (int state = 0; state < StateCount; ++state) {
			const QImage image = ControlStateImage(*c, ImageState(state), false);
			ASSERT_FALSE(image.isNull()) << c->idName.toStdString() << state;
			EXPECT_EQ(image.size(), c->rect.size());
			// The fixture paints each state's image with its own colour, read at the top middle
			// (row 2). The image is also scaled to the control's rect.
			EXPECT_EQ(pixel(image, image.width() / 2, 2), StateRgb[state]) << c->idName.toStdString() << state;
		}
	}
	const SkinControl &check = control(2000, 2005);
	const QImage plain = ControlStateImage(check, StateNormal, false);
	const QImage ticked = ControlStateImage(check, StateNormal, true);
	ASSERT_EQ(plain.size(), QSize(140, 18));
	// The check box's eight combined parts hold separate unticked and ticked images, so ticked
	// differs from plain and ticked highlight differs from ticked normal.
	EXPECT_NE(plain, ticked);
	EXPECT_NE(ControlStateImage(check, StateHighlight, true), ticked);
	// Separate checked images.
	const SkinControl &separate = control(2019, 2025);
	EXPECT_NE(ControlStateImage(separate, StatePressed, true), ControlStateImage(separate, StatePressed, false));
	EXPECT_EQ(pixel(ControlStateImage(separate, StateDisabled, false), 8, 9), StateRgb[StateDisabled]);
}

TEST_F(SkinFixture, StateWithoutItsOwnImageTakesTheNormalOne)
{
	// The edit names only its normal image.
	const SkinControl &edit = control(2000, 2008);
	const QImage normal = ControlStateImage(edit, StateNormal, false);
	ASSERT_FALSE(normal.isNull());
	// A state without its own image falls back to the normal image, even with checked set.
	EXPECT_EQ(ControlStateImage(edit, StateDisabled, false), normal);
	EXPECT_EQ(ControlStateImage(edit, StateHighlight, true), normal);
	// A static with no image at all draws nothing.
	EXPECT_TRUE(ControlStateImage(control(2000, 2004), StateNormal, false).isNull());
}

TEST_F(SkinFixture, FontsAndColoursPerState)
{
	const SkinControl &ok = control(2000, 2003);
	EXPECT_EQ(ControlFont(ok, StateNormal, false).pixelSize(), 11);
	EXPECT_EQ(ControlFont(ok, StateHighlight, false).pixelSize(), 12);
	EXPECT_EQ(ControlTextColor(ok, StateNormal, false), QColor(Qt::white));
	// The ok button's disabled colour; sameColorAsNormal is false for that state in the loader
	// test, so IDR_COLOR_14 is used.
	EXPECT_EQ(ControlTextColor(ok, StateDisabled, false), QColor(0x96, 0x96, 0x96));
	const SkinControl &check = control(2000, 2005);
	// "#0066CCFF" drops its first byte, leaving COLORREF 0x66CCFF with red in the low byte: red
	// 0xFF, green 0xCC, blue 0x66.
	EXPECT_EQ(ControlTextColor(check, StateNormal, true), QColor(0xFF, 0xCC, 0x66)); // "#0066CCFF"
	EXPECT_EQ(ControlTextColor(check, StateNormal, false), QColor(Qt::white));
	EXPECT_TRUE(ControlFont(control(2000, 2004), StateNormal, false).bold());
}

TEST_F(SkinFixture, TextIsPlacedByTheLayoutsAlignment)
{
	QImage canvas(140, 18, QImage::Format_RGB32);
	canvas.fill(Qt::black);
	QPainter painter(&canvas);
	const SkinControl &check = control(2000, 2005);
	// White text on black, placed by the check box's layout alignment: left, offset 20, centred
	// vertically.
	DrawControlText(painter, canvas.rect(), QStringLiteral("Remember me"), ControlFont(check, StateNormal, false),
	                Qt::white, check.textAlignment, check.type, false);
	painter.end();
	// Nothing left of the 20-pixel offset, something right of it.
	int lit = 0;
	for (int y = 0; y < canvas.height(); ++y)
		for (int x = 0; x < canvas.width(); ++x)
			if (qRed(canvas.pixel(x, y)) > 128) {
				// Every bright pixel lies at x 20 or beyond, and more than 20 lit pixels prove
				// that text was drawn.
				EXPECT_GE(x, 20);
				++lit;
			}
	EXPECT_GT(lit, 20);
	// Push buttons centre by default.
	const TextAlignment none;
	// With a default TextAlignment, push buttons centre both ways, while statics align left and
	// wrap only when the last argument is true.
	EXPECT_EQ(TextFlags(none, ControlType::PushButton, false) & (Qt::AlignHCenter | Qt::AlignVCenter),
	          int(Qt::AlignHCenter | Qt::AlignVCenter));
	EXPECT_TRUE(TextFlags(none, ControlType::Static, true) & Qt::TextWordWrap);
	EXPECT_TRUE(TextFlags(none, ControlType::Static, false) & Qt::AlignLeft);
}

TEST_F(SkinFixture, MaskRegionLeavesOutEveryMaskPixel)
{
	const QImage background = SkinRegistry::image(QStringLiteral("FIX_MAIN.bmp"));
	ASSERT_EQ(background.size(), QSize(240, 160));
	const COLORREF mask = *skin->findColor(QStringLiteral("IDR_COLOR_1"));
	// The mask colour comes from the skin's IDR_COLOR_1, the window's mask colour in the layout.
	const QRegion region = MaskRegion(background, mask);
	int outside = 0;
	for (int y = 0; y < background.height(); ++y) {
		for (int x = 0; x < background.width(); ++x) {
			const bool isMask = pixel(background, x, y) == uikit_fixture::MaskRgb;
			// Every pixel matching the mask colour is outside the region and every other pixel is
			// inside, checked pixel by pixel.
			ASSERT_EQ(region.contains(QPoint(x, y)), !isMask) << x << "," << y;
			outside += isMask;
		}
	}
	// More than 80 masked pixels, including both far corners, while the centre (120,80) stays
	// inside. A null image gives an empty region.
	EXPECT_GT(outside, 4 * 20);
	EXPECT_FALSE(region.contains(QPoint(0, 0)));
	EXPECT_FALSE(region.contains(QPoint(239, 159)));
	EXPECT_TRUE(region.contains(QPoint(120, 80)));
	EXPECT_TRUE(MaskRegion(QImage(), mask).isEmpty());
}

} // namespace
