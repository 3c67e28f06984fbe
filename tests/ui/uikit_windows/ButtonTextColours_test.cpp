// The text colours a program sets on a check or radio button (SetTextColors) and the checked state: a checked
// state that the layout draws in the normal colour takes the program's normal colour too, while one with a
// colour of its own keeps it (a selected tab caption must not fall back to the layout's dark default).
#include "fixtures/uikit/Resource.h"
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "support/WindowSnapshot.h"
#include "uikit/SkinButton.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr COLORREF kYellow = 0x0000FFFF; // 0x00BBGGRR

class MainWnd : public CUIWnd {
public:
	void InitWindowID() override { m_nID = IDW_FIX_MAIN; }
};

// IDC_RAD_TWO's checked states take the normal colour in the layout; IDC_RAD_ONE keeps its own.
std::string CheckedAsNormalForRadioTwo(std::string layout)
{
	const size_t two = layout.find("IDC_RAD_TWO");
	for (const char *state : {"CN", "CH", "CS"}) {
		const std::string from = std::string("<IsC") + (state + 1) + "SameNColor Value=\"false\"/>";
		const size_t at = layout.find(from, two);
		if (two != std::string::npos && at != std::string::npos)
			layout.replace(at, from.size(), std::string("<IsC") + (state + 1) + "SameNColor Value=\"true\"/>");
	}
	return layout;
}

// Pixels of the area that are yellow or nearly (the text's own, smoothed at its edges).
int YellowPixels(const QImage &image, const QRect &area)
{
	int count = 0;
	for (int y = area.top(); y <= area.bottom(); ++y)
		for (int x = area.left(); x <= area.right(); ++x) {
			if (!image.rect().contains(x, y))
				continue;
			const QRgb p = image.pixel(x, y);
			count += qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) < 90;
		}
	return count;
}

TEST(ButtonTextColours, TheCheckedStateTakesTheProgramsColourWhereTheLayoutUsesTheNormalOne)
{
	TempHome home;
	const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"), CheckedAsNormalForRadioTwo);
	ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
	{
		MainWnd main;
		ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
		struct Case {
			UINT id;
			bool checked;
			bool yellow;
		};
		for (const Case &c : {Case{IDC_RAD_TWO, false, true}, Case{IDC_RAD_TWO, true, true},
		                      Case{IDC_RAD_ONE, false, true}, Case{IDC_RAD_ONE, true, false}}) {
			SCOPED_TRACE(testing::Message() << c.id << (c.checked ? " checked" : " unchecked"));
			auto *button = dynamic_cast<CSkinButton *>(main.GetDlgItem(int(c.id)));
			ASSERT_NE(button, nullptr);
			button->SetWindowText(L"WWWW");
			button->SetTextColors(kYellow, kYellow, kYellow, kYellow);
			button->SetCheck(c.checked ? BST_CHECKED : BST_UNCHECKED);
			CRect r;
			button->GetWindowRect(&r);
			main.ScreenToClient(&r);
			const QImage image = RenderWindowImage(main.GetSafeHwnd());
			const int yellow = YellowPixels(image, QRect(r.left, r.top, r.Width(), r.Height()));
			if (c.yellow)
				EXPECT_GT(yellow, 20);
			else
				EXPECT_EQ(yellow, 0);
		}
	}
	LibUIDK::ReleaseSkin();
}

} // namespace
