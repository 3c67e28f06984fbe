// The presence pop-up on its own: its region, the slide in from the taskbar's edge, the wait and the slide
// out, a new text in every state, hover and click, and that it always ends by deleting itself.
#include "PresenceFixture.h"

#include "support/EventWait.h"
#include "support/WindowSnapshot.h"
#include "win/Gdi.h"
#include "win/Region.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace {

// This is the same skin bitmap the contacts tree uses, so these tests see the 261 by 84 picture of
// the real pop-up; kWhite is used for each of red, green and blue, giving pure white as the colour
// left out of the region.
constexpr UINT kPopupBitmap = CContactsTree::kPopupBitmap;
constexpr int kWhite = 255;

// A parent that counts the clicks its pop-ups post.
class ClickCounter : public CWnd {
public:
	// Counts the clicks and still hands every message to CWnd::WindowProc, so the parent's default
	// handling is kept.
	LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
	{
		if (message == CTaskbarNotifier::WM_NOTIFIER_CLICKED)
			++clicks;
		return CWnd::WindowProc(message, wParam, lParam);
	}
	int clicks = 0;
};

class TaskbarNotifierTest : public PresenceTest {
protected:
	void SetUp() override
	{
		PresenceTest::SetUp();
		// Every notifier is made with this small pop-up as its parent; the last test destroys it
		// to see the notifier go with it.
		ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
	}
	void TearDown() override
	{
		// A case may fake the work area, so the real one is restored before the next test; open
		// pop-ups are closed while their parent still exists.
		SetWorkAreaForTesting(std::nullopt);
		ClosePopups();
		parent.DestroyWindow();
		PresenceTest::TearDown();
	}
	CTaskbarNotifier *Make()
	{
		// The notifier is made with new and never deleted here; the tests expect it to delete
		// itself when its slide ends.
		auto *notifier = new CTaskbarNotifier;
		EXPECT_TRUE(notifier->Create(&parent));
		EXPECT_TRUE(notifier->SetSkin(kPopupBitmap, kWhite, kWhite, kWhite));
		notifier->SetTextFont(CContactsTree::kPopupFace, CContactsTree::kPopupPointSize, 0,
		                      CTaskbarNotifier::kStyleBold);
		notifier->SetTextColor(RGB(0, 0, 0), RGB(0, 0, 0));
		return notifier;
	}
	static bool Exists(const CTaskbarNotifier *notifier)
	{
		// Only pointers are compared, never dereferenced, so the check still works after the
		// notifier has deleted itself.
		for (const CTaskbarNotifier *n : CTaskbarNotifier::Existing())
			if (n == notifier)
				return true;
		return false;
	}
	static CRect WorkArea()
	{
		CRect work;
		SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
		return work;
	}
	static CRect Placed(CTaskbarNotifier *notifier)
	{
		CRect r;
		notifier->GetWindowRect(&r);
		return r;
	}

	ClickCounter parent;
};

TEST_F(TaskbarNotifierTest, TheRegionLeavesOutTheWhitePixelsOfABitmapCutToAMultipleOfFour)
{
	CBitmap bitmap;
	ASSERT_TRUE(bitmap.LoadBitmap(kPopupBitmap));
	BITMAP info;
	bitmap.GetBitmap(&info);
	ASSERT_EQ(info.bmWidth, 261);
	ASSERT_EQ(info.bmHeight, 84);
	HRGN region = CTaskbarNotifier::GenerateRegion(bitmap, kWhite, kWhite, kWhite);
	ASSERT_NE(region, nullptr);
	// Every pixel of the 260 columns used is in the region exactly when it is not white; none beyond.
	BITMAPINFO header;
	header.bmiHeader.biWidth = 261;
	// A negative height asks for a top-down copy, so row 0 is the top row, the same y that
	// PtInRegion uses.
	header.bmiHeader.biHeight = -84;
	header.bmiHeader.biBitCount = 32;
	std::vector<DWORD> pixels(261 * 84);
	HDC screen = GetDC(nullptr);
	// GetDIBits returns the number of scan lines copied, so 84 means the whole bitmap was read.
	ASSERT_EQ(GetDIBits(screen, bitmap, 0, 84, pixels.data(), &header, DIB_RGB_COLORS), 84);
	ReleaseDC(nullptr, screen);
	int cut = 0, kept = 0, wrong = 0;
	for (int y = 0; y < 84; ++y) {
		for (int x = 0; x < 261; ++x) {
			// The mask drops the top byte and compares red, green and blue only.
			const bool white = (pixels[size_t(y) * 261 + size_t(x)] & 0xFFFFFF) == 0xFFFFFF;
			const bool inside = PtInRegion(region, x, y) != 0;
			// A pixel belongs inside exactly when it is not white and lies in the first 260
			// columns; 261 columns are cut down to 260, a multiple of four, so column 260 is never
			// inside.
			wrong += inside != (x < 260 && !white);
			(inside ? kept : cut) += 1;
		}
	}
	EXPECT_EQ(wrong, 0);
	// Column 260 alone gives 84 cut pixels, so any count above 84 also needs white pixels, such as
	// the corners.
	EXPECT_GT(cut, 84) << "the white corners and the column beyond the width used";
	// Half of 260 times 84 is 10920 pixels, so most of the picture must be kept.
	EXPECT_GT(kept, 260 * 84 / 2);
	CRect box;
	GetRgnBox(region, &box);
	EXPECT_EQ(box.right, 260);
	DeleteObject(region);
	// A colour the bitmap does not hold cuts nothing but the columns beyond the width used.
	HRGN whole = CTaskbarNotifier::GenerateRegion(bitmap, 1, 2, 3);
	ASSERT_NE(whole, nullptr);
	GetRgnBox(whole, &box);
	EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}), std::vector<LONG>({0, 0, 260, 84}));
	DeleteObject(whole);
	EXPECT_EQ(CTaskbarNotifier::GenerateRegion(nullptr, kWhite, kWhite, kWhite), nullptr);
}

