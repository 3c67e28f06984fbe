// What the call-lines window asks of the main window: its SDK handle, its registered mark, its status line, the
// reload and sign-out it runs, the presence pop-ups switch, the sounds, the handset and the video area.
//
// The window reaches it afresh for every use (the main window creates the call-lines window before the first
// sign-in, and its handle changes with each sign-in). Null while no main window exists; every caller checks.
#pragma once

#include "tavrel/Tavrel.h"
#include "win/CString.h"

class Yealink;

class CallLinesHost
{
public:
	virtual TAVREL_HANDLE GetSdkHandle() = 0;
	virtual bool IsRegistered() = 0;
	virtual void SetRegistered(bool registered) = 0;
	virtual void SetStatusText(const CString &text) = 0;
	virtual void ReloadContactsAndHistory() = 0;
	virtual bool OnSignOut() = 0;
	virtual void SetPresencePopupsOn() = 0;
	// One sound file of the sound folder by name, played asynchronously.
	virtual void PlayWaveFile(const char *name) = 0;
	virtual Yealink &GetHandset() = 0;
	virtual void EnableToolbarHangUp(bool enable) = 0;
	virtual HWND GetRemoteVideoWnd() = 0;

protected:
	~CallLinesHost() = default;
};

// The main window's host, or the one a test installed; null when there is none.
CallLinesHost *TheCallLinesHost();
// Tests stand in for the main window; null removes the stand-in.
void SetCallLinesHostForTesting(CallLinesHost *host);
