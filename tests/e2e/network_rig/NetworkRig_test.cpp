// The network, quality-of-service and forwarding pages at work through the program's own windows, signed in as
// alice at the rig's Kamailio on 127.0.0.1:5099 with real peers: the settings window is run through the main
// window's Options command, and the calls that follow show the settings on the wire.
#include "OwnSockets.h"
#include "rig/UdpCapture.h"

#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "settings/SettingDlg.h"
#include "settings/SettingPage5.h"
#include "settings/SettingPage7.h"
#include "support/EventWait.h"
#include "support/ModalRun.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "uikit/ControlMessages.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using W = CCallPhonesWnd;

// The audio range the call must take its RTP port from: away from the ports the peers' own media use.
constexpr int kAudioLowest = 47200;
constexpr int kAudioHighest = 47219;
// Expedited forwarding, the mark of voice.
constexpr int kVoiceDscp = 46;
constexpr int kQosKey = 4;
constexpr int kNetworkKey = 6;
constexpr int kCallTimeoutMs = 15000;

class NetworkRig : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(m_program, {&DatabaseSchema::Options, &DatabaseSchema::History}));
		m_bob = startPeer("bob");
		ASSERT_NE(m_bob, nullptr);
		ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("alice")));
		m_lines = m_frame->GetCallPhonesWnd();
		ASSERT_NE(m_lines, nullptr);
	}

	void TearDown() override
	{
		m_frame.reset();
		m_bob.reset();
		m_carol.reset();
		m_program.Close();
		m_rig.stop();
	}

	std::unique_ptr<PeerClient> startPeer(const std::string &user)
	{
		auto peer = std::make_unique<PeerClient>(user);
		EXPECT_TRUE(peer->start()) << peer->error();
		EXPECT_TRUE(peer->registerUser(user, KamailioRig::password(user), user)) << peer->transcript();
		return ::testing::Test::HasFailure() ? nullptr : std::move(peer);
	}

	// The main window's Options command, with edit working on the settings window before its OK.
	void runOptions(std::function<void(CSettingDlg &)> edit)
	{
		bool ran = false;
		{
			ExpectModalRun run("settings window", [&](CWnd &window) {
				auto *settings = dynamic_cast<CSettingDlg *>(&window);
				ASSERT_NE(settings, nullptr);
				ran = true;
				edit(*settings);
				settings->GetDlgItem(CSettingDlg::IDC_BTN_OK)->SendMessage(BM_CLICK);
			});
			m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_OPTIONS, 0), 0);
		}
		ASSERT_TRUE(ran);
	}

	template <class Page> static Page &show(CSettingDlg &settings, int key)
	{
		// Chosen in the page tree, as a click on its item does.
		selectTreeItem(settings, key);
		auto *page = dynamic_cast<Page *>(settings.GetPage(key));
		EXPECT_NE(page, nullptr);
		return *page;
	}
	static void selectTreeItem(CSettingDlg &settings, int key);

	static void setText(CWnd &page, UINT id, const wchar_t *text) { page.GetDlgItem(int(id))->SetWindowText(text); }
	static void setCheck(CWnd &page, UINT id, bool on)
	{
		dynamic_cast<CButton *>(page.GetDlgItem(int(id)))->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
	}

	void dial(const wchar_t *number)
	{
		m_lines->SetComboText(number);
		CWnd *button = m_lines->GetDlgItem(W::IDC_BTN_DIAL);
		ASSERT_NE(button, nullptr);
		m_lines->SendMessage(WM_COMMAND, MAKEWPARAM(W::IDC_BTN_DIAL, BN_CLICKED), LPARAM(button->m_hWnd));
	}

	bool sees(PeerClient &peer, const std::string &pattern)
	{
		return WaitUntil([&] { return peer.seen(pattern); }, kCallTimeoutMs);
	}

	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	std::unique_ptr<PeerClient> m_carol;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	CCallPhonesWnd *m_lines = nullptr;
};

} // namespace

void NetworkRig::selectTreeItem(CSettingDlg &settings, int key)
{
	auto *tree = dynamic_cast<CSkinTreeCtrl *>(settings.GetDlgItem(CSettingDlg::IDC_TREECTRL_CONTROLS));
	ASSERT_NE(tree, nullptr);
	HTREEITEM item = tree->GetRootItem();
	for (int i = 0; i < key && item; ++i)
		item = tree->GetNextSiblingItem(item);
	ASSERT_NE(item, nullptr);
	ASSERT_TRUE(tree->SelectItem(item));
}

