// A damaged layout with absurd numbers (sizes, places, font heights, list heights at the ends of the integer
// range or past it): the skin still loads, every number is held to what window coordinates take, and the
// windows are made and drawn. Run under the sanitizers, no arithmetic on those numbers may overflow.
#include "fixtures/uikit/Resource.h"
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "uikit/private/SkinModel.h"
#include "uikit/private/SkinRegistry.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Limit = 32767;

class SkinWnd : public CUIWnd {
public:
	explicit SkinWnd(UINT skinId) : m_skinId(skinId) {}
	void InitWindowID() override { m_nID = m_skinId; }

private:
	UINT m_skinId;
};

struct AbsurdLayout {
	const char *name;
	std::vector<std::string> attributes; // each as it stands before its value, up to the opening quote
	const char *value;                   // the damaged value
};

void PrintTo(const AbsurdLayout &c, std::ostream *out) { *out << c.name; }

class AbsurdNumbers : public testing::TestWithParam<AbsurdLayout> {
protected:
	void TearDown() override { LibUIDK::ReleaseSkin(); }
	TempHome home;
};

const std::vector<std::string> bandsAndLists = {"<TitleBarHeight Value=\"", "<DropListHeight Value=\"",
                                                "<DropListItemHeight Value=\"", "<ItemHeight Value=\"",
                                                "<ButtonWidth Value=\""};

const AbsurdLayout absurdLayouts[] = {
    {"LargestSizes", {" Size=\""}, "2147483647,2147483647"},
    {"LargestPlaces", {" Location=\""}, "2147483647,2147483647"},
    {"SmallestPlacesAndSizes", {" Size=\"", " Location=\""}, "-2147483648,-2147483648"},
    {"NumbersPastTheIntegers", {" Size=\"", " Location=\""}, "99999999999,-99999999999"},
    {"SmallestFontHeights", {" Height=\""}, "-2147483648"},
    {"LargestFontHeights", {" Height=\""}, "2147483647"},
    {"LargestBandsAndLists", bandsAndLists, "2147483647"},
    {"SmallestBandsAndLists", bandsAndLists, "-2147483648"},
};

// Replaces the value of every occurrence of each attribute; returns how many were replaced.
int damage(std::string &text, const AbsurdLayout &c)
{
	int replaced = 0;
	for (const std::string &attribute : c.attributes)
		for (size_t at = text.find(attribute); at != std::string::npos; at = text.find(attribute, at + 1)) {
			const size_t start = at + attribute.size();
			const size_t end = text.find('"', start);
			if (end == std::string::npos)
				break;
			text.replace(start, end - start, c.value);
			++replaced;
		}
	return replaced;
}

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
		replaced = damage(text, c);
		return text;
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
