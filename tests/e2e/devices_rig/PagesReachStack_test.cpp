// Every page of the settings window that edits a media setting, changed through its own controls and stored with
// OK, read back from the stack itself at once; then one video call to bob shows the same on the wire (the
// program's SDP, the marks on its RTP, the codecs the call agreed) and in the video window's layout.
#include "DevicesRigFixture.h"

#include "calls/VideoWnd.h"
#include "rig/CallCapture.h"
#include "settings/CodecPage.h"
#include "settings/SettingPage2.h"
#include "settings/SettingPage5.h"
#include "settings/SettingPage6.h"
#include "settings/SettingPage7.h"

#include <gmock/gmock.h>

#include <QImage>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

using namespace devices_rig;
using testing::ElementsAre;
using Stack = LinphoneTestAccess::StackState;

// What the pages are set to. DSCP marks sit in the upper six bits of the type-of-service byte.
constexpr int kAudioDscp = 46, kVideoDscp = 34;
constexpr int kAudioPorts[2] = {42000, 42099}, kVideoPorts[2] = {42100, 42199};
constexpr int kSessionSeconds = 1800;
constexpr int kResolution720p = 5;          // index of the media page's resolution list
constexpr int kBitRate256 = 1, kKbps = 256; // index of its bit rate list, and the rate it stands for

// One page's change: what is done on the page before OK, and what the stack must hold afterwards.
struct PageChange {
	const char *what;
	int key;
	std::function<void(CSettingPage &)> edit;
	std::function<void(const Stack &)> expect;
};

CComboBox *List(CWnd &page, UINT id) { return dynamic_cast<CComboBox *>(page.GetDlgItem(int(id))); }

void Check(CWnd &page, UINT id, bool checked)
{
	auto *box = dynamic_cast<CButton *>(page.GetDlgItem(int(id)));
	ASSERT_NE(box, nullptr) << id;
	box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

void Type(CWnd &page, UINT id, int number)
{
	CWnd *edit = page.GetDlgItem(int(id));
	ASSERT_NE(edit, nullptr) << id;
	edit->SetWindowText(CString(std::to_wstring(number).c_str()));
}

void Choose(CWnd &page, UINT id, int index)
{
	CComboBox *list = List(page, id);
	ASSERT_NE(list, nullptr) << id;
	ASSERT_LT(index, list->GetCount()) << id;
	list->SetCurSel(index);
}

// The device list's entry whose name holds part, chosen as the user would; its name.
std::string PickDeviceName(CWnd &page, UINT id, const char *part)
{
	CComboBox *list = List(page, id);
	EXPECT_NE(list, nullptr) << id;
	for (int i = 0; list && i < list->GetCount(); ++i) {
		CString name;
		list->GetLBText(i, name);
		if (Utf8FromCString(name).find(part) != std::string::npos) {
			list->SetCurSel(i);
			page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
			return Utf8FromCString(name);
		}
	}
	ADD_FAILURE() << "no device named like " << part;
	return "";
}

// Leaves exactly names in the codec page's enabled list, in this order, moved with its buttons. A name the page
// refuses fails the test but not the settings run, so the later pages are still checked.
void EnableOnly(CSettingPage &settingPage, const std::vector<CString> &names)
{
	auto *page = dynamic_cast<CCodecPage *>(&settingPage);
	ASSERT_NE(page, nullptr);
	for (CSkinTreeCtrl *list : {page->EnabledList(), page->DisabledList()})
		ASSERT_NE(list, nullptr);
	for (HTREEITEM item : CodecListItems(page->EnabledList())) {
		EXPECT_TRUE(page->EnabledList()->SelectItem(item));
		page->GetDlgItem(CSettingDlg::IDC_BTN_LEFT)->SendMessage(BM_CLICK); // "<<"
	}
	for (const CString &name : names)
		for (HTREEITEM item : CodecListItems(page->DisabledList()))
			if (page->DisabledList()->GetItemText(item) == name) {
				EXPECT_TRUE(page->DisabledList()->SelectItem(item));
				page->GetDlgItem(CSettingDlg::IDC_BTN_RIGHT)->SendMessage(BM_CLICK); // ">>"
				break;
			}
	EXPECT_EQ(page->EnabledNames(), names);
}

// An SDP's lines of one media section ("audio", "video"), its m= line first.
std::vector<std::string> MediaSection(const std::string &body, const std::string &media)
{
	std::vector<std::string> lines;
	std::istringstream in(body);
	bool inside = false;
	for (std::string line; std::getline(in, line);) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (line.rfind("m=", 0) == 0)
			inside = line.rfind("m=" + media + " ", 0) == 0;
		if (inside)
			lines.push_back(line);
	}
	return lines;
}

