// A control's stretched skin image is drawn whole wherever the control sits in its window: the part being
// painted is given in the window's coordinates, not the control's, and an image drawn only where the two
// overlapped lost everything left of and above the control's own place.
#include "fixtures/uikit/Resource.h"
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "support/WindowSnapshot.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb kEditFrame = 0x7A8CA8;
constexpr QRgb kEditFill = 0xFFFFFF;

class FixtureMainWnd : public CUIWnd {
public:
	void InitWindowID() override { m_nID = IDW_FIX_MAIN; }
};

TEST(ChildSkinImages, AStretchedImageIsDrawnWholeAtTheControlsPlace)
{
	TempHome home;
	ASSERT_EQ(LibUIDK::LoadSkinFile(CString(WriteUikitFixture(home.path("Skins/Orvane"))), 1), LibUIDK::SKIN_LOADED);
	{
		FixtureMainWnd main;
		ASSERT_TRUE(main.CreateTopLevel(128, WS_POPUP | WS_VISIBLE));
		CWnd *edit = main.GetDlgItem(int(IDC_EDT_NAME));
		ASSERT_NE(edit, nullptr);
		CRect r;
		edit->GetWindowRect(&r);
		main.ScreenToClient(&r);
		ASSERT_GT(r.left, 0);
		ASSERT_GT(r.top, r.Height()); // entirely below the band the control's own coordinates would give
		const QImage image = RenderWindowImage(main.GetSafeHwnd());
		ASSERT_FALSE(image.isNull());
		const int middle = r.top + r.Height() / 2;
		const struct {
			const char *where;
			int x, y;
			QRgb rgb;
		} points[] = {
		    {"left edge", r.left, middle, kEditFrame},
		    {"top edge", r.left + r.Width() / 2, r.top, kEditFrame},
		    {"right edge", r.right - 1, middle, kEditFrame},
		    {"bottom edge", r.left + r.Width() / 2, r.bottom - 1, kEditFrame},
		    {"inside, right", r.right - 4, middle, kEditFill},
		};
		for (const auto &point : points)
			EXPECT_EQ(image.pixel(point.x, point.y) & 0xFFFFFF, point.rgb)
			    << point.where << " at " << point.x << "," << point.y;
	}
	LibUIDK::ReleaseSkin();
}

} // namespace
