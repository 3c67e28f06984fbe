/*
 * Builds a fresh call-lines window for each test and gives the tests ways to drive it and read it
 * back. SetUp makes the window a child of a popup frame on the skinned program folder, starts the
 * recording SDK and points both clocks at the fields `tickMs` and `wallSeconds`. TearDown undoes
 * those steps in reverse. The helpers turn test actions into what the window would receive: SDK
 * events through `Raise`, mouse clicks on a control's Qt widget through `Click`, and clock steps
 * through `AdvanceSeconds`. They read the results back from labels, timers and the SDK call
 * record.
 */
#include "CallFlowFixture.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"
#include "support/SkinnedProgramFolder.h"

#include "uikit/SkinButton.h"
#include "uikit/UIKit.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/TimerHub.h"

#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <filesystem>

// Turns window texts into UTF-8 so expectations can be written as plain UTF-8 literals.
std::string U8(const CString &text) { return Utf8FromCString(text); }

void CallFlowTest::SetUpTestSuite()
{
	// Start times are formatted in local time: pin the zone so the texts below are the same everywhere.
	setenv("TZ", "UTC", 1);
	// Makes the C library reread TZ so local-time formatting uses UTC from here on.
	tzset();
	// Runs once for the whole suite; `Text()` looks up expected strings in these loaded language
	// strings.
	ASSERT_TRUE(LoadLanguageStrings(CStringFromUtf8(ORVANE_SOURCE_DIR "/resources/language/SP_ENG.ini")));
}

void CallFlowTest::SetUp()
{
	program = home.path("program");
	ASSERT_NO_FATAL_FAILURE(UseSkinnedProgramFolder(program));

	// The lambdas capture `this`, so `AdvanceSeconds` changes what both clocks report; TearDown
	// must clear them before the fixture goes away.
	SetTickClockForTesting([this] { return tickMs; });
	SetWallClockForTesting([this] { return wallSeconds; });
	TavrelRecording::Reset();
	int error = 0;
	host.handle = Tavrel_initialize(&EventFreeingDispatcher(), 0, 0, "", 5, "test", 0, 0, &error);
	ASSERT_NE(host.handle, nullptr);
	// Dialling depends on this flag; tests clear it to check that an unregistered window dials
	// nothing.
	host.registered = true;
	theUser().UserName = "alice";
	theUser().ProxyServer = "127.0.0.1";
	theUser().ProxyPort = 5099;
	theOptions().AutoSendVideo = false;

	ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 500), nullptr, 0));
	ASSERT_TRUE(wnd.Create(nullptr, L"Call Phones Window", 0x46000000 | WS_VISIBLE, CRect(0, 0, 289, 489), &frame,
	                       CCallPhonesWnd::IDW_CALLPHONES));
	// Drops whatever SDK calls window creation made, so `Calls()` lists only what the test itself
	// causes.
	TavrelRecording::ClearCalls();
}

void CallFlowTest::TearDown()
{
	// The child window is destroyed before its parent frame.
	wnd.DestroyWindow();
	frame.DestroyWindow();
	if (host.handle)
		Tavrel_unInitialize(host.handle);
	// Resets the clock hooks to empty functions so no lambda still holds this fixture.
	SetTickClockForTesting({});
	SetWallClockForTesting({});
	LeaveSkinnedProgramFolder();
	theUser().Reset();
}

std::string CallFlowTest::Label(int which) const
{
	// Label ids are consecutive: `which` 1 maps to IDC_STA_LINE1 and 3 to IDC_STA_LINE1 + 2. A
	// missing label yields "<no label>", so a failing comparison shows it instead of crashing.
	CWnd *label = wnd.GetDlgItem(int(CCallPhonesWnd::IDC_STA_LINE1) + which - 1);
	return label ? U8(label->GetWindowTextString()) : "<no label>";
}

std::string CallFlowTest::Text(int key) { return U8(theStrings().Get(L"CALL_WND", key)); }

void CallFlowTest::Raise(const TavrelEventFields &fields)
{
	// The event is freed with the SDK's own call as soon as the window's handler returns.
	SdkEvent *event = SdkEvent::Create(fields);
	wnd.OnSdkEvent(event);
	Tavrel_delCallbackParameters(event);
}

void CallFlowTest::Raise(int type, int session)
{
	TavrelEventFields fields;
	fields.type = type;
	fields.sessionId = session;
	Raise(fields);
}

void CallFlowTest::Incoming(int session, const std::string &uri, const std::string &name)
{
	TavrelEventFields fields;
	fields.type = TAVREL_INVITE_INCOMING;
	fields.sessionId = session;
	fields.remoteUri = uri;
	fields.displayName = name;
	Raise(fields);
}

void CallFlowTest::Click(UINT id)
{
	// The click goes through the control's Qt widget at its centre, the same path a real mouse
	// click takes.
	CWnd *control = wnd.GetDlgItem(int(id));
	ASSERT_NE(control, nullptr) << id;
	QWidget *widget = orvane::win::WidgetOf(control);
	ASSERT_NE(widget, nullptr);
	QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void CallFlowTest::Check(UINT id, bool checked)
{
	auto *box = dynamic_cast<CSkinButton *>(wnd.GetDlgItem(int(id)));
	ASSERT_NE(box, nullptr) << id;
	// Sets the check state directly rather than clicking the box.
	box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

bool CallFlowTest::HasTimer(UINT_PTR id) const { return orvane::win::TimerHub::Instance()->Has(wnd.m_hWnd, id); }

std::vector<int> CallFlowTest::RunningCallTimers() const
{
	std::vector<int> running;
	// Results keep this list's order, so tests can compare them with a literal vector.
	for (UINT_PTR id : {13, 14, 20, 21, 22, 23, 24}) {
		if (HasTimer(id))
			running.push_back(int(id));
	}
	return running;
}

void CallFlowTest::Dial(const std::string &number, int session)
{
	// The result is queued before the click so that the dial button's Tavrel_call returns
	// `session`.
	TavrelRecording::PushResult("Tavrel_call", session);
	wnd.SetComboText(CStringFromUtf8(number));
	Click(CCallPhonesWnd::IDC_BTN_DIAL);
}

void CallFlowTest::AdvanceSeconds(int seconds)
{
	// Both clocks move together; AdvanceSeconds(65) adds 65000 ms and 65 s, which history shows as
	// 00:01:05.
	tickMs += std::uint64_t(seconds) * 1000;
	wallSeconds += seconds;
}
