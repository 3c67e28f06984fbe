// The call-lines window as a child of a window standing in for the main window, on the program's skin, with
// the recording SDK back end, a host that records what the window asks of the main window, and both clocks
// under the test's control.
#pragma once

#include "calls/CallLinesHost.h"
#include "calls/CallPhonesWnd.h"
#include "core/Yealink.h"

#include "support/TempHome.h"
#include "tavrel/TavrelRecording.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

std::string U8(const CString &text);

struct HistoryEntry {
	std::string text;
	std::string uri;
	std::string number;
	int type = 0;
	bool operator==(const HistoryEntry &) const = default;
};
std::ostream &operator<<(std::ostream &out, const HistoryEntry &entry);

class HostStandIn : public CallLinesHost
{
public:
	TAVREL_HANDLE GetSdkHandle() override { return handle; }
	bool IsRegistered() override { return registered; }
	void SetRegistered(bool value) override { registered = value; }
	void SetStatusText(const CString &) override {}
	void ReloadContactsAndHistory() override {}
	bool OnSignOut() override { return false; }
	void SetPresencePopupsOn() override {}
	void PlayWaveFile(const char *name) override { sounds.push_back(name); }
	Yealink &GetHandset() override { return handset; }
	void EnableToolbarHangUp(bool enable) override { toolbarHangUp = enable; }
	HWND GetRemoteVideoWnd() override { return nullptr; }
	void BringToFront() override { trace.push_back("BringToFront"); }
	void ShowCallPhonesTab() override { trace.push_back("ShowCallPhonesTab"); }
	void StartLocalVideo() override {}
	bool SendVideo(bool) override { return false; }
	void SetSendVideoButton(bool) override {}
	void AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
		int callType) override;

	TAVREL_HANDLE handle = nullptr;
	bool registered = true;
	bool toolbarHangUp = false;
	std::vector<std::string> trace;
	std::vector<std::string> sounds;
	std::vector<HistoryEntry> history;
	// Runs after each entry is recorded (the real main window's hand-over, in the test of the stored row).
	std::function<void(const HistoryEntry &)> onHistory;
	Yealink handset;
};

class CallFlowTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	// The three labels of the active line (which 1, 2, 3).
	std::string Label(int which) const;
	static std::string Text(int key);
	std::vector<std::string> Calls() const { return TavrelRecording::CallTexts(); }
	void Raise(const TavrelEventFields &fields);
	void Raise(int type, int session);
	void Incoming(int session, const std::string &uri, const std::string &name = "");
	void Click(UINT id);
	void Check(UINT id, bool checked);
	bool HasTimer(UINT_PTR id) const;
	// Timers 13, 14 and 20 to 24 that run.
	std::vector<int> RunningCallTimers() const;
	// Types number into the box and presses dial; the SDK gives session for the call.
	void Dial(const std::string &number, int session);
	void AdvanceSeconds(int seconds);

	TempHome home;
	std::string program;
	HostStandIn host;
	CWnd frame;
	CCallPhonesWnd wnd;
	std::uint64_t tickMs = 5000000;
	std::int64_t wallSeconds = 1765800000; // 2025-12-15 12:00:00 UTC
};
