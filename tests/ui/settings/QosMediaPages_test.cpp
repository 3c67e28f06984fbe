// The quality-of-service and the audio processing and video quality pages: what they show of the options while
// signed in (and that they stay empty signed out), the columns their OK writes, and what applying the options
// then sends the SDK, values it does not take kept from it.
#include "SignedInFixture.h"

#include "core/TextConversions.h"
#include "settings/SettingPage5.h"
#include "settings/SettingPage6.h"
#include "win/layers_only/QtBridge.h"

#include <QTest>
#include <QWidget>

using namespace settings_test;

namespace {

using P5 = CSettingPage5;
using P6 = CSettingPage6;

const std::set<std::string> kQosCalls = {"Tavrel_setAudioQos", "Tavrel_setVideoQos"};
const std::set<std::string> kMediaCalls = {"Tavrel_setVideoBitrate",  "Tavrel_enableAEC", "Tavrel_enableAGC",
                                           "Tavrel_enableVAD",        "Tavrel_enableCNG", "Tavrel_setVideoResolution",
                                           "Tavrel_displayLocalVideo"};

enum class Radio { None, Dscp, ServiceType, NotOne };

const std::vector<std::wstring> kServiceTypes = {L"Best effort", L"Controlled Load", L"Guaranteed"};
const std::vector<std::wstring> kResolutions = {L"QCIF", L"CIF", L"VGA", L"SVGA", L"XVGA", L"720P"};
const std::vector<std::wstring> kBitrates = {L"128", L"256", L"512", L"640", L"1024", L"1500", L"2000"};

struct ProcessingBox {
	UINT box;
	bool OptionsInfo::*flag;
};
const ProcessingBox kBoxes[] = {
    {P6::IDC_CHK_AEC, &OptionsInfo::AEC}, {P6::IDC_CHK_ANS, &OptionsInfo::ANS}, {P6::IDC_CHK_AGC, &OptionsInfo::AGC},
    {P6::IDC_CHK_VAD, &OptionsInfo::VAD}, {P6::IDC_CHK_CNG, &OptionsInfo::CNG},
};

} // namespace

class QosPage : public SignedInSettingsTest {
protected:
	// Which radio of the medium's group is checked; NotOne when none is, or more than one.
	static Radio checkedRadio(CWnd &page, const P5::MediumControls &medium)
	{
		const bool none = checkOf(page, medium.noneRadio) == BST_CHECKED;
		const bool dscp = checkOf(page, medium.dscpRadio) == BST_CHECKED;
		const bool type = checkOf(page, medium.serviceTypeRadio) == BST_CHECKED;
		if (int(none) + int(dscp) + int(type) != 1)
			return Radio::NotOne;
		return none ? Radio::None : dscp ? Radio::Dscp : Radio::ServiceType;
	}
	// Clicks the radio, as the user does: the others of its group go off.
	static void choose(CWnd &page, UINT radio) { click(page, radio); }
};

// Each medium shows the service type when it is 1 or 2, else the DSCP when it is not 0, else no marking.
TEST_F(QosPage, ShowsTheStoredMarkingOfEachMedium)
{
	const struct {
		int dscp;
		int serviceType;
		Radio shown;
		const wchar_t *edit;
		int selected;
	} cases[] = {
	    {0, 0, Radio::None, L"", 0},        {46, 0, Radio::Dscp, L"46", 0}, {46, 2, Radio::ServiceType, L"", 2},
	    {0, 1, Radio::ServiceType, L"", 1}, {99, 3, Radio::Dscp, L"99", 0}, {0, -1, Radio::None, L"", 0},
	    {-4, 0, Radio::Dscp, L"-4", 0},
	};
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "DSCP " << c.dscp << ", service type " << c.serviceType);
		// The video group shows the same case from its own fields, the audio fields holding something else.
		for (const P5::MediumControls *medium : {&P5::Audio, &P5::Video}) {
			const P5::MediumControls *other = medium == &P5::Audio ? &P5::Video : &P5::Audio;
			OptionsInfo &options = theOptions();
			options.*medium->dscp = c.dscp;
			options.*medium->serviceType = c.serviceType;
			options.*other->dscp = 0;
			options.*other->serviceType = 2;
			CSettingDlg settings;
			onSettingsRun([&](CSettingDlg &w) {
				P5 &page = showPage<P5>(w, kQosKey);
				EXPECT_EQ(checkedRadio(page, *medium), c.shown);
				EXPECT_EQ(textOf(page, medium->dscpEdit), CString(c.edit));
				EXPECT_EQ(listItems(page, medium->serviceTypeList), kServiceTypes);
				EXPECT_EQ(selectionOf(page, medium->serviceTypeList), c.selected);
				EXPECT_EQ(checkedRadio(page, *other), Radio::ServiceType);
				EXPECT_EQ(selectionOf(page, other->serviceTypeList), 2);
				click(w, CSettingDlg::IDC_BTN_CANCEL);
			});
			EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
		}
	}
}

