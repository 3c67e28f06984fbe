// A damaged layout with absurd numbers (sizes, places, font heights, list heights at the ends of the integer
// range or past it): the skin still loads, every number is held to what window coordinates take, and the
// windows are made and drawn. Run under the sanitizers, no arithmetic on those numbers may overflow.
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "uikit/private/SkinModel.h"
#include "uikit/private/SkinRegistry.h"
#include "win/private/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>

#include <regex>
#include <string>

namespace
{

constexpr UINT IDW_FIX_MAIN = 2000;
constexpr UINT IDW_FIX_DIALOG = 2012;
constexpr int Limit = 32767;

class SkinWnd : public CUIWnd
{
public:
	explicit SkinWnd(UINT skinId) : m_skinId(skinId) {}
	void InitWindowID() override { m_nID = m_skinId; }

private:
	UINT m_skinId;
};

struct AbsurdLayout {
	const char *name;
	const char *pattern;     // an attribute and its value, as a regular expression
	const char *replacement; // the damaged attribute
};

void PrintTo(const AbsurdLayout &c, std::ostream *out)
{
	*out << c.name;
}

class AbsurdNumbers : public testing::TestWithParam<AbsurdLayout>
{
protected:
	void TearDown() override { LibUIDK::ReleaseSkin(); }
	TempHome home;
};

const AbsurdLayout absurdLayouts[] = {
    {"LargestSizes", R"(Size="[0-9-]+,[0-9-]+")", R"(Size="2147483647,2147483647")"},
    {"LargestPlaces", R"(Location="[0-9-]+,[0-9-]+")", R"(Location="2147483647,2147483647")"},
    {"SmallestPlacesAndSizes", R"((Size|Location)="[0-9-]+,[0-9-]+")", R"($1="-2147483648,-2147483648")"},
    {"NumbersPastTheIntegers", R"((Size|Location)="[0-9-]+,[0-9-]+")", R"($1="99999999999,-99999999999")"},
    {"SmallestFontHeights", R"(Height="-?[0-9]+")", R"(Height="-2147483648")"},
    {"LargestFontHeights", R"(Height="-?[0-9]+")", R"(Height="2147483647")"},
    {"LargestBandsAndLists",
     R"(<(TitleBarHeight|DropListHeight|DropListItemHeight|ItemHeight|ButtonWidth) Value="[0-9]+")",
     R"(<$1 Value="2147483647")"},
    {"SmallestBandsAndLists",
     R"(<(TitleBarHeight|DropListHeight|DropListItemHeight|ItemHeight|ButtonWidth) Value="[0-9]+")",
     R"(<$1 Value="-2147483648")"},
};

bool within(const QRect &rect)
{
	return std::abs(rect.x()) <= Limit && std::abs(rect.y()) <= Limit && rect.width() >= 0 && rect.width() <= Limit &&
	       rect.height() >= 0 && rect.height() <= Limit;
}

TEST_P(AbsurdNumbers, LoadHeldToWindowCoordinatesAndDraw)
{
	const AbsurdLayout &c = GetParam();
	int replaced = 0;
	const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"), [&](std::string text) {
		const std::regex pattern(c.pattern);
		replaced = int(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
		return std::regex_replace(text, pattern, c.replacement);
	});
	ASSERT_GT(replaced, 0) << "the case damages nothing";
	ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);

	const uikit::Skin *skin = uikit::SkinRegistry::skin();
	ASSERT_NE(skin, nullptr);
	for (const uikit::SkinWindow &window : skin->windows) {
		EXPECT_TRUE(within(window.clientArea)) << window.idName.toStdString();
		for (const uikit::SkinControl &control : window.controls)
			EXPECT_TRUE(within(control.rect)) << control.idName.toStdString();
	}
	for (const auto &[id, font] : skin->fonts) {
		const int pixels = uikit::SkinRegistry::font(font).pixelSize();
		EXPECT_GE(pixels, 1) << id.toStdString();
		EXPECT_LE(pixels, 1000) << id.toStdString();
	}

	for (const UINT id : {IDW_FIX_MAIN, IDW_FIX_DIALOG}) {
		SkinWnd window(id);
		ASSERT_TRUE(window.CreateTopLevel(128, WS_POPUP | WS_VISIBLE)) << id;
		window.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
		const QImage image = orvane::win::RenderWindow(window.GetSafeHwnd());
		EXPECT_FALSE(image.isNull()) << id;
		window.DestroyWindow();
	}
}

INSTANTIATE_TEST_SUITE_P(, AbsurdNumbers, testing::ValuesIn(absurdLayouts),
                         [](const testing::TestParamInfo<AbsurdLayout> &info) { return std::string(info.param.name); });

} // namespace
