/*
 * Builds the shared fixture for the call window tests: a skinned program folder, an SDK handle
 * from the recording back end, a frame that hosts CCallPhonesWnd, and a fake keyboard state.
 * SetUpTestSuite loads the English strings once, and SetUp creates the handle before the window so
 * the window starts signed in. The helpers read labels and combo items, raise SDK events
 * synchronously, and click or type through the Qt widgets behind the controls. TearDown destroys
 * the windows before releasing the handle and clearing the key state hook.
 */
#include "CallPhonesFixture.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"
#include "support/SkinnedProgramFolder.h"

#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/UIKit.h"
#include "win/Files.h"
#include "win/Keyboard.h"
#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>

std::string U8(const CString &text) { return Utf8FromCString(text); }

BOOL FrameWnd::PreTranslateMessage(MSG *pMsg)
{
	// In the frame, Return dials from the number box before any other key handling. Other keys go
	// to the call tab's dial-key translation.
	if (callTab && pMsg->message == WM_KEYDOWN && pMsg->wParam == WPARAM(VK_RETURN)) {
		callTab->DialFromComboBox();
		return TRUE;
	}
	if (callTab && callTab->TranslateDialKey(pMsg))
		return TRUE;
	return CWnd::PreTranslateMessage(pMsg);
}

void CallPhonesTest::SetUpTestSuite()
{
	ASSERT_TRUE(LoadLanguageStrings(CStringFromUtf8(ORVANE_SOURCE_DIR "/resources/language/SP_ENG.ini")));
	// String 30002 reading "Ready" confirms the language file was loaded.
	ASSERT_EQ(U8(theStrings().Get(L"CALL_WND", 30002)), "Ready");
}

void CallPhonesTest::SetUp()
{
	program = home.path("program");
	ASSERT_NO_FATAL_FAILURE(UseSkinnedProgramFolder(program));

	// The recording is reset before initializing, so results and calls left by an earlier test are
	// gone.
	TavrelRecording::Reset();
	int error = 0;
	host.handle = Tavrel_initialize(&EventFreeingDispatcher(), 0, 0, "", 5, "test", 0, 0, &error);
	ASSERT_NE(host.handle, nullptr);
	// The status label is captured at the moment of sign-out, before later changes overwrite it.
	host.onSignOut = [this] { statusLabelAtSignOut = Label(CCallPhonesWnd::LABEL_STATUS); };
	SetKeyStateForTesting([this](int vk) { return keysDown.count(vk) != 0; });
	theUser().UserName = "alice";
	theOptions().VoicemailNum.clear();

	ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 500), nullptr, 0));
	ASSERT_TRUE(wnd.Create(nullptr, L"Call Phones Window", 0x46000000 | WS_VISIBLE, CRect(0, 0, 289, 489), &frame,
	                       CCallPhonesWnd::IDW_CALLPHONES));
	// Calls made while the window was created are cleared so tests see only their own.
	TavrelRecording::ClearCalls();
}

void CallPhonesTest::TearDown()
{
	// The window and frame are destroyed before the SDK handle is released. A handle that a test
	// left null is not uninitialized.
	wnd.DestroyWindow();
	frame.DestroyWindow();
	if (host.handle)
		Tavrel_unInitialize(host.handle);
	SetKeyStateForTesting({});
	LeaveSkinnedProgramFolder();
}

std::string CallPhonesTest::Label(int which) const
{
	// Label numbers count from 1: Label(1) is IDC_STA_LINE1 and Label(2) is the next id.
	CWnd *label = wnd.GetDlgItem(int(CCallPhonesWnd::IDC_STA_LINE1) + which - 1);
	return label ? U8(label->GetWindowTextString()) : "<no label>";
}

void CallPhonesTest::Raise(const TavrelEventFields &fields)
{
	// The event is handed to the window synchronously and freed straight afterwards, so the window
	// must not keep it past OnSdkEvent.
	SdkEvent *event = SdkEvent::Create(fields);
	wnd.OnSdkEvent(event);
	Tavrel_delCallbackParameters(event);
}

void CallPhonesTest::Click(UINT id)
{
	CWnd *control = wnd.GetDlgItem(int(id));
	ASSERT_NE(control, nullptr) << id;
	QWidget *widget = orvane::win::WidgetOf(control);
	ASSERT_NE(widget, nullptr);
	// The click lands at the centre of the control's Qt widget, so the control's own click
	// handling runs.
	QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

bool CallPhonesTest::IsShown(UINT id) const
{
	CWnd *control = wnd.GetDlgItem(int(id));
	// Only the control's own WS_VISIBLE style is read, not whether its parents show.
	return control && (control->GetStyle() & WS_VISIBLE);
}

std::vector<std::string> CallPhonesTest::ListItems() const
{
	std::vector<std::string> items;
	auto *box = dynamic_cast<CSkinComboBox *>(wnd.GetDlgItem(CCallPhonesWnd::IDC_CMB_PHONENUMBER));
	if (!box)
		return {"<no box>"};
	for (int i = 0; i < box->GetCount(); ++i) {
		CString item;
		box->GetLBText(i, item);
		items.push_back(U8(item));
	}
	return items;
}

void CallPhonesTest::PutInCall(int line, int session)
{
	wnd.GetSession(line).SetActive(true);
	wnd.GetSession(line).SetSessionId(session);
}

void CallPhonesTest::Type(CWnd *window, int qtKey, bool shift)
{
	ASSERT_NE(window, nullptr);
	QWidget *widget = orvane::win::WidgetOf(window);
	ASSERT_NE(widget, nullptr);
	// Shift is marked as down during the key click so code that asks for key state sees it. It is
	// removed afterwards even when it was never added.
	if (shift)
		keysDown.insert(VK_SHIFT);
	QTest::keyClick(widget, Qt::Key(qtKey), shift ? Qt::ShiftModifier : Qt::NoModifier);
	keysDown.erase(VK_SHIFT);
}
