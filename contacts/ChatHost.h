// What the chat windows and the contacts tree's message handling ask of the main window: the SDK handle and
// registration for sending, and the list of open chat windows (at most one per contact URI, compared without
// regard to case). The main window implements it.
#pragma once

#include "tavrel/Tavrel.h"
#include "win/CString.h"

#include <string>

class CChatWnd;

class ChatHost {
public:
	// Null while signed out: nothing is sent then.
	virtual TAVREL_HANDLE GetSdkHandle() const = 0;
	virtual bool IsRegistered() const = 0;
	// Lists a window before it is created.
	virtual void AddChatWnd(CChatWnd *wnd) = 0;
	// The open window of the URI (ANSI); null when none.
	virtual CChatWnd *FindChatWnd(const std::string &uri) const = 0;
	// Closes and deletes the open window of the URI, if any.
	virtual void RemoveChatWnd(const CString &uri) = 0;
	// A window closing itself for good leaves the list; the window goes on to destroy itself.
	virtual void ForgetChatWnd(CChatWnd *wnd) = 0;

protected:
	~ChatHost() = default;
};
