// The video window and the main window's video calls: the window's shape and remote-area layout, its timers,
// the send-video switch, the camera button, and the SDK calls for the local picture.
#include "MainFrameFixture.h"

#include "calls/VideoWnd.h"
#include "win/Button.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/TimerHub.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <cstdio>

namespace {

using namespace mainframe_test;

constexpr int kSession = 42;

class VideoWndTest : public MainFrameTest {
protected:
	CVideoWnd &Video() { return m_frame->GetVideoWnd(); }

	// Signed in and registered, with a call on the active line that the peer answered (with video or not).
	CMainFrame &InCall(bool video)
	{
		CMainFrame &frame = SignedIn();
		Raise(TAVREL_REGISTER_SUCCESS, 0, false);
		TavrelRecording::SetResult("Tavrel_call", kSession);
		EXPECT_TRUE(frame.DialNumber(L"100"));
		Raise(TAVREL_INVITE_ANSWERED, kSession, video);
		TavrelRecording::ClearCalls();
		return frame;
	}

	void Raise(int type, int session, bool video)
	{
		TavrelEventFields fields;
		fields.type = type;
		fields.sessionId = session;
		fields.video = video;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	}

	void PressSendVideo()
	{
		CWnd *button = Video().GetDlgItem(CVideoWnd::IDC_BTN_SENDVIDEO);
		ASSERT_NE(button, nullptr);
		Video().SendMessage(WM_COMMAND, MAKEWPARAM(CVideoWnd::IDC_BTN_SENDVIDEO, BN_CLICKED),
		                    LPARAM(button->GetSafeHwnd()));
	}

	CString SendButtonText() { return Video().GetDlgItem(CVideoWnd::IDC_BTN_SENDVIDEO)->GetWindowTextString(); }

	static std::string Hwnd(HWND window)
	{
		char text[32];
		std::snprintf(text, sizeof text, "hwnd:%llx",
		              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
		return text;
	}

	static void Click(CWnd &window, UINT id)
	{
		CWnd *button = window.GetDlgItem(int(id));
		window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button ? button->GetSafeHwnd() : nullptr));
	}

	// Whether the window's timer id is running, and a wait until it has run (and so was killed).
	bool TimerRuns(UINT id) { return orvane::win::TimerHub::Instance()->Has(Video().GetSafeHwnd(), id); }
	bool TimerHasRun(UINT id)
	{
		return WaitUntil([&] { return !TimerRuns(id); }, 2000);
	}
};

TEST_F(VideoWndTest, MadeHiddenWithTheMainWindowWithItsCaptions)
{
	CreateFrame();
	ASSERT_TRUE(Video().GetSafeHwnd());
	EXPECT_FALSE(Video().IsWindowVisible());
	EXPECT_FALSE(Video().IsShown());
	EXPECT_EQ(Video().GetWindowTextString(), CString(L"Video"));
	struct Caption {
		UINT id;
		int key;
	};
	for (const Caption c :
	     {Caption{CVideoWnd::IDC_STA_TITLE, 36000}, Caption{CVideoWnd::IDC_CHK_VIEWMYVIDEO, 36001},
	      Caption{CVideoWnd::IDC_CHK_SENDVIDEO, 36002}, Caption{CVideoWnd::IDC_BTN_VIEWMYVIDEO, 36001}}) {
		ASSERT_NE(Video().GetDlgItem(int(c.id)), nullptr) << c.id;
		EXPECT_EQ(Video().GetDlgItem(int(c.id))->GetWindowTextString(), Text(L"VIDEO_WND", c.key)) << c.id;
	}
	EXPECT_NE(Video().GetRemoteVideoWnd(), nullptr);
	EXPECT_NE(Video().GetLocalVideoWnd(), nullptr);
	EXPECT_NE(Video().GetRemoteVideoWnd(), Video().GetLocalVideoWnd());
}

TEST_F(VideoWndTest, EveryResizeKeepsTheOuterProportion)
{
	CreateFrame();
	struct Case {
		int width, height;
	};
	for (const Case c : {Case{450, 390}, Case{451, 390}, Case{452, 391}, Case{900, 780}, Case{300, 260}}) {
		// Through the layer's own call, and as a resize the kit's border (Qt) makes.
		Video().SetWindowPos(nullptr, 0, 0, c.width, 100, SWP_NOMOVE | SWP_NOZORDER);
		CRect rect;
		Video().GetWindowRect(&rect);
		EXPECT_EQ(rect.Width(), c.width);
		EXPECT_EQ(rect.Height(), c.height) << c.width;
		Video().MoveWindow(0, 0, 10, 10);
		Video().MoveWindow(5, 5, c.width, 1000);
		Video().GetWindowRect(&rect);
		EXPECT_EQ(rect.Height(), c.height) << c.width;
	}
}

