// Window basics: creation, family, text, state, placement, regions, destruction; and the demo snapshot.
#include "support/DemoWindow.h"
#include "support/WindowSnapshot.h"
#include "win/Region.h"
#include "win/layers_only/QtBridge.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace {

// Every CLifeWnd appends its name-prefixed lifecycle marks here, so one string shows the order
// across parent and child.
std::string g_log;

// Logs WM_CREATE, WM_SIZE, WM_DESTROY and WM_NCDESTROY with its name as prefix. Passing failCreate
// makes WM_CREATE answer -1.
class CLifeWnd : public CWnd {
public:
	explicit CLifeWnd(std::string name, bool failCreate = false) : m_name(std::move(name)), m_fail(failCreate) {}

protected:
	// cx and cy come from the creation rectangle, for example 100x50. Returning -1 makes CreateEx
	// fail and leaves m_hWnd null.
	afx_msg int OnCreate(LPCREATESTRUCT cs)
	{
		g_log += m_name + ":create(" + std::to_string(cs->cx) + "x" + std::to_string(cs->cy) + ");";
		return m_fail ? -1 : 0;
	}
	afx_msg void OnDestroy() { g_log += m_name + ":destroy;"; }
	afx_msg void OnNcDestroy() { g_log += m_name + ":ncdestroy;"; }
	afx_msg void OnSize(UINT, int cx, int cy)
	{
		g_log += m_name + ":size(" + std::to_string(cx) + "x" + std::to_string(cy) + ");";
	}
	DECLARE_MESSAGE_MAP()

private:
	std::string m_name;
	bool m_fail;
};

BEGIN_MESSAGE_MAP(CLifeWnd, CWnd)
	ON_WM_CREATE()
	ON_WM_DESTROY()
	ON_WM_NCDESTROY()
	ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(Window, CreationAndDestructionOrder)
{
	g_log.clear();
	CLifeWnd parent("p");
	CLifeWnd child("c");
	ASSERT_TRUE(parent.CreateEx(0, L"Life", L"", WS_POPUP, CRect(0, 0, 100, 50), nullptr, 0));
	ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 20), &parent, 5));
	// Each window gets WM_CREATE and then WM_SIZE inside its own creation call. The parent's marks
	// come first because it is created first.
	EXPECT_EQ(g_log, "p:create(100x50);p:size(100x50);c:create(10x20);c:size(10x20);");
	// GetDlgItem looks up the child by control ID 5. It returns the same CWnd object that created
	// it, not just an equal handle.
	EXPECT_EQ(parent.GetDlgItem(5), &child);
	EXPECT_EQ(child.GetParent(), &parent);
	EXPECT_EQ(::GetDlgItem(parent.m_hWnd, 5), child.m_hWnd);
	EXPECT_TRUE(::IsChild(parent.m_hWnd, child.m_hWnd));
	g_log.clear();
	const HWND childHandle = child.m_hWnd;
	parent.DestroyWindow();
	// Destroying the parent sends WM_DESTROY to the parent before the child. WM_NCDESTROY goes the
	// other way, child first. The child's m_hWnd is cleared as well.
	EXPECT_EQ(g_log, "p:destroy;c:destroy;c:ncdestroy;p:ncdestroy;");
	EXPECT_FALSE(IsWindow(childHandle));
	EXPECT_EQ(child.m_hWnd, nullptr);
}