TEST_F(QosPage, SetsItsCaptions)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		P5 &page = showPage<P5>(w, kQosKey);
		const struct {
			UINT control;
			int key;
		} captions[] = {{1045, 40024}, {1046, 40025}, {1154, 40025}, {1047, 40026},
		                {1156, 40026}, {1151, 40027}, {1161, 40027}, {1153, 40028}};
		for (const auto &caption : captions) {
			EXPECT_EQ(textOf(page, caption.control), Text(L"PAGE_WND", caption.key)) << caption.control;
			EXPECT_FALSE(textOf(page, caption.control).IsEmpty()) << caption.control;
		}
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
}

// What one choice in a group stores, and how the page opens next time; the other group keeps its fields.
TEST_F(QosPage, OkStoresTheChoiceOfEachGroupOnly)
{
	enum class Choice { None, Dscp, ServiceType };
	const struct {
		const char *name;
		Choice choice;
		const wchar_t *typed; // into the DSCP edit
		int listIndex;
		int dscp, serviceType;
		Radio next;
		bool refused = false; // the group keeps its stored marking, and OK says so
	} cases[] = {
	    {"a DSCP", Choice::Dscp, L"46", 0, 46, 0, Radio::Dscp},
	    {"a DSCP after blanks, then letters", Choice::Dscp, L"  26ef", 0, 26, 0, Radio::Dscp},
	    {"a DSCP above 63", Choice::Dscp, L"64", 0, 10, 1, Radio::ServiceType, true},
	    {"DSCP 0", Choice::Dscp, L"0", 0, 0, 0, Radio::None},
	    {"an empty DSCP", Choice::Dscp, L"", 0, 0, 0, Radio::None},
	    {"letters for a DSCP", Choice::Dscp, L"ef", 0, 10, 1, Radio::ServiceType, true},
	    {"Guaranteed", Choice::ServiceType, L"12", 2, 0, 2, Radio::ServiceType},
	    {"Controlled Load", Choice::ServiceType, L"", 1, 0, 1, Radio::ServiceType},
	    {"Best effort", Choice::ServiceType, L"12", 0, 0, 0, Radio::None},
	    {"no marking", Choice::None, L"12", 2, 0, 0, Radio::None},
	};
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const auto &c : cases) {
		for (const P5::MediumControls *medium : {&P5::Audio, &P5::Video}) {
			SCOPED_TRACE(testing::Message() << c.name << (medium == &P5::Audio ? " for audio" : " for video"));
			const P5::MediumControls *other = medium == &P5::Audio ? &P5::Video : &P5::Audio;
			// Both groups start marked, so each choice has something to change; the other one keeps DSCP 10.
			ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET AudioDSCP=10, AudioServiceType=1, VideoDSCP=10, "
			                               "VideoServiceType=1"));
			theApp().LoadOptions();
			theOptions().*other->serviceType = 0;
			okAfter(
			    [&](CSettingDlg &w) {
				    P5 &page = showPage<P5>(w, kQosKey);
				    ASSERT_EQ(checkedRadio(page, *medium), Radio::ServiceType);
				    ASSERT_EQ(checkedRadio(page, *other), Radio::Dscp);
				    const UINT radio = c.choice == Choice::None   ? medium->noneRadio
				                       : c.choice == Choice::Dscp ? medium->dscpRadio
				                                                  : medium->serviceTypeRadio;
				    choose(page, radio);
				    EXPECT_EQ(checkedRadio(page, *medium), c.choice == Choice::None   ? Radio::None
				                                           : c.choice == Choice::Dscp ? Radio::Dscp
				                                                                      : Radio::ServiceType);
				    EXPECT_EQ(checkedRadio(page, *other), Radio::Dscp) << "a click in one group changed the other";
				    type(page, medium->dscpEdit, c.typed);
				    selectIn(page, medium->serviceTypeList, c.listIndex);
			    },
			    c.refused);
			const OptionsInfo &options = theOptions();
			EXPECT_EQ(options.*medium->dscp, c.dscp);
			EXPECT_EQ(options.*medium->serviceType, c.serviceType);
			EXPECT_EQ(options.*other->dscp, 10);
			EXPECT_EQ(options.*other->serviceType, 0);
			const Row row = OptionsRow();
			const bool audio = medium == &P5::Audio;
			EXPECT_EQ(row.at(audio ? "AudioDSCP" : "VideoDSCP"), std::to_string(c.dscp));
			EXPECT_EQ(row.at(audio ? "AudioServiceType" : "VideoServiceType"), std::to_string(c.serviceType));
			EXPECT_EQ(row.at(audio ? "VideoDSCP" : "AudioDSCP"), "10");
			EXPECT_EQ(row.at(audio ? "VideoServiceType" : "AudioServiceType"), "0");

			CSettingDlg again;
			onSettingsRun([&](CSettingDlg &w) {
				EXPECT_EQ(checkedRadio(showPage<P5>(w, kQosKey), *medium), c.next);
				click(w, CSettingDlg::IDC_BTN_CANCEL);
			});
			EXPECT_EQ(again.DoModal(), CSettingDlg::ClosedCode);
		}
	}
}