TEST_F(TaskbarNotifierTest, ItRisesFromBelowTheWorkAreaWaitsAndSinksBackThenDeletesItself)
{
	const CRect work = WorkArea();
	CTaskbarNotifier *notifier = Make();
	notifier->Show(L"Ann<sip:ann@x> is Available.", 400, 200, 100);
	ASSERT_TRUE(notifier->IsWindowVisible());
	// With the real work area restored in TearDown, the direction is from the bottom.
	EXPECT_EQ(notifier->GetDirection(), CTaskbarNotifier::FROM_BOTTOM);
	// It starts below the work area and moves up.
	ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() != CTaskbarNotifier::STATE_IDLE; }, 3000));
	const int firstTop = Placed(notifier).top;
	// The first position seen after leaving idle has its top below work.bottom - 84, so part of
	// the pop-up is still below the work area.
	EXPECT_GT(firstTop, work.bottom - 84);
	ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() == CTaskbarNotifier::STATE_WAITING; }, 3000));
	const CRect shown = Placed(notifier);
	// When waiting, the pop-up sits fully shown in the bottom right corner of the work area.
	EXPECT_EQ(shown.bottom, work.bottom);
	EXPECT_EQ(shown.right, work.right);
	EXPECT_EQ(shown.Size(), CSize(261, 84));
	EXPECT_GT(firstTop, shown.top);
	ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() == CTaskbarNotifier::STATE_SLIDING_OUT; }, 3000));
	ASSERT_TRUE(WaitUntil([&] { return !Exists(notifier); }, 3000)) << "slid out and deleted";
}

TEST_F(TaskbarNotifierTest, ItSlidesOutOfATaskbarOnTheLeftTheRightOrTheTop)
{
	const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
	struct Case {
		const char *name;
		CRect work; // the screen less the taskbar
		int direction;
	} cases[] = {
	    {"right", CRect(0, 0, width - 40, height), CTaskbarNotifier::FROM_RIGHT},
	    {"left", CRect(40, 0, width, height), CTaskbarNotifier::FROM_LEFT},
	    {"top", CRect(0, 30, width, height), CTaskbarNotifier::FROM_TOP},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The fake work areas are the screen less 40 pixels on the right or left, or less 30
		// pixels at the top.
		SetWorkAreaForTesting(c.work);
		CTaskbarNotifier *notifier = Make();
		notifier->Show(L"Ann<sip:ann@x> is Available.", 260, 60, 130);
		EXPECT_EQ(notifier->GetDirection(), c.direction);
		ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() != CTaskbarNotifier::STATE_IDLE; }, 3000));
		const CRect first = Placed(notifier);
		ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() == CTaskbarNotifier::STATE_WAITING; }, 5000));
		const CRect shown = Placed(notifier);
		EXPECT_EQ(shown.Size(), CSize(261, 84));
		// Fully shown against the taskbar's edge, at the far end of the other edge; on its way from beyond it. It
		// moves two pixels a step, so its odd width ends the slide one pixel past the edge.
		const int step = CTaskbarNotifier::kIncrement - 1;
		if (c.direction == CTaskbarNotifier::FROM_RIGHT) {
			EXPECT_NEAR(shown.right, c.work.right, step);
			EXPECT_EQ(shown.bottom, c.work.bottom);
			EXPECT_GT(first.left, shown.left);
		} else if (c.direction == CTaskbarNotifier::FROM_LEFT) {
			EXPECT_NEAR(shown.left, c.work.left, step);
			EXPECT_EQ(shown.bottom, c.work.bottom);
			EXPECT_LT(first.left, shown.left);
		} else {
			EXPECT_EQ(shown.top, c.work.top);
			EXPECT_EQ(shown.right, c.work.right);
			EXPECT_LT(first.top, shown.top);
		}
		// The wait is longer here than in the other tests.
		ASSERT_TRUE(WaitUntil([&] { return !Exists(notifier); }, 5000)) << "slid back and deleted";
	}
}

