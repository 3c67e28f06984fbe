// The network and forwarding page: what it shows of the options (signed in or not), the columns its OK writes,
// the forwarding targets of which it shows one, and what applying the options then sends the SDK, port ranges it
// does not take kept from it.
#include "SignedInFixture.h"

#include "core/TextConversions.h"
#include "settings/SettingPage7.h"

using namespace settings_test;

namespace {

using P7 = CSettingPage7;

const std::set<std::string> kNetworkCalls = {"Tavrel_enableCallForward", "Tavrel_disableCallForward",
                                             "Tavrel_setRtpPortRange", "Tavrel_enableSessionTimer",
                                             "Tavrel_setRtpKeepAlive"};

} // namespace

class NetworkPage : public SignedInSettingsTest {
protected:
	P7 &page(CSettingDlg &settings) { return showPage<P7>(settings, kNetworkKey); }
};

// Signed in or not, the page shows what is stored; of the two targets only one, the always-forward one first.
TEST_F(NetworkPage, ShowsTheStoredValuesAndOneForwardingTarget)
{
	const struct {
		const char *always;
		const char *busy;
		bool alwaysChecked;
		const wchar_t *alwaysShown;
		bool busyChecked;
		const wchar_t *busyShown;
	} cases[] = {
	    {"", "", false, L"", false, L""},
	    {"carol", "", true, L"carol", false, L""},
	    {"", "sip:dave@127.0.0.1", false, L"", true, L"sip:dave@127.0.0.1"},
	    {"carol", "dave", true, L"carol", false, L""},
	    {"600 \xc3\xa9", "", true, L"600 \u00e9", false, L""},
	};
	for (const bool signedIn : {false, true}) {
		if (signedIn) {
			ASSERT_NO_FATAL_FAILURE(signIn());
		}
		for (const auto &c : cases) {
			SCOPED_TRACE(testing::Message()
			             << (signedIn ? "signed in, " : "signed out, ") << c.always << " / " << c.busy);
			OptionsInfo &options = theOptions();
			options.ForwardTo = c.always;
			options.BusyForwardTo = c.busy;
			options.AudioRtpMiniPort = signedIn ? 40000 : 0;
			options.AudioRtpMaxPort = signedIn ? 40100 : -3;
			options.VideoRtpMiniPort = 50000;
			options.VideoRtpMaxPort = 49000;
			options.RtpKeepLive = signedIn;
			options.EnableMwi = !signedIn;
			options.SessionTimerTime = signedIn ? 1800 : 0;
			CSettingDlg settings;
			onSettingsRun([&](CSettingDlg &w) {
				P7 &p = page(w);
				EXPECT_EQ(textOf(p, P7::IDC_EDT_AUDIO_MINPORTS), CString(signedIn ? L"40000" : L"0"));
				EXPECT_EQ(textOf(p, P7::IDC_EDT_AUDIO_MAXPORTS), CString(signedIn ? L"40100" : L"-3"));
				EXPECT_EQ(textOf(p, P7::IDC_EDT_VIDEO_MINPORTS), CString(L"50000"));
				EXPECT_EQ(textOf(p, P7::IDC_EDT_VIDEO_MAXPORTS), CString(L"49000"));
				EXPECT_EQ(checkOf(p, P7::IDC_CHK_RTPKEEPALIVE), signedIn ? BST_CHECKED : BST_UNCHECKED);
				EXPECT_EQ(checkOf(p, P7::IDC_CHK_MWI), signedIn ? BST_UNCHECKED : BST_CHECKED);
				EXPECT_EQ(checkOf(p, P7::IDC_CHK_SESSIONTIMER), signedIn ? BST_CHECKED : BST_UNCHECKED);
				EXPECT_EQ(textOf(p, P7::IDC_EDT_TIMER_TIME), CString(signedIn ? L"1800" : L"0"));
				EXPECT_EQ(checkOf(p, P7::IDC_CHK_ALWAYSFORWARD), c.alwaysChecked ? BST_CHECKED : BST_UNCHECKED);
				EXPECT_EQ(textOf(p, P7::IDC_EDT_ALWAYS_FORWARDTO), CString(c.alwaysShown));
				EXPECT_EQ(checkOf(p, P7::IDC_CHK_BUSYFORWARD), c.busyChecked ? BST_CHECKED : BST_UNCHECKED);
				EXPECT_EQ(textOf(p, P7::IDC_EDT_BUSY_FORWARDTO), CString(c.busyShown));
				click(w, CSettingDlg::IDC_BTN_CANCEL);
			});
			EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
		}
	}
}

