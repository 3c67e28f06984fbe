// What the call-lines window asks of the main window: its SDK handle, its registered mark, its status line, the
// reload and sign-out it runs, the presence pop-ups switch, the sounds, the handset, the video area, bringing
// the call tab to the front and the history entry of every ended call.
//
// The main window implements it and hands itself to the call-lines window it creates; tests hand in a stand-in.
// The SDK handle is asked for at every use, as it changes with each sign-in.
#pragma once

#include "tavrel/Tavrel.h"
#include "win/CString.h"

#include <string>

class Yealink;

class CallLinesHost {
public:
	virtual TAVREL_HANDLE GetSdkHandle() const = 0;
	virtual bool IsRegistered() const = 0;
	virtual void SetRegistered(bool registered) = 0;
	virtual void SetStatusText(const CString &text) = 0;
	virtual void ReloadContactsAndHistory() = 0;
	// The sign-out after a registration failure (the failure's texts stay shown); then the login window.
	virtual bool OnSignOutAfterRegistrationFailure() = 0;
	virtual void SetPresencePopupsOn(bool on) = 0;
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
