// Icons read from files: drawn like resource icons, found without regard to the case of the path, released by
// DestroyIcon after which the handle names nothing; a resource icon is not released.
#include "support/IconPixels.h"
#include "support/TempHome.h"
#include "win/Resources.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

TEST(IconFile, LoadsDrawsAndIsReleasedOnce)
{
	TempHome home;
	std::filesystem::create_directories(home.path("avatars"));
	QImage image(16, 16, QImage::Format_ARGB32);
	image.fill(QColor(0x20, 0x80, 0xE0));
	ASSERT_TRUE(image.save(QString::fromStdString(home.path("avatars/face02.ico")), "ICO"));

	// The program spells its avatar files with varying case.
	const std::wstring path = QString::fromStdString(home.path("Avatars/Face02.ICO")).toStdWString();
	HICON icon = LoadIconFile(path.c_str());
	ASSERT_NE(icon, nullptr);
	EXPECT_EQ(DrawnIconCentre(icon), 0x2080E0u);
	HICON other = LoadIconFile(path.c_str());
	EXPECT_NE(other, icon) << "each load is its own icon";

	EXPECT_TRUE(DestroyIcon(icon));
	EXPECT_FALSE(DestroyIcon(icon));
	EXPECT_EQ(DrawnIconCentre(icon), 0xFFFFFFu) << "a released icon draws nothing";
	EXPECT_EQ(DrawnIconCentre(other), 0x2080E0u);
	EXPECT_TRUE(DestroyIcon(other));

	for (const wchar_t *missing : {L"", L"/no/such/face.ico"})
		EXPECT_EQ(LoadIconFile(missing), nullptr);
	EXPECT_EQ(LoadIconFile(nullptr), nullptr);
	const std::wstring notAnImage = QString::fromStdString(home.path("avatars")).toStdWString();
	EXPECT_EQ(LoadIconFile(notAnImage.c_str()), nullptr);
}

// A file loaded for many handles is read once and shared; a file changed since is read again, and the handles
// loaded before keep the picture they had.
TEST(IconFile, AChangedFileIsReadAgain)
{
	TempHome home;
	const std::string file = home.path("face03.ico");
	const auto write = [&](QColor colour) {
		QImage image(16, 16, QImage::Format_ARGB32);
		image.fill(colour);
		ASSERT_TRUE(image.save(QString::fromStdString(file), "ICO"));
	};
	write(QColor(0x20, 0x80, 0xE0));
	const std::wstring path = QString::fromStdString(file).toStdWString();
	HICON before = LoadIconFile(path.c_str());
	ASSERT_NE(before, nullptr);
	write(QColor(0xE0, 0x40, 0x10));
	// A rewrite within the clock's step still counts as a change.
	std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
	HICON after = LoadIconFile(path.c_str());
	ASSERT_NE(after, nullptr);
	EXPECT_EQ(DrawnIconCentre(after), 0xE04010u);
	EXPECT_EQ(DrawnIconCentre(before), 0x2080E0u);
	EXPECT_TRUE(DestroyIcon(before));
	EXPECT_TRUE(DestroyIcon(after));
}

} // namespace