TEST_F(NetworkPage, SetsItsCaptions)
{
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		P7 &p = page(w);
		const struct {
			UINT control;
			const wchar_t *section;
			int key;
		} captions[] = {{1045, L"PAGE_WND", 40041}, {1046, L"PAGE_WND", 40042},    {1047, L"PAGE_WND", 40043},
		                {1151, L"PAGE_WND", 40044}, {1153, L"PAGE_WND", 40045},    {1154, L"PAGE_WND", 40046},
		                {1156, L"PAGE_WND", 40047}, {1161, L"DLG_OPTIONS", 27024}, {1166, L"DLG_OPTIONS", 27025}};
		for (const auto &caption : captions) {
			EXPECT_EQ(textOf(p, caption.control), Text(caption.section, caption.key)) << caption.control;
			EXPECT_FALSE(textOf(p, caption.control).IsEmpty()) << caption.control;
		}
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
}

// The page's eleven columns after OK (the two no-answer ones written back from memory), and what applying the
// options then sends the SDK.
TEST_F(NetworkPage, OkWritesItsElevenColumnsAndApplyingSendsThem)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	// Shown on no page: written back as they are in memory.
	theOptions().NoAnswerForwardTo = "voicemail";
	theOptions().NoAnwerWaitSeconds = 25;
	const Row before = OptionsRow();
	okAfter([&](CSettingDlg &w) {
		P7 &p = page(w);
		type(p, P7::IDC_EDT_AUDIO_MINPORTS, L"40000");
		type(p, P7::IDC_EDT_AUDIO_MAXPORTS, L"40100");
		type(p, P7::IDC_EDT_VIDEO_MINPORTS, L" 50000");
		type(p, P7::IDC_EDT_VIDEO_MAXPORTS, L"50100 ports");
		setCheck(p, P7::IDC_CHK_RTPKEEPALIVE, false);
		setCheck(p, P7::IDC_CHK_MWI, true);
		setCheck(p, P7::IDC_CHK_SESSIONTIMER, true);
		type(p, P7::IDC_EDT_TIMER_TIME, L"1800");
		setCheck(p, P7::IDC_CHK_ALWAYSFORWARD, true);
		type(p, P7::IDC_EDT_ALWAYS_FORWARDTO, L"carol's 'phone'");
	});
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("network_columns.txt"));
	EXPECT_EQ(theOptions().ForwardTo, "carol's 'phone'");
	EXPECT_EQ(appliedCallsOf(kNetworkCalls), ReadGoldenLines("network_calls.txt"));

	// What the page wrote is what the next start reads.
	const OptionsInfo saved = theOptions();
	theOptions() = OptionsInfo();
	theApp().LoadOptions();
	theOptions().resolutionChanged = saved.resolutionChanged;
	EXPECT_TRUE(theOptions() == saved);
}

// Both targets checked are both stored; the next opening shows the always-forward one only, so a further OK
// clears the other. Only the always-forward target reaches the SDK.
TEST_F(NetworkPage, BothTargetsAreStoredButOnlyOneIsShownAndApplied)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	okAfter([&](CSettingDlg &w) {
		P7 &p = page(w);
		setCheck(p, P7::IDC_CHK_ALWAYSFORWARD, true);
		type(p, P7::IDC_EDT_ALWAYS_FORWARDTO, L"carol");
		setCheck(p, P7::IDC_CHK_BUSYFORWARD, true);
		type(p, P7::IDC_EDT_BUSY_FORWARDTO, L"dave");
	});
	Row row = OptionsRow();
	EXPECT_EQ(row.at("ForwardTo"), "carol");
	EXPECT_EQ(row.at("BusyForwardTo"), "dave");
	EXPECT_EQ(appliedCallsOf({"Tavrel_enableCallForward", "Tavrel_disableCallForward"}),
	          std::vector<std::string>{"Tavrel_enableCallForward(0, carol)"});

	okAfter([&](CSettingDlg &w) {
		P7 &p = page(w);
		EXPECT_EQ(checkOf(p, P7::IDC_CHK_BUSYFORWARD), BST_UNCHECKED);
		EXPECT_EQ(textOf(p, P7::IDC_EDT_BUSY_FORWARDTO), CString());
	});
	row = OptionsRow();
	EXPECT_EQ(row.at("ForwardTo"), "carol");
	EXPECT_EQ(row.at("BusyForwardTo"), "");

	// The busy target alone is applied as such; a box left unchecked stores no target, whatever its edit holds.
	okAfter([&](CSettingDlg &w) {
		P7 &p = page(w);
		setCheck(p, P7::IDC_CHK_ALWAYSFORWARD, false);
		setCheck(p, P7::IDC_CHK_BUSYFORWARD, true);
		type(p, P7::IDC_EDT_BUSY_FORWARDTO, L"dave");
	});
	EXPECT_EQ(theOptions().ForwardTo, "");
	EXPECT_EQ(appliedCallsOf({"Tavrel_enableCallForward", "Tavrel_disableCallForward"}),
	          std::vector<std::string>{"Tavrel_enableCallForward(1, dave)"});
	okAfter([&](CSettingDlg &w) { setCheck(page(w), P7::IDC_CHK_BUSYFORWARD, false); });
	EXPECT_EQ(OptionsRow().at("BusyForwardTo"), "");
	EXPECT_EQ(appliedCallsOf({"Tavrel_enableCallForward", "Tavrel_disableCallForward"}),
	          std::vector<std::string>{"Tavrel_disableCallForward()"});
}