// The audio range and DSCP chosen on the pages: the call's RTP goes out from a port inside the range, with the
// mark on its socket and, where the machine allows a capture, on the datagrams themselves.
TEST_F(NetworkRig, ACallTakesItsRtpPortFromTheRangeAndCarriesTheDscp)
{
	runOptions([](CSettingDlg &settings) {
		auto &qos = show<CSettingPage5>(settings, kQosKey);
		qos.GetDlgItem(CSettingPage5::IDC_RAD_AUDIOQOSDSCP)->SendMessage(BM_CLICK);
		setText(qos, CSettingPage5::IDC_EDT_AUDIODSCP, std::to_wstring(kVoiceDscp).c_str());
		auto &network = show<CSettingPage7>(settings, kNetworkKey);
		setText(network, CSettingPage7::IDC_EDT_AUDIO_MINPORTS, std::to_wstring(kAudioLowest).c_str());
		setText(network, CSettingPage7::IDC_EDT_AUDIO_MAXPORTS, std::to_wstring(kAudioHighest).c_str());
	});
	ASSERT_EQ(theOptions().AudioDSCP, kVoiceDscp);
	ASSERT_EQ(theOptions().AudioRtpMiniPort, kAudioLowest);

	// Opened before the call, so the capture holds the call's first datagrams.
	UdpCapture capture;
	ASSERT_TRUE(m_bob->command("autoanswer on"));
	ASSERT_NO_FATAL_FAILURE(dial(L"bob"));
	ASSERT_TRUE(sees(*m_bob, "^audio-codec ")) << m_bob->transcript();

	std::vector<OwnUdpSocket> inRange;
	for (const OwnUdpSocket &socket : OwnUdpSockets())
		if (socket.localPort >= kAudioLowest && socket.localPort <= kAudioHighest)
			inRange.push_back(socket);
	ASSERT_FALSE(inRange.empty()) << "no socket of the program on a port of " << kAudioLowest << "-" << kAudioHighest;
	for (const OwnUdpSocket &socket : inRange) {
		const std::optional<int> trafficClass = TrafficClassOf(socket);
		ASSERT_TRUE(trafficClass.has_value()) << socket.localPort;
		EXPECT_EQ(*trafficClass >> 2, kVoiceDscp) << "port " << socket.localPort;
	}
	// The RTP port is the even one of its pair.
	const auto rtp = std::min_element(inRange.begin(), inRange.end(),
	                                  [](const auto &a, const auto &b) { return a.localPort < b.localPort; });
	EXPECT_EQ(rtp->localPort % 2, 0);

	if (!capture.open()) {
		std::printf("DSCP checked on the socket only: %s\n", capture.why().c_str());
	} else {
		std::optional<UdpCapture::Datagram> datagram;
		// The event loop keeps the call going while the capture waits a bounded time for the call's datagrams.
		ASSERT_TRUE(WaitUntil(
		    [&] {
			    datagram = capture.nextFrom(rtp->localPort, 50ms);
			    return datagram.has_value();
		    },
		    5000))
		    << "no datagram from port " << rtp->localPort << " on the loopback";
		EXPECT_EQ(datagram->tos >> 2, kVoiceDscp);
	}
	ASSERT_TRUE(m_bob->command("hangup"));
	EXPECT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsFree(); }, kCallTimeoutMs));
}

// Forwarding set to carol on the page: bob's call to alice is redirected and rings at carol, never on alice's
// lines; cleared again, the next call rings at alice.
TEST_F(NetworkRig, AlwaysForwardRedirectsACallToTheOtherAccount)
{
	m_carol = startPeer("carol");
	ASSERT_NE(m_carol, nullptr);
	runOptions([](CSettingDlg &settings) {
		auto &network = show<CSettingPage7>(settings, kNetworkKey);
		setCheck(network, CSettingPage7::IDC_CHK_ALWAYSFORWARD, true);
		setText(network, CSettingPage7::IDC_EDT_ALWAYS_FORWARDTO, L"carol");
	});
	ASSERT_EQ(theOptions().ForwardTo, "carol");

	ASSERT_TRUE(m_carol->command("ring-only"));
	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(sees(*m_carol, "^incoming sip:bob@127.0.0.1")) << m_bob->transcript() << m_carol->transcript();
	EXPECT_TRUE(m_lines->GetSession(1).IsFree()) << "the forwarded call took a line";
	ASSERT_TRUE(m_bob->command("hangup"));
	ASSERT_TRUE(sees(*m_carol, "^call-state (End|Released)")) << m_carol->transcript();

	runOptions([](CSettingDlg &settings) {
		setCheck(show<CSettingPage7>(settings, kNetworkKey), CSettingPage7::IDC_CHK_ALWAYSFORWARD, false);
	});
	ASSERT_EQ(theOptions().ForwardTo, "");
	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsIncoming(); }, kCallTimeoutMs)) << m_bob->transcript();
	ASSERT_TRUE(m_bob->command("hangup"));
}

// A target the stack cannot redirect to (typed in angle brackets): the caller is not left ringing at a call
// that no line shows. The call comes in and fails on a line as a missed call, and the caller hears 480 at once.
TEST_F(NetworkRig, AForwardThatCannotBeMadeFailsTheCallOnALine)
{
	runOptions([](CSettingDlg &settings) {
		auto &network = show<CSettingPage7>(settings, kNetworkKey);
		setCheck(network, CSettingPage7::IDC_CHK_ALWAYSFORWARD, true);
		setText(network, CSettingPage7::IDC_EDT_ALWAYS_FORWARDTO, L"<sip:carol@127.0.0.1>");
	});
	ASSERT_EQ(theOptions().ForwardTo, "<sip:carol@127.0.0.1>");

	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(sees(*m_bob, "^call-state (Error|End) 480"))
	    << m_bob->transcript() << "line 1: " << Utf8FromCString(m_lines->GetSession(1).GetStatusText());
	const CString failed = L"Temporarily Unavailable 480";
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).GetStatusText() == failed; }, kCallTimeoutMs))
	    << Utf8FromCString(m_lines->GetSession(1).GetStatusText());
	EXPECT_TRUE(m_lines->GetSession(1).IsFree());
	EXPECT_TRUE(m_lines->GetSession(2).IsFree());
	// One missed incoming call from bob in the history.
	char **table = nullptr;
	int count = 0, columns = 0;
	std::string error;
	ASSERT_TRUE(theDatabase().Query("select Number, CallType from History", table, count, columns, error)) << error;
	ASSERT_EQ(count, 1);
	EXPECT_NE(std::string(table[columns] ? table[columns] : "").find("bob"), std::string::npos) << table[columns];
	EXPECT_STREQ(table[columns + 1], "3");
	TavSQL::FreeTable(table);
}
