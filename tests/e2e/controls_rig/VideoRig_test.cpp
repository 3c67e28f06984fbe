// Video calls through the real main window at the rig: bob sends a still picture of his own, the program's
// video window shows it (decoded frames, drawn in the window's remote area), the send-video switch starts and
// stops the program's video at bob, and the window keeps its shape when resized.
#include "ControlsRigFixture.h"

#include "calls/VideoWnd.h"
#include "support/WindowSnapshot.h"
#include "win/layers_only/QtBridge.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <map>
#include <regex>

namespace {

using namespace controls_rig;

// bob's camera: a still picture of one colour, far from anything the program's own still picture holds.
const QColor kBobsColour(30, 200, 60);
constexpr int kPictureWidth = 352, kPictureHeight = 288;
// A picture counts as bob's when this share of its pixels is near his colour (the codec blurs the rest).
constexpr double kBobsShare = 0.6;
constexpr int kColourTolerance = 60;

double ShareOfColour(const QImage &image, const QColor &colour)
{
	if (image.isNull())
		return 0;
	const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
	size_t near = 0, all = 0;
	for (int y = 0; y < rgb.height(); y += 2)
		for (int x = 0; x < rgb.width(); x += 2) {
			const QColor c(rgb.pixel(x, y));
			++all;
			near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
			            std::abs(c.blue() - colour.blue()) <
			        kColourTolerance;
		}
	return all ? double(near) / double(all) : 0;
}

// The share of an image's pixels in its commonest colour (in steps of 16 a channel): near 1 for an empty area,
// well under this for a picture.
constexpr double kPictureCommonest = 0.5;

double CommonestShare(const QImage &image)
{
	if (image.isNull())
		return 1;
	const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
	std::map<QRgb, size_t> counts;
	size_t all = 0, most = 0;
	for (int y = 0; y < rgb.height(); ++y)
		for (int x = 0; x < rgb.width(); ++x, ++all)
			most = std::max(most, ++counts[rgb.pixel(x, y) & 0xF0F0F0u]);
	return all ? double(most) / double(all) : 1;
}

class VideoRig : public ControlsRig {
protected:
	CVideoWnd &Video() { return m_frame->GetVideoWnd(); }

	void ClickIn(CWnd &window, UINT id)
	{
		CWnd *button = window.GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->m_hWnd));
	}

	// The packets of video bob has received on his call so far; -1 when he cannot tell.
	int BobsVideoPackets(const std::string &direction)
	{
		if (!m_bob->send("video-stats"))
			return -1;
		const auto line = m_bob->waitFor("^video-stats ", 2s);
		std::smatch m;
		if (!line || !std::regex_search(*line, m, std::regex("^video-stats (\\w+) received ([0-9]+)")))
			return -1;
		return m[1] == direction ? std::stoi(m[2]) : -1;
	}

	// Waits until bob has received more than after packets of video with his call's video in direction.
	bool BobReceivesVideoBeyond(int after, const std::string &direction, int &now)
	{
		return WaitUntil([&] { return (now = BobsVideoPackets(direction)) > after; }, kWaitMs);
	}
};

TEST_F(VideoRig, VideoCallShowsThePeersPictureAndTheSwitchSendsVideoToHim)
{
	const std::string picture = m_bob->runDir() + "/bob-camera.jpg";
	QImage still(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
	still.fill(kBobsColour);
	ASSERT_TRUE(still.save(QString::fromStdString(picture), "JPEG", 95));
	ASSERT_TRUE(m_bob->command("video on " + picture)) << m_bob->transcript();

	// The user switches sending on and off (not the option that sends at once).
	theOptions().AutoSendVideo = false;
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));
	EXPECT_TRUE(m_lines->GetSession(1).m_video);
	// The program receives only, until its switch says otherwise.
	ASSERT_TRUE(Saw(*m_bob, "^video-direction sendonly")) << m_bob->transcript();

	// The camera button shows the window; bob's picture appears in its remote area.
	ClickIn(*m_frame, CMainFrame::IDC_BTN_WEBCAM);
	ASSERT_TRUE(Video().IsShown());
	const HWND remote = Video().GetRemoteVideoWnd();
	ASSERT_NE(remote, nullptr);
	double share = 0;
	EXPECT_TRUE(WaitUntil([&] { return (share = ShareOfColour(RenderWindowImage(remote), kBobsColour)) > kBobsShare; },
	                      kWaitMs))
	    << "share of bob's colour in the remote area: " << share;
	EXPECT_TRUE(SaveWindowPng(Video().GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "video_window_in_call")));
	// The same frames straight from the stack: its snapshot of what it decoded.
	const std::string decoded = m_program.home.path("decoded.jpg");
	ASSERT_EQ(Tavrel_takeVideoSnapshot(m_frame->GetSdkHandle(), m_lines->GetSession(1).GetSessionId(), decoded.c_str()),
	          0);
	QImage frame;
	EXPECT_TRUE(WaitUntil([&] { return frame.load(QString::fromStdString(decoded)) && !frame.isNull(); }, kWaitMs));
	EXPECT_GT(ShareOfColour(frame, kBobsColour), kBobsShare);

	// Sending video: bob's side turns to both ways and his video packets grow; off again, back to his alone.
	ClickIn(Video(), CVideoWnd::IDC_BTN_SENDVIDEO);
	EXPECT_TRUE(m_lines->GetSession(1).IsSendingVideo());
	ASSERT_TRUE(Saw(*m_bob, "^video-direction sendrecv")) << m_bob->transcript();
	int packets = 0;
	ASSERT_TRUE(BobReceivesVideoBeyond(0, "sendrecv", packets)) << m_bob->transcript();
	const int whileSending = packets;
	// The program's own camera (the stack's still picture) shows in the local area while it sends.
	double commonest = 1;
	EXPECT_TRUE(WaitUntil(
	    [&] { return (commonest = CommonestShare(RenderWindowImage(Video().GetLocalVideoWnd()))) < kPictureCommonest; },
	    kWaitMs))
	    << "share of the local area's commonest colour: " << commonest;
	EXPECT_TRUE(SaveWindowPng(Video().GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "video_window_sending")));
	ASSERT_TRUE(BobReceivesVideoBeyond(whileSending, "sendrecv", packets)) << "the program keeps sending";
	ClickIn(Video(), CVideoWnd::IDC_BTN_SENDVIDEO);
	EXPECT_FALSE(m_lines->GetSession(1).IsSendingVideo());
	ASSERT_TRUE(Saw(*m_bob, "^video-direction sendonly")) << m_bob->transcript();
	EXPECT_TRUE(WaitUntil(
	    [&] { return (commonest = CommonestShare(RenderWindowImage(Video().GetLocalVideoWnd()))) > kPictureCommonest; },
	    kWaitMs))
	    << "the local area still shows a picture: " << commonest;

	// Resized by the layer or by Qt (the kit's border, the window manager): the shape stays.
	Video().SetWindowPos(nullptr, 0, 0, 600, 100, SWP_NOMOVE | SWP_NOZORDER);
	CRect rect;
	Video().GetWindowRect(&rect);
	EXPECT_EQ(rect.Size(), CSize(600, 520));
	orvane::win::WidgetOf(&Video())->resize(700, 100);
	EXPECT_TRUE(WaitUntil([&] {
		Video().GetWindowRect(&rect);
		return rect.Size() == CSize(700, 606);
	}));

	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();
}

} // namespace
