// The program's own resources: the title strings and the icon, as the framework and the windows find them.
#include "core/ProgramObjects.h"
#include "core/app/BrindleApp.h"

#include "win/Resources.h"
#include "win/WinApp.h"
#include "win/layers_only/ResourceStore.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <string>

namespace {

std::string Bytes(LPCWSTR name, LPCWSTR type)
{
	const HRSRC found = FindResource(nullptr, name, type);
	if (!found)
		return "<none>";
	const HGLOBAL loaded = LoadResource(nullptr, found);
	const auto *data = static_cast<const char *>(LockResource(loaded));
	return data ? std::string(data, SizeofResource(nullptr, found)) : "<unlocked>";
}

TEST(AppResources, TitleStringsHoldTheProgramName)
{
	for (unsigned id : {57344u, 128u}) {
		SCOPED_TRACE(id);
		EXPECT_EQ(Bytes(MAKEINTRESOURCE(id), RT_STRING), "Orvane");
		wchar_t text[64] = {L'x'};
		// LoadString returns the characters copied without the terminator: 6 for "Orvane"; a
		// 4-character buffer gets 3 characters and the terminator, "Orv".
		EXPECT_EQ(LoadString(AfxGetInstanceHandle(), id, text, 64), 6);
		EXPECT_STREQ(text, L"Orvane");
		wchar_t cut[4] = {};
		EXPECT_EQ(LoadString(AfxGetInstanceHandle(), id, cut, 4), 3);
		EXPECT_STREQ(cut, L"Orv");
	}
	wchar_t none[8] = {L'x'};
	// An id with no string returns 0 and empties the buffer, overwriting the 'x'.
	EXPECT_EQ(LoadString(AfxGetInstanceHandle(), 129, none, 8), 0);
	EXPECT_STREQ(none, L"");
	EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(129), RT_STRING), nullptr);
}

TEST(AppResources, TheApplicationIsNamedByItsTitleString)
{
	CBrindleApp &app = theApp();
	ASSERT_NE(app.m_pszAppName, nullptr);
	EXPECT_STREQ(app.m_pszAppName, L"Orvane");
	EXPECT_EQ(AfxGetApp(), &app);
	EXPECT_STREQ(AfxGetAppName(), L"Orvane");
}

TEST(AppResources, IconIsASmallOpaqueTile)
{
	const std::string bytes = Bytes(MAKEINTRESOURCE(128), RT_GROUP_ICON);
	// The group-icon bytes are image data QImage reads directly; when they are not, the first 16
	// bytes are printed.
	const QImage image = QImage::fromData(reinterpret_cast<const uchar *>(bytes.data()), int(bytes.size()));
	ASSERT_FALSE(image.isNull()) << bytes.substr(0, 16);
	EXPECT_EQ(image.size(), QSize(32, 32));
	// Transparent rounded corners, an opaque coloured tile and a white handset on it.
	EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
	EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
	EXPECT_EQ(qAlpha(image.pixel(16, 2)), 255);
	EXPECT_LT(qRed(image.pixel(16, 2)), qBlue(image.pixel(16, 2)));
	int white = 0;
	for (int y = 0; y < 32; ++y)
		for (int x = 0; x < 32; ++x)
			white += (image.pixel(x, y) | 0xFF000000) == 0xFFFFFFFF;
	EXPECT_GT(white, 60);
	EXPECT_LT(white, 400);

	const HICON icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(128));
	ASSERT_NE(icon, nullptr);
	EXPECT_EQ(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(128)), icon) << "one handle per icon";
	const QPixmap pixmap = orvane::win::IconOf(icon).pixmap(32, 32);
	const QImage shown = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
	EXPECT_EQ(shown.size(), QSize(32, 32));
	// The Qt icon made from the handle shows the same pixel as the resource's own image.
	EXPECT_EQ(shown.pixel(16, 2), image.pixel(16, 2));
	EXPECT_EQ(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(129)), nullptr);
}

} // namespace