// The page's four columns after OK, and the marks applying the options then gives the SDK.
TEST_F(QosPage, OkWritesItsFourColumnsAndTheDscpValuesReachTheSdk)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	const Row before = OptionsRow();
	okAfter([&](CSettingDlg &w) {
		P5 &page = showPage<P5>(w, kQosKey);
		choose(page, P5::IDC_RAD_AUDIOQOSDSCP);
		type(page, P5::IDC_EDT_AUDIODSCP, L"46");
		choose(page, P5::IDC_RAD_VIDEOQOSDSCP);
		type(page, P5::IDC_EDT_VIDEODSCP, L"34");
	});
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("qos_dscp_columns.txt"));
	EXPECT_EQ(appliedCallsOf(kQosCalls), ReadGoldenLines("qos_dscp_calls.txt"));

	// Service types are stored and shown only: the SDK is told no marking.
	okAfter([&](CSettingDlg &w) {
		P5 &page = showPage<P5>(w, kQosKey);
		choose(page, P5::IDC_RAD_AUDIOQOSSERVICETYPE);
		selectIn(page, P5::IDC_CMB_AUDIOSERVICETYPE, P5::GUARANTEED);
		choose(page, P5::IDC_RAD_VIDEOQOSSERVICETYPE);
		selectIn(page, P5::IDC_CMB_VIDEOSERVICETYPE, P5::CONTROLLED_LOAD);
	});
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("qos_service_type_columns.txt"));
	EXPECT_EQ(appliedCallsOf(kQosCalls), ReadGoldenLines("qos_no_marking_calls.txt"));
}

// A DSCP outside six bits (or a text with no number) is not stored: OK keeps the stored mark of that group,
// stores the other, and says in one message which field it kept and what it takes.
TEST_F(QosPage, ADscpOutsideSixBitsIsRefusedWithAMessageAndTheStoredMarkKept)
{
	const std::string audioLine = "Audio QoS DSCP: only 0 to 63 can be used; the stored value 46 is kept.";
	const std::string videoLine = "Video QoS DSCP: only 0 to 63 can be used; the stored value 34 is kept.";
	const struct {
		const wchar_t *audio;
		const wchar_t *video;
		int audioStored, videoStored;
		std::string message;
	} cases[] = {
	    {L"64", L"63", 46, 63, audioLine},
	    {L"63", L"100", 63, 34, videoLine},
	    {L"-1", L"dscp", 46, 34, audioLine + "\n" + videoLine},
	    {L"1", L"99999999999", 1, 34, videoLine},
	};
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::wstring(c.audio) + L" " + c.video));
		ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET AudioDSCP=46, AudioServiceType=0, VideoDSCP=34, "
		                               "VideoServiceType=0"));
		theApp().LoadOptions();
		const CString message = okAfter(
		    [&](CSettingDlg &w) {
			    P5 &page = showPage<P5>(w, kQosKey);
			    type(page, P5::IDC_EDT_AUDIODSCP, c.audio);
			    type(page, P5::IDC_EDT_VIDEODSCP, c.video);
		    },
		    true);
		EXPECT_EQ(Utf8FromCString(message), c.message);
		EXPECT_EQ(OptionsRow().at("AudioDSCP"), std::to_string(c.audioStored));
		EXPECT_EQ(OptionsRow().at("VideoDSCP"), std::to_string(c.videoStored));
		EXPECT_EQ(appliedCallsOf(kQosCalls),
		          (std::vector<std::string>{"Tavrel_setVideoQos(1, " + std::to_string(c.videoStored) + ")",
		                                    "Tavrel_setAudioQos(1, " + std::to_string(c.audioStored) + ", 0)"}));
	}
}