TEST(Window, CreateFailsWhenWmCreateAnswersMinusOne)
{
	CLifeWnd window("f", true);
	EXPECT_FALSE(window.CreateEx(0, L"Life", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	EXPECT_EQ(window.m_hWnd, nullptr);
}

TEST(Window, TextStateAndPlacement)
{
	CDemoWnd demo;
	ASSERT_TRUE(demo.CreateDemo(40, 30));
	EXPECT_FALSE(demo.IsWindowVisible());
	EXPECT_FALSE(demo.m_number.IsWindowVisible()) << "a child is visible only with its parent";
	// ShowWindow returns the earlier visibility, so it is FALSE on first show and TRUE when hiding
	// later.
	EXPECT_FALSE(demo.ShowWindow(SW_SHOW));
	EXPECT_TRUE(demo.IsWindowVisible());
	EXPECT_TRUE(demo.m_number.IsWindowVisible());
	EXPECT_TRUE(demo.GetStyle() & WS_VISIBLE);

	demo.SetWindowText(L"Orvane");
	EXPECT_EQ(demo.GetWindowTextString(), CString(L"Orvane"));
	// With room for 4 characters, GetWindowTextW copies 3 and a terminator and returns 3, so
	// "Orvane" arrives as "Orv".
	wchar_t buffer[4];
	EXPECT_EQ(::GetWindowTextW(demo.m_hWnd, buffer, 4), 3);
	EXPECT_EQ(std::wstring(buffer), L"Orv");
	EXPECT_EQ(demo.m_apply.GetWindowTextString(), CString(L"Apply"));

	// EnableWindow returns TRUE only if the window was disabled before the call, which is why the
	// two returns differ.
	EXPECT_FALSE(demo.m_apply.EnableWindow(FALSE));
	EXPECT_FALSE(demo.m_apply.IsWindowEnabled());
	EXPECT_TRUE(demo.m_apply.EnableWindow(TRUE));

	CRect client;
	demo.GetClientRect(&client);
	EXPECT_EQ(client, CRect(0, 0, 320, 160));
	// The child's MoveWindow is in the parent's client coordinates. Position (20,30) with size
	// 40x50 gives the rectangle (20,30)-(60,80).
	demo.m_apply.MoveWindow(20, 30, 40, 50);
	CRect rect;
	demo.m_apply.GetWindowRect(&rect);
	demo.ScreenToClient(&rect);
	EXPECT_EQ(rect, CRect(20, 30, 60, 80));
	// Point (1,2) in the button maps to (21,32) in the parent. That holds only when the button's
	// client area starts at its window's top-left corner.
	CPoint p(1, 2);
	demo.m_apply.ClientToScreen(&p);
	demo.ScreenToClient(&p);
	EXPECT_EQ(p, CPoint(21, 32));

	EXPECT_TRUE(demo.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
	EXPECT_TRUE(demo.GetExStyle() & WS_EX_TOPMOST);
	EXPECT_TRUE(demo.IsWindowVisible());
	// Clearing topmost through the raw API must also clear WS_EX_TOPMOST seen through the object.
	EXPECT_TRUE(::SetWindowPos(demo.m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
	EXPECT_FALSE(demo.GetExStyle() & WS_EX_TOPMOST);
	demo.GetWindowRect(&rect);
	EXPECT_EQ(rect.Width(), 320) << "topmost changes neither move nor size";

	RECT work;
	EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
	EXPECT_GT(work.right - work.left, 0);

	EXPECT_TRUE(demo.ShowWindow(SW_HIDE));
	EXPECT_FALSE(demo.IsWindowVisible());
}

TEST(Window, RegionsShapeTheWindow)
{
	// Rectangles 0-10 and 20-30 do not touch, so their union is COMPLEXREGION. Point x=25 is
	// inside b, and x=15 falls in the gap.
	HRGN a = CreateRectRgn(0, 0, 10, 10);
	HRGN b = CreateRectRgn(20, 0, 30, 10);
	HRGN both = CreateRectRgn(0, 0, 0, 0);
	EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
	EXPECT_TRUE(PtInRegion(both, 25, 5));
	EXPECT_FALSE(PtInRegion(both, 15, 5));
	// A null source region makes RGN_AND fail. The mask checks below still find the OR result in
	// both.
	EXPECT_EQ(CombineRgn(both, both, nullptr, RGN_AND), RGN_ERROR);
	DeleteObject(a);
	DeleteObject(b);

	CWnd window;
	ASSERT_TRUE(window.CreateEx(0, L"Shape", L"", WS_POPUP, CRect(0, 0, 30, 10), nullptr, 0));
	// After SetWindowRgn, the widget's mask follows the region. DeleteObject then fails because
	// the window owns the handle.
	EXPECT_EQ(window.SetWindowRgn(both, TRUE), 1);
	QWidget *widget = orvane::win::WidgetOf(&window);
	EXPECT_TRUE(widget->mask().contains(QPoint(5, 5)));
	EXPECT_FALSE(widget->mask().contains(QPoint(15, 5)));
	EXPECT_FALSE(DeleteObject(both)) << "the window owns the region now";

	// A region made from an image's pixels that are not the mask colour.
	QImage image(4, 2, QImage::Format_RGB32);
	// Every pixel starts as the mask colour, and only the two pixels set below differ. The region
	// holds exactly those, so (1,0) and (2,1) are in, and (0,0) and (3,1) are out.
	image.fill(qRgb(255, 0, 255));
	image.setPixel(1, 0, qRgb(0, 0, 0));
	image.setPixel(2, 1, qRgb(10, 20, 30));
	QRegion shape = orvane::win::RegionFromMask(image, qRgb(255, 0, 255));
	EXPECT_TRUE(shape.contains(QPoint(1, 0)));
	EXPECT_TRUE(shape.contains(QPoint(2, 1)));
	EXPECT_FALSE(shape.contains(QPoint(0, 0)));
	EXPECT_FALSE(shape.contains(QPoint(3, 1)));
}

TEST(Window, DemoWindowRendersOffscreenToPng)
{
	CDemoWnd demo;
	ASSERT_TRUE(demo.CreateDemo());
	demo.ShowWindow(SW_SHOW);
	QImage image = RenderWindowImage(demo.m_hWnd);
	ASSERT_FALSE(image.isNull());
	// Dividing by devicePixelRatio compares logical size, so the check holds on high-DPI rendering
	// too.
	EXPECT_EQ(image.width() / image.devicePixelRatio(), 320);
	EXPECT_EQ(image.height() / image.devicePixelRatio(), 160);
	// The button and the edit draw something other than the plain background.
	const QRgb background = image.pixel(315, 155);
	int different = 0;
	for (int y = 10; y < 40; ++y)
		for (int x = 210; x < 310; ++x)
			different += image.pixel(x, y) != background;
	EXPECT_GT(different, 50);
	// The saved PNG must be larger than 100 bytes. A null handle must make SaveWindowPng fail.
	const std::string path = SnapshotPath(ORVANE_BINARY_DIR, "win_demo_window");
	ASSERT_TRUE(SaveWindowPng(demo.m_hWnd, path));
	EXPECT_GT(QFileInfo(QString::fromStdString(path)).size(), 100);
	EXPECT_FALSE(SaveWindowPng(nullptr, path));
}

} // namespace