TEST_F(TaskbarNotifierTest, OverThePopUpThePointerIsAHand)
{
	CTaskbarNotifier *notifier = Make();
	notifier->Show(L"Ann<sip:ann@x> is Available.", 20, 5000, 20);
	ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() == CTaskbarNotifier::STATE_WAITING; }, 3000));
	// The mouse move goes straight to the Qt widget behind the window; the point 100, 40 lies
	// inside the text rectangle and the region.
	QWidget *face = orvane::win::WidgetOf(notifier);
	ASSERT_NE(face, nullptr);
	const QPoint at(100, 40);
	QMouseEvent move(QEvent::MouseMove, at, face->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
	QApplication::sendEvent(face, &move);
	EXPECT_EQ(face->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(TaskbarNotifierTest, ANewTextWhileWaitingWaitsAgainAndWhileSlidingOutComesBackFullyShown)
{
	const CRect work = WorkArea();
	CTaskbarNotifier *notifier = Make();
	notifier->Show(L"first", 40, 400, 2000);
	ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() == CTaskbarNotifier::STATE_WAITING; }, 3000));
	// A new text while waiting replaces the text and keeps the state waiting.
	notifier->Show(L"second", 40, 400, 2000);
	EXPECT_EQ(U8(notifier->GetText()), "second");
	EXPECT_EQ(notifier->GetState(), CTaskbarNotifier::STATE_WAITING);
	// More than 4 pixels below its fully shown top means it has started to sink.
	ASSERT_TRUE(WaitUntil([&] { return Placed(notifier).top > work.bottom - 84 + 4; }, 4000)) << "sinking";
	ASSERT_EQ(notifier->GetState(), CTaskbarNotifier::STATE_SLIDING_OUT);
	// The position is checked straight after Show, with no events run, so the jump back to the
	// fully shown top happens within the call.
	notifier->Show(L"third", 40, 400, 60);
	EXPECT_EQ(Placed(notifier).top, work.bottom - 84) << "back at its fully shown place";
	EXPECT_EQ(U8(notifier->GetText()), "third");
	ASSERT_TRUE(WaitUntil([&] { return !Exists(notifier); }, 5000));
}

TEST_F(TaskbarNotifierTest, HoverRedrawsInTheHoverFontAndAClickTellsTheParentWithoutStoppingIt)
{
	CTaskbarNotifier *notifier = Make();
	notifier->SetTextRect(CRect(20, 25, 241, 69));
	notifier->Show(L"Ann<sip:ann@127.0.0.1> is Available.", 20, 5000, 20);
	ASSERT_TRUE(WaitUntil([&] { return notifier->GetState() == CTaskbarNotifier::STATE_WAITING; }, 3000));
	const QImage normal = RenderWindowImage(notifier->GetSafeHwnd());
	// SendMessage runs the handler before returning, so IsHovering can be checked at once.
	notifier->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(100, 40));
	EXPECT_TRUE(notifier->IsHovering());
	const QImage hovered = RenderWindowImage(notifier->GetSafeHwnd());
	EXPECT_NE(normal, hovered) << "bold under the pointer";
	notifier->SendMessage(WM_MOUSELEAVE);
	EXPECT_FALSE(notifier->IsHovering());
	// Leaving restores the picture pixel for pixel.
	EXPECT_EQ(RenderWindowImage(notifier->GetSafeHwnd()), normal);

	notifier->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 40));
	// The click reaches the parent through a posted message, so the count is waited for rather
	// than read at once.
	ASSERT_TRUE(WaitUntil([&] { return parent.clicks == 1; }, 2000));
	EXPECT_EQ(notifier->GetState(), CTaskbarNotifier::STATE_WAITING);
	EXPECT_TRUE(notifier->IsWindowVisible());
}

TEST_F(TaskbarNotifierTest, WithoutItsBitmapItStillSlidesAndEndsAndWithItsParentGoneItGoesToo)
{
	auto *notifier = new CTaskbarNotifier;
	ASSERT_TRUE(notifier->Create(&parent));
	// SetSkin fails for this id, and the bitmap size stays 0 by 0.
	EXPECT_FALSE(notifier->SetSkin(4242, kWhite, kWhite, kWhite));
	EXPECT_EQ(notifier->GetBitmapSize(), CSize(0, 0));
	notifier->Show(L"no bitmap", 20, 20, 20);
	// Even without a bitmap the notifier still ends and deletes itself.
	ASSERT_TRUE(WaitUntil([&] { return !Exists(notifier); }, 3000));

	CTaskbarNotifier *orphan = Make();
	orphan->Show(L"owner goes first", 20, 5000, 20);
	parent.DestroyWindow();
	// Destroying the parent removes the pop-up at once; the check runs without waiting for events.
	EXPECT_FALSE(Exists(orphan));
}

} // namespace
