// Bitmaps from image files for the program's own windows: found without regard to case, read afresh each time,
// each a handle of its own, and nothing for a file that is missing or broken.
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "uikit/UIKit.h"
#include "win/Gdi.h"
#include "win/layers_only/GdiObjects.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

// Unpacks a 0xRRGGBB integer into its three channels, so 0x4169E1 becomes red 0x41, green 0x69 and
// blue 0xE1, matching how the fixture's colour constants are written.
QColor rgb(unsigned value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

// Each test gets its own TempHome, and SetUp loads the fixture skin from it. After that,
// GetSkinFolder points at Skins/Orvane/ and inSkin builds names inside it. TearDown releases the
// skin before the home folder goes away.
class LoadBitmapFileTest : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"));
		// A fatal failure here skips the test body, so no test runs against a missing skin.
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
	}
	void TearDown() override { LibUIDK::ReleaseSkin(); }
	static CString inSkin(const wchar_t *name) { return LibUIDK::GetSkinFolder() + name; }
	// Returns an empty QSize whenever GetObject does not fill a whole BITMAP. The handle test
	// relies on this to show that a deleted handle no longer describes a bitmap.
	static QSize sizeOf(HBITMAP bitmap)
	{
		BITMAP info;
		if (GetObject(bitmap, sizeof info, &info) != int(sizeof info))
			return QSize();
		return QSize(info.bmWidth, info.bmHeight);
	}

	TempHome home;
};

TEST_F(LoadBitmapFileTest, FileIsFoundWithoutRegardToCase)
{
	// The skin writer spells it "CallLog1.BMP"; the history asks for "Calllog1.bmp".
	const HBITMAP picture = LibUIDK::LoadBitmapFile(inSkin(L"Calllog1.bmp"));
	// ASSERT rather than EXPECT, so a null handle never reaches ImageOfBitmap or DeleteObject.
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(sizeOf(picture), QSize(28, 28));
	EXPECT_EQ(orvane::win::ImageOfBitmap(picture).pixelColor(7, 14), rgb(uikit_fixture::CallRgb[0]));
	// A true result shows the caller owns the handle and must delete it.
	EXPECT_TRUE(DeleteObject(picture));

	// A path written with backslashes, folders in other case too.
	CString windowsPath(home.path("skins\\ORVANE\\scrollbar_h.bmp").c_str());
	// Both the folders and the file differ in case from what the fixture writes, and the
	// separators are backslashes, so the lookup has to normalise both.
	const HBITMAP bar = LibUIDK::LoadBitmapFile(windowsPath);
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(sizeOf(bar), QSize(21, 60));
	EXPECT_EQ(orvane::win::ImageOfBitmap(bar).pixelColor(10, 30), rgb(uikit_fixture::TrackRgb[1]));
	DeleteObject(bar);
}

// Two loads of one file must give two handles. Deleting the first leaves the second whole, still
// 28x28, while sizeOf(first) turns empty.
TEST_F(LoadBitmapFileTest, EveryLoadIsAHandleOfItsOwn)
{
	const HBITMAP first = LibUIDK::LoadBitmapFile(inSkin(L"Calllog2.bmp"));
	const HBITMAP second = LibUIDK::LoadBitmapFile(inSkin(L"Calllog2.bmp"));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_NE(first, second);
	EXPECT_TRUE(DeleteObject(first));
	EXPECT_EQ(sizeOf(first), QSize());
	EXPECT_EQ(sizeOf(second), QSize(28, 28));
	DeleteObject(second);
}

TEST_F(LoadBitmapFileTest, FileChangedOnDiskIsReadAgain)
{
	// A picture the user has just chosen or replaced: no stale copy from an earlier load.
	const QString path = QString::fromStdString(home.path("Skins/Orvane/avatars/me.bmp"));
	QDir().mkpath(QFileInfo(path).path());
	CString name(path.toStdWString());
	// A load before the file exists gives null, and that failure must not stick to the name when
	// the file appears later.
	EXPECT_EQ(LibUIDK::LoadBitmapFile(name), nullptr);
	QImage red(50, 50, QImage::Format_RGB32);
	red.fill(Qt::red);
	ASSERT_TRUE(red.save(path, "BMP"));
	const HBITMAP before = LibUIDK::LoadBitmapFile(name);
	ASSERT_NE(before, nullptr);
	EXPECT_EQ(orvane::win::ImageOfBitmap(before).pixelColor(25, 25), QColor(Qt::red));
	QImage blue(40, 30, QImage::Format_RGB32);
	blue.fill(Qt::blue);
	// The file is overwritten with a 40x30 blue picture. A 40x30 size from the next load proves
	// the file was read again, not returned as the earlier 50x50 red result.
	ASSERT_TRUE(blue.save(path, "BMP"));
	const HBITMAP after = LibUIDK::LoadBitmapFile(name);
	ASSERT_NE(after, nullptr);
	EXPECT_EQ(sizeOf(after), QSize(40, 30));
	EXPECT_EQ(orvane::win::ImageOfBitmap(after).pixelColor(20, 15), QColor(Qt::blue));
	DeleteObject(before);
	DeleteObject(after);
}

TEST_F(LoadBitmapFileTest, MissingOrBrokenFilesGiveNoBitmap)
{
	const std::string folder = home.path("Skins/Orvane/");
	const std::string whole = ReadTestFile(folder + "CallLog3.BMP");
	// Guarantees that the 40-byte cut really drops most of a valid bitmap.
	ASSERT_GT(whole.size(), 100u);
	WriteTestFile(folder + "cut.bmp", whole.substr(0, 40));
	WriteTestFile(folder + "text.bmp", "not a picture at all");
	WriteTestFile(folder + "empty.bmp", "");
	// The empty name makes inSkin give the skin folder itself, so a folder path must also give
	// null.
	const wchar_t *names[] = {L"not_there.bmp", L"cut.bmp", L"text.bmp", L"empty.bmp", L""};
	for (const wchar_t *name : names)
		EXPECT_EQ(LibUIDK::LoadBitmapFile(inSkin(name)), nullptr) << QString::fromWCharArray(name).toStdString();
	// The cast gives nullptr a type, so the call receives a null wide-string pointer.
	EXPECT_EQ(LibUIDK::LoadBitmapFile(static_cast<const wchar_t *>(nullptr)), nullptr);
	EXPECT_EQ(LibUIDK::LoadBitmapFile(L""), nullptr);
}

} // namespace