int PortOf(const std::vector<std::string> &section)
{
	return section.empty() ? 0 : std::atoi(section[0].c_str() + section[0].find(' ') + 1);
}

// The encodings of a media section in the m= line's order: "PCMU/8000" from its a=rtpmap line, or the payload
// number for a static type without one.
std::vector<std::string> Encodings(const std::vector<std::string> &section)
{
	std::vector<std::string> names;
	if (section.empty())
		return names;
	std::istringstream words(section[0]);
	std::string word;
	for (int skip = 0; skip < 3 && words >> word; ++skip) {
	}
	while (words >> word) {
		std::string name = word;
		for (const std::string &line : section)
			if (line.rfind("a=rtpmap:" + word + " ", 0) == 0)
				name = line.substr(line.find(' ') + 1);
		names.push_back(name);
	}
	return names;
}

class PagesReachStack : public DevicesRig {
protected:
	// The remote area of the video window: where bob's picture is drawn.
	CSize RemoteArea()
	{
		CWnd *remote = m_program.mainFrame->GetVideoWnd().GetDlgItem(CVideoWnd::IDC_STA_REMOTEVIDEO);
		EXPECT_NE(remote, nullptr);
		CRect rect;
		if (remote)
			remote->GetWindowRect(&rect);
		return rect.Size();
	}

	// Where the server saw the program's SIP come from: the port of alice's contact at the rig.
	std::optional<CallCapture::Endpoint> ProgramSip()
	{
		int port = 0;
		for (const auto &contact : m_rig.locations())
			if (contact.aor == "alice")
				port = std::atoi(contact.address.substr(contact.address.rfind(':') + 1).c_str());
		std::optional<CallCapture::Endpoint> found;
		if (port > 0)
			WaitUntil([&] { return (found = m_capture.registeredFrom("alice", port)).has_value(); }, kWaitMs);
		return found;
	}

	CallCapture m_capture{KamailioRig::kPort};
};

