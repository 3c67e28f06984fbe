// The call-lines window as a child of a window standing in for the main window, on the program's skin, with
// the recording SDK back end, a host that records what the window asks of the main window, and both clocks
// under the test's control.
#pragma once

#include "calls/CallPhonesWnd.h"

#include "support/CallLinesHostStandIn.h"
#include "support/TempHome.h"
#include "tavrel/TavrelRecording.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

std::string U8(const CString &text);

class CallFlowTest : public ::testing::Test {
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
	CallLinesHostStandIn host;
	CWnd frame;
	CCallPhonesWnd wnd{&host};
	std::uint64_t tickMs = 5000000;
	std::int64_t wallSeconds = 1765800000; // 2025-12-15 12:00:00 UTC
};
