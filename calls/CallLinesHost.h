// What the call-lines window asks of the main window: its SDK handle, its registered mark, its status line, the
// reload and sign-out it runs, the presence pop-ups switch, the sounds, the handset, the video area, bringing
// the call tab to the front and the history entry of every ended call.
//
// The window reaches it afresh for every use (the main window creates the call-lines window before the first
// sign-in, and its handle changes with each sign-in). Null while no main window exists; every caller checks.
#pragma once

#include "tavrel/Tavrel.h"
#include "win/CString.h"

#include <string>

class Yealink;

class CallLinesHost
{
public:
	virtual TAVREL_HANDLE GetSdkHandle() = 0;
	virtual bool IsRegistered() = 0;
	virtual void SetRegistered(bool registered) = 0;
	virtual void SetStatusText(const CString &text) = 0;
	virtual void ReloadContactsAndHistory() = 0;
	// The sign-out after a registration failure (the failure's texts stay shown); then the login window.
	virtual bool OnSignOut() = 0;
	virtual void SetPresencePopupsOn() = 0;
	// One sound file of the sound folder by name, played asynchronously.
	virtual void PlayWaveFile(const char *name) = 0;
	virtual Yealink &GetHandset() = 0;
	virtual void EnableToolbarHangUp(bool enable) = 0;
	virtual HWND GetRemoteVideoWnd() = 0;
	// The main window restored, in front, showing the call tab.
	virtual void BringToFront() = 0;
	virtual void ShowCallPhonesTab() = 0;
	virtual void StartLocalVideo() = 0;
	virtual bool SendVideo(bool on) = 0;
	virtual void SetSendVideoButton(bool sending) = 0;
	// One ended call: text is the start time, four blanks and the duration; all three texts in ANSI.
	virtual void AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
		int callType) = 0;

protected:
	~CallLinesHost() = default;
};

// The main window's host, or the one a test installed; null when there is none.
CallLinesHost *TheCallLinesHost();
// Tests stand in for the main window; null removes the stand-in.
void SetCallLinesHostForTesting(CallLinesHost *host);