TEST_F(VideoWndTest, TheRemoteAreaFollowsTheResolutionsAspectRatioCentred)
{
	CreateFrame();
	struct Case {
		int resolution;
		int windowWidth; // the height follows the proportion
		CRect remote;    // in the window's client coordinates
	};
	// Width 497 gives height 430 (497 * 390 / 450); 498 gives 431: the area is 288 high.
	const Case cases[] = {
	    {1, 498, CRect(73, 27, 73 + 352, 27 + 288)},
	    {5, 498, CRect(-7 + 1, 27, -7 + 1 + 512, 27 + 288)},
	    {0, 498, CRect(73, 27, 73 + 352, 27 + 288)},
	    {2, 450, CRect(60, 27, 60 + 329, 27 + 247)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.resolution);
		theOptions().VideoResolution = c.resolution;
		// A resize lays the area out, and so does the window when asked.
		Video().SetWindowPos(nullptr, 0, 0, c.windowWidth, 0, SWP_NOMOVE | SWP_NOZORDER);
		Video().LayoutVideo();
		CRect client;
		Video().GetClientRect(&client);
		ASSERT_EQ(client.Height(), c.windowWidth * 390 / 450);
		CRect remote;
		CWnd *area = Video().GetDlgItem(CVideoWnd::IDC_STA_REMOTEVIDEO);
		area->GetWindowRect(&remote);
		Video().ScreenToClient(&remote);
		EXPECT_EQ(remote, c.remote) << remote.left << "," << remote.top << " " << remote.Width() << "x"
		                            << remote.Height();
	}
	// Any other index leaves the area where it is.
	CRect before, after;
	Video().GetDlgItem(CVideoWnd::IDC_STA_REMOTEVIDEO)->GetWindowRect(&before);
	theOptions().VideoResolution = 6;
	Video().SetWindowPos(nullptr, 0, 0, 600, 0, SWP_NOMOVE | SWP_NOZORDER);
	Video().GetDlgItem(CVideoWnd::IDC_STA_REMOTEVIDEO)->GetWindowRect(&after);
	EXPECT_EQ(after.Size(), before.Size());
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
	explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
	~PaintCounter() override { m_widget->removeEventFilter(this); }
	int paints = 0;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (watched == m_widget && event->type() == QEvent::Paint)
			++paints;
		return false;
	}

private:
	QWidget *m_widget;
};

// Applying the settings repaints the picture area even when the resolution stayed (nothing moves it then).
TEST_F(VideoWndTest, ApplyingTheSettingsRepaintsThePictureArea)
{
	CMainFrame &frame = SignedIn();
	Video().ShowVideo();
	QWidget *remote = orvane::win::WidgetOf(Video().GetDlgItem(CVideoWnd::IDC_STA_REMOTEVIDEO));
	ASSERT_NE(remote, nullptr);
	ASSERT_TRUE(WaitUntil([&] { return remote->isVisible(); }, 2000));
	PaintCounter counter(remote);
	// The paints of showing and of the local picture's start (which repaints too) come first, and whatever they
	// left queued.
	ASSERT_TRUE(TimerHasRun(CVideoWnd::TIMER_START_LOCAL));
	ASSERT_TRUE(WaitUntil([&] { return counter.paints > 0; }, 2000));
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
	counter.paints = 0;
	theOptions().resolutionChanged = false;
	frame.ApplySettings();
	EXPECT_TRUE(WaitUntil([&] { return counter.paints > 0; }, 2000));
	Video().HideVideo();
}

TEST_F(VideoWndTest, ShowingStartsTheLocalPictureOnceAndHidingStopsItEachTime)
{
	InCall(true);
	Video().ShowVideo();
	EXPECT_TRUE(TimerRuns(CVideoWnd::TIMER_START_LOCAL));
	ASSERT_TRUE(TimerHasRun(CVideoWnd::TIMER_START_LOCAL));
	Video().ShowVideo();
	EXPECT_FALSE(TimerRuns(CVideoWnd::TIMER_START_LOCAL)) << "shown already: nothing starts";
	EXPECT_TRUE(Video().IsWindowVisible());
	EXPECT_EQ(Video().GetDlgItem(CVideoWnd::IDC_BTN_VIEWMYVIDEO)->GetWindowTextString(), Text(L"VIDEO_WND", 36004));
	// A video call on the active line: the local picture goes to the local area.
	const Calls expected = {"Tavrel_setLocalVideoWindow(" + Hwnd(Video().GetLocalVideoWnd()) + ")",
	                        "Tavrel_displayLocalVideo(1)"};
	EXPECT_EQ(TavrelRecording::CallTexts(), expected);
	EXPECT_TRUE(m_frame->IsLocalVideoOn());

	// Each hiding stops it, also when the window is hidden already.
	for (int hiding = 1; hiding <= 2; ++hiding) {
		TavrelRecording::ClearCalls();
		Video().HideVideo();
		EXPECT_FALSE(Video().IsWindowVisible());
		EXPECT_TRUE(TimerRuns(CVideoWnd::TIMER_STOP_LOCAL)) << hiding;
		ASSERT_TRUE(TimerHasRun(CVideoWnd::TIMER_STOP_LOCAL));
		EXPECT_EQ(TavrelRecording::CallTexts(), (Calls{"Tavrel_displayLocalVideo(0)"})) << hiding;
		EXPECT_FALSE(m_frame->IsLocalVideoOn());
	}
}

