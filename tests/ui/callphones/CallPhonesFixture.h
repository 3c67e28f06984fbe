// The call-lines window as the main window holds it: a child pane of a plain top-level window that stands in
// for the main window (its key handling does what the main window's does while the call tab shows), on the
// program's own skin, with the recording SDK back end and a stand-in for the main window's services.
#pragma once

#include "calls/CallPhonesWnd.h"

#include "support/CallLinesHostStandIn.h"
#include "support/TempHome.h"
#include "tavrel/TavrelRecording.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

std::string U8(const CString &text);

// Stands in for the main window: while the call tab shows it hands Enter and the dial keys to the pane.
class FrameWnd : public CWnd {
public:
	BOOL PreTranslateMessage(MSG *pMsg) override;
	CCallPhonesWnd *callTab = nullptr;
};

class CallPhonesTest : public ::testing::Test {
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	// The three labels of the active line (which 1, 2, 3).
	std::string Label(int which) const;
	std::vector<std::string> Calls() const { return TavrelRecording::CallTexts(); }
	void Raise(const TavrelEventFields &fields);
	void Raise(int type)
	{
		TavrelEventFields fields;
		fields.type = type;
		Raise(fields);
	}
	void Click(UINT id);
	bool IsShown(UINT id) const;
	std::vector<std::string> ListItems() const;
	// Puts line on a call with session id (in call, optionally connected).
	void PutInCall(int line, int session);
	// A key typed on the keyboard into the widget of window (Qt delivers it as the platform would).
	void Type(CWnd *window, int qtKey, bool shift = false);

	TempHome home;
	std::string program;
	CallLinesHostStandIn host;
	FrameWnd frame;
	CCallPhonesWnd wnd{&host};
	std::set<int> keysDown;
	// The status label as the sign-out after a failed registration found it.
	std::string statusLabelAtSignOut;
};
