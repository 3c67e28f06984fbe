// The call-lines window as the main window holds it: a child pane of a plain top-level window that stands in
// for the main window (its key handling does what the main window's does while the call tab shows), on the
// program's own skin, with the recording SDK back end and a stand-in for the main window's services.
#pragma once

#include "calls/CallLinesHost.h"
#include "calls/CallPhonesWnd.h"
#include "core/Yealink.h"

#include "support/TempHome.h"
#include "tavrel/TavrelRecording.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

std::string U8(const CString &text);

class FakeMainWindow : public CallLinesHost
{
public:
	TAVREL_HANDLE GetSdkHandle() override { return handle; }
	bool IsRegistered() override { return registered; }
	void SetRegistered(bool value) override;
	void SetStatusText(const CString &text) override;
	void ReloadContactsAndHistory() override { trace.push_back("ReloadContactsAndHistory"); }
	bool OnSignOut() override;
	void SetPresencePopupsOn() override { trace.push_back("SetPresencePopupsOn"); }
	void PlayWaveFile(const char *name) override { sounds.push_back(name); }
	Yealink &GetHandset() override { return handset; }
	void EnableToolbarHangUp(bool enable) override { trace.push_back(enable ? "EnableToolbarHangUp(1)" : "EnableToolbarHangUp(0)"); }
	HWND GetRemoteVideoWnd() override { return nullptr; }
	void BringToFront() override { trace.push_back("BringToFront"); }
	void ShowCallPhonesTab() override { trace.push_back("ShowCallPhonesTab"); }
	void StartLocalVideo() override {}
	bool SendVideo(bool) override { return false; }
	void SetSendVideoButton(bool) override {}
	void AddHistoryEntry(const std::string &, const std::string &, const std::string &, int) override
	{
		trace.push_back("AddHistoryEntry");
	}

	TAVREL_HANDLE handle = nullptr;
	bool registered = false;
	std::vector<std::string> trace;
	std::vector<std::string> sounds;
	CString status;
	// The status labels as the sign-out found them.
	std::string statusLabelAtSignOut;
	CCallPhonesWnd *window = nullptr;
	Yealink handset;
};

// Stands in for the main window: while the call tab shows it hands Enter and the dial keys to the pane.
class FrameWnd : public CWnd
{
public:
	BOOL PreTranslateMessage(MSG *pMsg) override;
	CCallPhonesWnd *callTab = nullptr;
};

class CallPhonesTest : public ::testing::Test
{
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
	FakeMainWindow host;
	FrameWnd frame;
	CCallPhonesWnd wnd;
	std::set<int> keysDown;
};