// A target that is the user's own address, in any of its spellings, is refused with a warning and the stored
// target stays; a look-alike of another user or host is taken.
TEST_F(NetworkPage, ForwardingToTheUsersOwnAddressIsRefused)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	std::vector<std::string> boxes;
	SetMessageBoxHandlerForTesting([&](const MessageBoxRequest &request) {
		boxes.push_back(Utf8FromCString(request.text));
		return IDOK;
	});
	okAfter([&](CSettingDlg &w) {
		setCheck(page(w), P7::IDC_CHK_ALWAYSFORWARD, true);
		type(page(w), P7::IDC_EDT_ALWAYS_FORWARDTO, L"carol");
	});
	const std::string refused = "Calls cannot be forwarded to your own address.";
	const struct {
		const wchar_t *typed;
		bool own;
	} cases[] = {
	    {L"alice", true},
	    {L"sip:alice@127.0.0.1", true},
	    {L" <SIP:alice@127.0.0.1:5099;transport=udp>", true},
	    {L"alice@127.0.0.1", true},
	    {L"alicia", false},
	    {L"alice@pbx.example", false},
	    {L"Alice", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
		boxes.clear();
		okAfter([&](CSettingDlg &w) {
			setCheck(page(w), P7::IDC_CHK_BUSYFORWARD, false);
			setCheck(page(w), P7::IDC_CHK_ALWAYSFORWARD, true);
			type(page(w), P7::IDC_EDT_ALWAYS_FORWARDTO, c.typed);
		});
		EXPECT_EQ(boxes, c.own ? std::vector<std::string>{refused} : std::vector<std::string>{});
		EXPECT_EQ(OptionsRow().at("ForwardTo"), c.own ? "carol" : Utf8FromCString(c.typed));
		// Back to the first target for the next case.
		okAfter([&](CSettingDlg &w) { type(page(w), P7::IDC_EDT_ALWAYS_FORWARDTO, L"carol"); });
	}
	SetMessageBoxHandlerForTesting({});
}

// The session timer: the number of its edit when the box is checked, else 0; 0 or less sends no call.
TEST_F(NetworkPage, TheSessionTimerStoresItsNumberOnlyWhenChecked)
{
	const struct {
		bool box;
		const wchar_t *typed;
		int stored;
		bool checkedNextTime;
		std::vector<std::string> calls;
	} cases[] = {
	    {true, L"1800", 1800, true, {"Tavrel_enableSessionTimer(1800, 0)"}},
	    {true, L"90s", 90, true, {"Tavrel_enableSessionTimer(90, 0)"}},
	    {false, L"1800", 0, false, {}},
	    {true, L"", 0, false, {}},
	    {true, L"0", 0, false, {}},
	    {true, L"-60", -60, true, {}},
	};
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.box << " " << testing::PrintToString(std::wstring(c.typed)));
		okAfter([&](CSettingDlg &w) {
			P7 &p = page(w);
			setCheck(p, P7::IDC_CHK_SESSIONTIMER, c.box);
			type(p, P7::IDC_EDT_TIMER_TIME, c.typed);
		});
		EXPECT_EQ(theOptions().SessionTimerTime, c.stored);
		EXPECT_EQ(OptionsRow().at("SessionTimerTime"), std::to_string(c.stored));
		EXPECT_EQ(appliedCallsOf({"Tavrel_enableSessionTimer"}), c.calls);
		CSettingDlg again;
		onSettingsRun([&](CSettingDlg &w) {
			P7 &p = page(w);
			EXPECT_EQ(checkOf(p, P7::IDC_CHK_SESSIONTIMER), c.checkedNextTime ? BST_CHECKED : BST_UNCHECKED);
			EXPECT_EQ(textOf(p, P7::IDC_EDT_TIMER_TIME), CString(std::to_wstring(c.stored).c_str()));
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
		EXPECT_EQ(again.DoModal(), CSettingDlg::ClosedCode);
	}
}

