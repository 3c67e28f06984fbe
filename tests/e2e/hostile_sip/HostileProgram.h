// What every hostile case shares: the program signed in at the rig as alice, with bob (and any contacts a case
// adds) stored, and the end each case must reach: still running, answering at once, signed in, the contacts as
// they were, and its memory back near where the case began.
#pragma once

#include "calls/MainFrame.h"
#include "rig/KamailioRig.h"
#include "rig/SipUdpSocket.h"
#include "support/ProgramFixture.h"

#include <chrono>
#include <string>
#include <vector>

class CContactsTree;

class HostileProgram {
public:
	// Starts the rig and signs the program in, bob and the URIs given stored (subscribed); fatal failures when it
	// cannot (wrap it in ASSERT_NO_FATAL_FAILURE).
	void Start(const std::vector<std::string> &moreContacts = {});
	void Stop();

	// Where a case begins: the contacts and the resident size it must end with.
	void MarkStart();
	// The end of every case: the program runs and answers (OPTIONS at its port answered 200 within 1 s, a task
	// posted to the window thread run within 1 s), is registered (its one contact at the registrar), holds the
	// contacts it held at MarkStart (or those given), bob still shown, and its resident size is within 20 MB of
	// what it was at MarkStart.
	void ExpectStillWell();
	void ExpectStillWell(const std::vector<std::string> &contacts);

	CMainFrame &Frame() { return *program.mainFrame; }
	CContactsTree &Tree();
	// "uri|FirstName" of every stored contact, by URI.
	static std::vector<std::string> Contacts();
	// Resident size of this process (the program runs in it), in MB.
	static long ResidentMb();
	// A request from the socket's port to alice at the program's port, with the headers that follow Max-Forwards
	// (each ending in CRLF) and the body.
	std::string Request(const std::string &method, const std::string &from, const std::string &callId,
	                    const std::string &extra = "", const std::string &body = "") const;
	std::chrono::milliseconds PostedTaskDelay();

	KamailioRig rig;
	ProgramState program;
	SipUdpSocket socket;
	int port = 0;

private:
	int m_sequence = 0;
	std::vector<std::string> m_contacts;
	long m_residentMb = 0;
};