// The DSCP boxes take digits only: letters and signs typed into them go nowhere.
TEST_F(QosPage, TheDscpBoxesTakeDigitsOnly)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		P5 &page = showPage<P5>(w, kQosKey);
		for (UINT edit : {P5::IDC_EDT_AUDIODSCP, P5::IDC_EDT_VIDEODSCP}) {
			type(page, edit, L"");
			QWidget *box = orvane::win::WidgetOf(page.GetDlgItem(int(edit)));
			ASSERT_NE(box, nullptr);
			QTest::keyClicks(box, "4x-6 e");
			EXPECT_EQ(textOf(page, edit), CString(L"46"));
		}
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
}

// Opened signed out, the page is empty and its OK stores nothing; the main window applies nothing either.
TEST_F(QosPage, SignedOutItStaysEmptyAndStoresNothing)
{
	theOptions().AudioDSCP = 46;
	theOptions().VideoServiceType = 2;
	ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET AudioDSCP=46, VideoServiceType=2"));
	const OptionsInfo options = theOptions();
	const Row before = OptionsRow();
	okAfter([&](CSettingDlg &w) {
		P5 &page = showPage<P5>(w, kQosKey);
		for (const P5::MediumControls *medium : {&P5::Audio, &P5::Video}) {
			EXPECT_EQ(checkOf(page, medium->noneRadio), BST_UNCHECKED);
			EXPECT_EQ(checkOf(page, medium->dscpRadio), BST_UNCHECKED);
			EXPECT_EQ(checkOf(page, medium->serviceTypeRadio), BST_UNCHECKED);
			EXPECT_EQ(textOf(page, medium->dscpEdit), CString());
			EXPECT_TRUE(listItems(page, medium->serviceTypeList).empty());
		}
		// The captions are there all the same.
		EXPECT_EQ(textOf(page, 1045), Text(L"PAGE_WND", 40024));
	});
	// The general page writes its columns back as it does on any OK; this page adds nothing to them.
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_at_once.txt"));
	EXPECT_EQ(theOptions().AudioDSCP, options.AudioDSCP);
	EXPECT_EQ(theOptions().VideoServiceType, options.VideoServiceType);
	TavrelRecording::ClearCalls();
	frame().ApplySettings();
	EXPECT_TRUE(TavrelRecording::Calls().empty()) << "no SDK instance to apply to";
}

class MediaPage : public SignedInSettingsTest {};

TEST_F(MediaPage, ShowsTheSwitchesTheResolutionAndTheBitRateWithItsCaptions)
{
	const struct {
		bool on;
		int resolution, level;
		int shownResolution, shownLevel;
	} cases[] = {
	    {true, 5, 6, 5, 6}, {false, 0, 0, 0, 0}, {true, 2, 3, 2, 3}, {false, 6, 200, -1, -1}, {true, -1, 7, -1, -1}};
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.on << " " << c.resolution << " " << c.level);
		OptionsInfo &options = theOptions();
		for (const ProcessingBox &box : kBoxes)
			options.*box.flag = c.on;
		options.VideoResolution = c.resolution;
		options.VideoImageQualityLevel = c.level;
		CSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			P6 &page = showPage<P6>(w, kMediaKey);
			EXPECT_TRUE(page.IsFilled());
			for (const ProcessingBox &box : kBoxes)
				EXPECT_EQ(checkOf(page, box.box), c.on ? BST_CHECKED : BST_UNCHECKED) << box.box;
			EXPECT_EQ(listItems(page, P6::IDC_CMB_RESOLUTION), kResolutions);
			EXPECT_EQ(listItems(page, P6::IDC_CMB_BITRATE), kBitrates);
			EXPECT_EQ(selectionOf(page, P6::IDC_CMB_RESOLUTION), c.shownResolution);
			EXPECT_EQ(selectionOf(page, P6::IDC_CMB_BITRATE), c.shownLevel);
			const struct {
				UINT control;
				int key;
			} captions[] = {{1045, 40029}, {1046, 40031}, {1047, 40032}, {1151, 40033}, {1153, 40034}, {1154, 40035},
			                {1156, 40036}, {1161, 40037}, {1166, 40038}, {1170, 40039}, {1174, 40040}};
			for (const auto &caption : captions) {
				EXPECT_EQ(textOf(page, caption.control), Text(L"PAGE_WND", caption.key)) << caption.control;
				EXPECT_FALSE(textOf(page, caption.control).IsEmpty()) << caption.control;
			}
			// The unit after the bit rate keeps the layout's text.
			EXPECT_EQ(textOf(page, 1171), CString(L"Kbps"));
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
		EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	}
}