// A port outside 1024-65535 (0 leaves the range to the SDK) or a text with no number is not stored: OK keeps the
// stored port, stores the rest and names in one message each port it kept. A range the SDK does not take (out of
// order, one end 0) goes to it as 0 to 0, which leaves the range it has.
TEST_F(NetworkPage, PortsOutOfRangeAreRefusedWithAMessageAndRangesTheSdkDoesNotTakeAreKeptFromIt)
{
	const std::string audio = "Range of ports for audio RTP channel: only 1024 to 65535 can be used; the stored value ";
	const std::string video = "Range of ports for video RTP channel: only 1024 to 65535 can be used; the stored value ";
	const struct {
		const wchar_t *audioMin, *audioMax, *videoMin, *videoMax;
		int stored[4];
		std::string call;
		std::string message;
	} cases[] = {
	    {L"40000",
	     L"40100",
	     L"50000",
	     L"50100",
	     {40000, 40100, 50000, 50100},
	     "Tavrel_setRtpPortRange(40000, 40100, 50000, 50100)",
	     ""},
	    {L"1024",
	     L"1024",
	     L"65535",
	     L"65535",
	     {1024, 1024, 65535, 65535},
	     "Tavrel_setRtpPortRange(1024, 1024, 65535, 65535)",
	     ""},
	    {L"40100",
	     L"40000",
	     L"50000",
	     L"50100",
	     {40100, 40000, 50000, 50100},
	     "Tavrel_setRtpPortRange(0, 0, 50000, 50100)",
	     ""},
	    {L"1000",
	     L"2000",
	     L"60000",
	     L"70000",
	     {30000, 2000, 60000, 30100},
	     "Tavrel_setRtpPortRange(0, 0, 0, 0)",
	     audio + "30000 is kept.\n" + video + "30100 is kept."},
	    {L"ports", L"", L"0", L"0", {30000, 0, 0, 0}, "Tavrel_setRtpPortRange(0, 0, 0, 0)", audio + "30000 is kept."},
	    {L"0",
	     L"40000",
	     L"-50100",
	     L"999999",
	     {0, 40000, 30000, 30100},
	     "Tavrel_setRtpPortRange(0, 0, 30000, 30100)",
	     video + "30000 is kept.\n" + video + "30100 is kept."},
	};
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const auto &c : cases) {
		SCOPED_TRACE(c.call);
		ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET AudioRtpMiniPort=30000, AudioRtpMaxPort=30100, "
		                               "VideoRtpMiniPort=30000, VideoRtpMaxPort=30100"));
		theApp().LoadOptions();
		const CString message = okAfter(
		    [&](CSettingDlg &w) {
			    P7 &p = page(w);
			    type(p, P7::IDC_EDT_AUDIO_MINPORTS, c.audioMin);
			    type(p, P7::IDC_EDT_AUDIO_MAXPORTS, c.audioMax);
			    type(p, P7::IDC_EDT_VIDEO_MINPORTS, c.videoMin);
			    type(p, P7::IDC_EDT_VIDEO_MAXPORTS, c.videoMax);
		    },
		    !c.message.empty());
		EXPECT_EQ(Utf8FromCString(message), c.message);
		const Row row = OptionsRow();
		const char *columns[] = {"AudioRtpMiniPort", "AudioRtpMaxPort", "VideoRtpMiniPort", "VideoRtpMaxPort"};
		for (size_t i = 0; i < std::size(columns); ++i)
			EXPECT_EQ(row.at(columns[i]), std::to_string(c.stored[i])) << columns[i];
		EXPECT_EQ(appliedCallsOf({"Tavrel_setRtpPortRange"}), std::vector<std::string>{c.call});
	}
}

// Signed out the page still loads and stores; with no SDK instance nothing is applied.
TEST_F(NetworkPage, SignedOutItStoresWhatItShows)
{
	theOptions().ForwardTo = "carol";
	theOptions().SessionTimerTime = 600;
	ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET ForwardTo='carol', SessionTimerTime=600"));
	const Row before = OptionsRow();
	okAfter([&](CSettingDlg &w) { type(page(w), P7::IDC_EDT_AUDIO_MINPORTS, L"41000"); });
	Row expected = ReadGolden("ok_at_once.txt");
	expected["AudioRtpMiniPort"] = "41000";
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), expected);
	TavrelRecording::ClearCalls();
	frame().ApplySettings();
	EXPECT_TRUE(TavrelRecording::Calls().empty());
}