TEST_F(PagesReachStack, EachPagesChoiceIsWhatTheStackHoldsAndSends)
{
	ASSERT_TRUE(m_capture.open()) << m_capture.why();
	const std::string picture = m_bob->runDir() + "/bob-camera.jpg";
	QImage still(352, 288, QImage::Format_RGB32);
	still.fill(Qt::green);
	ASSERT_TRUE(still.save(QString::fromStdString(picture), "JPEG", 90));
	ASSERT_TRUE(m_bob->command("video on " + picture)) << m_bob->transcript();

	// The stored resolution (CIF) shapes the picture area before any change.
	const CSize cif = RemoteArea();
	ASSERT_GT(cif.cy, 0);
	EXPECT_NEAR(cif.cx, cif.cy * 352 / 288, 1) << cif.cx << "x" << cif.cy;

	std::string microphone, speaker;
	const PageChange changes[] = {
	    {"devices: the second microphone and speaker", kDevicesKey,
	     [&](CSettingPage &page) {
		     microphone = PickDeviceName(page, CSettingPage2::IDC_CMB_MICROPHONE, PulseRig::kSecondMicrophone);
		     speaker = PickDeviceName(page, CSettingPage2::IDC_CMB_SPEAKER, PulseRig::kSecondSpeaker);
	     },
	     [&](const Stack &stack) {
		     EXPECT_EQ(stack.captureDevice, microphone);
		     EXPECT_EQ(stack.playbackDevice, speaker);
		     EXPECT_EQ(stack.ringerDevice, speaker);
	     }},
	    {"audio codecs: u-law, G.729, a-law", kAudioCodecsKey,
	     [](CSettingPage &page) {
		     EnableOnly(page, {L"G.711 uLaw", L"G.729", L"G.711 aLaw"});
	     },
	     [](const Stack &stack) {
		     EXPECT_THAT(stack.audioCodecs, ElementsAre("PCMU/8000", "G729/8000", "PCMA/8000"));
	     }},
	    {"video codecs: none enabled", kVideoCodecsKey, [](CSettingPage &page) { EnableOnly(page, {}); },
	     [](const Stack &stack) { EXPECT_FALSE(stack.videoCodecs.empty()) << "a video call would get no codec"; }},
	    {"video codecs: H.264 alone", kVideoCodecsKey, [](CSettingPage &page) { EnableOnly(page, {L"H.264"}); },
	     [](const Stack &stack) { EXPECT_THAT(stack.videoCodecs, ElementsAre("H264/90000")); }},
	    {"quality of service: DSCP marks", kQosKey,
	     [](CSettingPage &page) {
		     using P = CSettingPage5;
		     for (const P::MediumControls *medium : {&P::Audio, &P::Video}) {
			     Check(page, medium->noneRadio, false);
			     Check(page, medium->serviceTypeRadio, false);
			     Check(page, medium->dscpRadio, true);
		     }
		     Type(page, P::Audio.dscpEdit, kAudioDscp);
		     Type(page, P::Video.dscpEdit, kVideoDscp);
	     },
	     [](const Stack &stack) {
		     EXPECT_EQ(stack.audioDscp, kAudioDscp);
		     EXPECT_EQ(stack.videoDscp, kVideoDscp);
	     }},
	    // The stored row has gain and echo control on and comfort noise off: each switch is turned the other way.
	    {"media: switches, 720P, 256 kbit/s", kMediaKey,
	     [](CSettingPage &page) {
		     using P = CSettingPage6;
		     Check(page, P::IDC_CHK_AGC, true);
		     Check(page, P::IDC_CHK_AEC, false);
		     Check(page, P::IDC_CHK_CNG, true);
		     Choose(page, P::IDC_CMB_RESOLUTION, kResolution720p);
		     Choose(page, P::IDC_CMB_BITRATE, kBitRate256);
	     },
	     [&](const Stack &stack) {
		     EXPECT_TRUE(stack.gainControl);
		     EXPECT_FALSE(stack.echoCancellation);
		     EXPECT_TRUE(stack.comfortNoise);
		     EXPECT_EQ(stack.videoWidth, 1280);
		     EXPECT_EQ(stack.videoHeight, 720);
		     EXPECT_EQ(stack.uploadBandwidth, kKbps);
		     for (int rate : stack.videoNormalBitrates) {
			     EXPECT_GT(rate, 0);
			     EXPECT_LE(rate, kKbps);
		     }
		     // The picture area takes the new shape at once (same height, 16:9).
		     const CSize wide = RemoteArea();
		     EXPECT_EQ(wide.cy, cif.cy);
		     EXPECT_NEAR(wide.cx, wide.cy * 1280 / 720, 1) << wide.cx << "x" << wide.cy;
	     }},
	    {"network: RTP port ranges and the session timer", kNetworkKey,
	     [](CSettingPage &page) {
		     using P = CSettingPage7;
		     Type(page, P::IDC_EDT_AUDIO_MINPORTS, kAudioPorts[0]);
		     Type(page, P::IDC_EDT_AUDIO_MAXPORTS, kAudioPorts[1]);
		     Type(page, P::IDC_EDT_VIDEO_MINPORTS, kVideoPorts[0]);
		     Type(page, P::IDC_EDT_VIDEO_MAXPORTS, kVideoPorts[1]);
		     Check(page, P::IDC_CHK_SESSIONTIMER, true);
		     Type(page, P::IDC_EDT_TIMER_TIME, kSessionSeconds);
	     },
	     [](const Stack &stack) {
		     EXPECT_THAT(stack.audioPorts, ElementsAre(kAudioPorts[0], kAudioPorts[1]));
		     EXPECT_THAT(stack.videoPorts, ElementsAre(kVideoPorts[0], kVideoPorts[1]));
		     EXPECT_TRUE(stack.sessionTimer);
		     EXPECT_EQ(stack.sessionSeconds, kSessionSeconds);
	     }},
	};
	for (const PageChange &change : changes) {
		SCOPED_TRACE(change.what);
		Options([&](CSettingDlg &settings) {
			ASSERT_NO_FATAL_FAILURE(ChoosePage(settings, change.key));
			ASSERT_NO_FATAL_FAILURE(change.edit(*settings.GetPage(change.key)));
			Click(settings, CSettingDlg::IDC_BTN_OK);
		});
		change.expect(StackState());
	}

	// One video call with all of it.
	const std::optional<CallCapture::Endpoint> sip = ProgramSip();
	ASSERT_TRUE(sip.has_value()) << "no REGISTER from the program in the capture";
	EXPECT_EQ(CallBob(), "PCMU 8000");
	const std::optional<std::string> bobsVideo = NextFromBob("^video-codec ");
	EXPECT_EQ(bobsVideo.value_or("none"), "video-codec H264") << m_bob->transcript();
	ASSERT_TRUE(WaitUntil([&] { return StackState().callVideoCodec == "H264/90000"; }, kWaitMs))
	    << "the program's call: " << StackState().callVideoCodec;
	EXPECT_EQ(StackState().callAudioCodec, "PCMU/8000");

	std::vector<CallCapture::Sdp> sdps = m_capture.sdpsFrom(*sip);
	ASSERT_FALSE(sdps.empty());
	const CallCapture::Sdp &offer = sdps.front();
	ASSERT_EQ(offer.firstLine.rfind("INVITE sip:bob@", 0), 0u) << offer.firstLine;
	EXPECT_NE(offer.head.find("Session-Expires: " + std::to_string(kSessionSeconds)), std::string::npos) << offer.head;
	const std::vector<std::string> audio = MediaSection(offer.body, "audio"), video = MediaSection(offer.body, "video");
	const std::vector<std::string> audioCodecs = Encodings(audio), videoCodecs = Encodings(video);
	// The chosen three in their order, then telephone events and comfort noise (13, switched on above).
	EXPECT_THAT(audioCodecs, ElementsAre("0", "18", "8", "telephone-event/8000", "13")) << offer.body;
	EXPECT_THAT(videoCodecs, ElementsAre("H264/90000")) << offer.body;
	const int audioPort = PortOf(audio), videoPort = PortOf(video);
	EXPECT_GE(audioPort, kAudioPorts[0]);
	EXPECT_LE(audioPort, kAudioPorts[1]);
	EXPECT_GE(videoPort, kVideoPorts[0]);
	EXPECT_LE(videoPort, kVideoPorts[1]);
	// The marks on the program's own RTP, audio and video.
	for (const auto &[port, dscp] : {std::pair{audioPort, kAudioDscp}, std::pair{videoPort, kVideoDscp}}) {
		std::vector<int> marks;
		EXPECT_TRUE(WaitUntil(
		    [&] {
			    return !(marks = m_capture.tosFrom({offer.connection, port})).empty();
		    },
		    kWaitMs))
		    << "no RTP from port " << port;
		EXPECT_THAT(marks, ElementsAre(dscp << 2)) << "port " << port;
	}
	HangUp();
}

} // namespace
