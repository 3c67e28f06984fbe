// What the contacts window and tree ask of the main window: the SDK handle, dialling, the chat windows and the
// contact editor. The main window implements it and hands itself to the contacts window it creates; tests hand
// in a stand-in. The SDK handle is asked for at every use, as it changes with each sign-in.
#pragma once

#include "tavrel/Tavrel.h"
#include "win/CString.h"

#include <string>

struct ContactItemData;
class ChatHost;
class CContactsTree;

class ContactsHost {
public:
	// Modes of the contact editor.
	enum EditorMode : int { EDITOR_VIEW = 0, EDITOR_EDIT = 1, EDITOR_ADD = 2 };

	// Null while signed out: no SDK call is made then.
	virtual TAVREL_HANDLE GetSdkHandle() const = 0;
	// Hands a non-empty number to the call-lines window; false when no call was placed.
	virtual bool DialNumber(const CString &number) = 0;
	// Closes and deletes the open chat window of the URI, if any; the record it pointed at may go after this.
	virtual void RemoveChatWnd(const CString &uri) = 0;
	// The chat window of the contact, made and bound to the record when there is none, shown.
	virtual void OpenChatWnd(ContactItemData *contact) = 0;
	// Runs the contact editor modally on the tree; sipNumber is the URI (view, edit) or the number to add (ANSI).
	virtual void RunContactEditor(int mode, const std::string &sipNumber, CContactsTree *tree) = 0;
	// Whether a contact coming online or going offline is announced by a pop-up (off until some seconds after
	// the first registration, so the burst of statuses after a sign-in stays quiet).
	virtual bool IsPresencePopupsOn() const { return false; }
	// The chat windows' list, for incoming messages; without one a message opens no window.
	virtual ChatHost *GetChatHost() { return nullptr; }
	// An import ended (whole, cancelled or refused) and the list is as it will stay. The last call of the import:
	// the host may destroy the tree's window from here.
	virtual void ImportEnded() {}

protected:
	~ContactsHost() = default;
};