TEST_F(VideoWndTest, WithoutAVideoCallTheLocalPictureTakesTheRemoteArea)
{
	InCall(false);
	Video().ShowVideo();
	ASSERT_TRUE(TimerHasRun(CVideoWnd::TIMER_START_LOCAL));
	EXPECT_EQ(TavrelRecording::CallTexts(),
	          (Calls{"Tavrel_setLocalVideoWindow(" + Hwnd(Video().GetRemoteVideoWnd()) + ")",
	                 "Tavrel_displayLocalVideo(1)"}));
}

TEST_F(VideoWndTest, TheLocalPictureNeedsARegisteredInstance)
{
	CMainFrame &frame = SignedIn(); // not registered yet
	Video().ShowVideo();
	ASSERT_TRUE(TimerHasRun(CVideoWnd::TIMER_START_LOCAL));
	Video().HideVideo();
	ASSERT_TRUE(TimerHasRun(CVideoWnd::TIMER_STOP_LOCAL));
	EXPECT_FALSE(frame.SendVideo(true));
	EXPECT_TRUE(TavrelRecording::Calls().empty()) << ::testing::PrintToString(TavrelRecording::CallTexts());
}

TEST_F(VideoWndTest, TheSendVideoSwitch)
{
	struct Case {
		const char *name;
		bool inCall;
		int sdkResult;
		bool checkedAfterFirst;
		Calls sdk;
	};
	const Case cases[] = {
	    {"no call on the active line", false, 0, false, {}},
	    {"in a call", true, 0, true, {"Tavrel_sendVideo(42, 1)"}},
	    {"the SDK refuses", true, -1, false, {"Tavrel_sendVideo(42, 1)"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		TavrelRecording::Reset();
		m_program.Close();
		m_program.FreshOptions();
		theUser() = GoodAccount();
		if (c.inCall)
			InCall(true);
		else {
			SignedIn();
			Raise(TAVREL_REGISTER_SUCCESS, 0, false);
			TavrelRecording::ClearCalls();
		}
		TavrelRecording::SetResult("Tavrel_sendVideo", c.sdkResult);
		PressSendVideo();
		EXPECT_EQ(m_frame->GetCallPhonesWnd()->GetSession(1).IsSendingVideo(), c.checkedAfterFirst);
		EXPECT_EQ(SendButtonText(), Text(L"VIDEO_WND", c.checkedAfterFirst ? 36003 : 36002));
		EXPECT_EQ(TavrelRecording::CallTexts(), c.sdk);
		if (!c.checkedAfterFirst)
			continue;
		// And off again: the line's flag and the button follow.
		TavrelRecording::ClearCalls();
		PressSendVideo();
		EXPECT_FALSE(m_frame->GetCallPhonesWnd()->GetSession(1).IsSendingVideo());
		EXPECT_EQ(SendButtonText(), Text(L"VIDEO_WND", 36002));
		EXPECT_EQ(TavrelRecording::CallTexts(), (Calls{"Tavrel_sendVideo(42, 0)"}));
	}
}

TEST_F(VideoWndTest, TheCameraButtonShowsTheWindowBesideTheMainWindowAndHidesItAgain)
{
	CMainFrame &frame = InCall(true);
	Click(frame, CMainFrame::IDC_BTN_WEBCAM);
	EXPECT_TRUE(Video().IsShown());
	EXPECT_TRUE(Video().IsWindowVisible());
	CRect main, video;
	frame.GetWindowRect(&main);
	Video().GetWindowRect(&video);
	EXPECT_EQ(video.right, main.left);
	EXPECT_EQ(video.top, main.top);
	// The active line's sending state reaches the button (the options send video as soon as a call connects).
	ASSERT_TRUE(frame.GetCallPhonesWnd()->GetSession(1).IsSendingVideo());
	EXPECT_EQ(SendButtonText(), Text(L"VIDEO_WND", 36003));
	Click(frame, CMainFrame::IDC_BTN_WEBCAM);
	EXPECT_FALSE(Video().IsShown());
	EXPECT_FALSE(Video().IsWindowVisible());
	// The window's own close button hides it too.
	Click(frame, CMainFrame::IDC_BTN_WEBCAM);
	Video().SendMessage(WM_COMMAND, MAKEWPARAM(CVideoWnd::IDC_BTN_CLOSE, BN_CLICKED), 0);
	EXPECT_FALSE(Video().IsShown());
	EXPECT_FALSE(Video().IsWindowVisible());
}

TEST_F(VideoWndTest, SnapshotOfTheVideoWindow)
{
	InCall(true);
	Video().ShowVideo();
	Video().SetSendVideoButton(true);
	const std::string path = SnapshotPath(ORVANE_BINARY_DIR, "video_window");
	ASSERT_TRUE(SaveWindowPng(Video().GetSafeHwnd(), path));
	const QImage image(QString::fromStdString(path));
	ASSERT_FALSE(image.isNull());
	CRect rect;
	Video().GetWindowRect(&rect);
	EXPECT_EQ(image.width(), rect.Width());
	EXPECT_EQ(image.height(), rect.Height());
}

} // namespace
