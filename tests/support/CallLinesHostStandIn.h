// A stand-in for the main window as the call-lines window's host: it answers with the SDK handle and the
// registered mark the test sets, and records, in order, everything the window asks it to do.
#pragma once

#include "calls/CallLinesHost.h"
#include "core/Yealink.h"

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// One history entry the window handed over.
struct HistoryEntry {
	std::string text;
	std::string uri;
	std::string number;
	int type = 0;
	bool operator==(const HistoryEntry &) const = default;
};
std::ostream &operator<<(std::ostream &out, const HistoryEntry &entry);

class CallLinesHostStandIn : public CallLinesHost {
public:
	TAVREL_HANDLE GetSdkHandle() const override { return handle; }
	bool IsRegistered() const override { return registered; }
	void SetRegistered(bool value) override;
	void SetStatusText(const CString &text) override;
	void ReloadContactsAndHistory() override;
	bool OnSignOutAfterRegistrationFailure() override;
	void SetPresencePopupsOn(bool on) override;
	void PlayWaveFile(const char *name) override;
	Yealink &GetHandset() override { return handset; }
	void EnableToolbarHangUp(bool enable) override;
	HWND GetRemoteVideoWnd() override { return nullptr; }
	void BringToFront() override;
	void ShowCallPhonesTab() override;
	void StartLocalVideo() override;
	bool SendVideo(bool on) override;
	void SetSendVideoButton(bool sending) override;
	void AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
	                     int callType) override;

	// The entries of trace whose name (the text before any "(") is one of names, in order.
	std::vector<std::string> TraceOf(std::initializer_list<std::string_view> names) const;

	// What the window is given when it asks.
	TAVREL_HANDLE handle = nullptr;
	bool registered = false;
	Yealink handset;

	// Every request but the sounds, as "Name" or "Name(argument)" (flags as 0 or 1, texts in UTF-8).
	std::vector<std::string> trace;
	// The sound names played, in order.
	std::vector<std::string> sounds;
	std::vector<HistoryEntry> history;
	// The last state each request left.
	CString status;
	bool toolbarHangUp = false;
	bool presencePopupsOn = false;
	// Run when the request comes in (after it is recorded), for tests that look at the window at that moment
	// or hand the request on.
	std::function<void()> onSignOut;
	std::function<void(const HistoryEntry &)> onHistory;
};