// The page's seven columns after OK, the resolution-changed mark, and what applying the options then sends the
// SDK: the rates of the SDK's table (1024 and 1200 for the items "640" and "1024"), no noise suppression call.
TEST_F(MediaPage, OkWritesItsSevenColumnsAndApplyingSendsThem)
{
	ASSERT_NO_FATAL_FAILURE(signIn());
	// The mark as the first apply of the sign-in left it.
	ASSERT_FALSE(theOptions().resolutionChanged);
	const Row before = OptionsRow();
	okAfter([&](CSettingDlg &w) {
		P6 &page = showPage<P6>(w, kMediaKey);
		setCheck(page, P6::IDC_CHK_AEC, false);
		setCheck(page, P6::IDC_CHK_ANS, true);
		setCheck(page, P6::IDC_CHK_AGC, false);
		setCheck(page, P6::IDC_CHK_VAD, true);
		setCheck(page, P6::IDC_CHK_CNG, true);
		selectIn(page, P6::IDC_CMB_RESOLUTION, 5);
		selectIn(page, P6::IDC_CMB_BITRATE, 4);
	});
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("media_columns.txt"));
	EXPECT_TRUE(theOptions().resolutionChanged);
	EXPECT_EQ(appliedCallsOf(kMediaCalls), ReadGoldenLines("media_calls.txt"));
	EXPECT_FALSE(theOptions().resolutionChanged) << "applying clears the mark";

	// The same resolution again clears the mark; the other bit rates go to the SDK by the table.
	const struct {
		int level;
		std::string call;
	} rates[] = {{0, "Tavrel_setVideoBitrate(128)"},  {1, "Tavrel_setVideoBitrate(256)"},
	             {2, "Tavrel_setVideoBitrate(512)"},  {3, "Tavrel_setVideoBitrate(1024)"},
	             {5, "Tavrel_setVideoBitrate(1500)"}, {6, "Tavrel_setVideoBitrate(2000)"}};
	for (const auto &rate : rates) {
		SCOPED_TRACE(rate.level);
		theOptions().resolutionChanged = true;
		okAfter([&](CSettingDlg &w) { selectIn(showPage<P6>(w, kMediaKey), P6::IDC_CMB_BITRATE, rate.level); });
		EXPECT_FALSE(theOptions().resolutionChanged);
		EXPECT_EQ(OptionsRow().at("VideoImageQualityLevel"), std::to_string(rate.level));
		const std::vector<std::string> calls = appliedCallsOf({"Tavrel_setVideoBitrate"});
		EXPECT_EQ(calls, std::vector<std::string>{rate.call});
	}
}

TEST_F(MediaPage, SignedOutItStaysEmptyAndStoresNothing)
{
	const OptionsInfo options = theOptions();
	const Row before = OptionsRow();
	okAfter([&](CSettingDlg &w) {
		P6 &page = showPage<P6>(w, kMediaKey);
		EXPECT_FALSE(page.IsFilled());
		for (const ProcessingBox &box : kBoxes)
			EXPECT_EQ(checkOf(page, box.box), BST_UNCHECKED) << box.box;
		EXPECT_TRUE(listItems(page, P6::IDC_CMB_RESOLUTION).empty());
		EXPECT_TRUE(listItems(page, P6::IDC_CMB_BITRATE).empty());
		// A box checked on the empty page is not stored either.
		setCheck(page, P6::IDC_CHK_VAD, true);
	});
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_at_once.txt"));
	EXPECT_EQ(theOptions().VAD, options.VAD);
	EXPECT_EQ(theOptions().VideoResolution, options.VideoResolution);
	EXPECT_EQ(theOptions().resolutionChanged, options.resolutionChanged);
}
