// Presence on the contacts tree: events handed to the tree as the main window routes them, the request window
// answered by the test, and the pop-ups the tree makes.
#pragma once

#include "ContactsFixture.h"

#include "contacts/OnlineRequestWnd.h"
#include "contacts/TaskbarNotifier.h"

#include <functional>

class PresenceTest : public ContactsTest {
protected:
	void TearDown() override;

	// A watcher's request as the SDK reports it (address without "sip:").
	void Request(const std::string &address, int subscribeId, const std::string &displayName = "",
	             const std::string &subject = "");
	void Status(const std::string &address, const std::string &status);
	void Offline(const std::string &address);
	void Raise(const TavrelEventFields &fields);
	// A Contacts row with its presence columns.
	void StoreWatcher(const std::string &uri, const std::string &nick, int subscribed, int accepted, int subscribeId);
	// The presence calls made to the SDK, in order, as "function(args)" without the handle.
	std::vector<std::string> PresenceCalls();
	std::vector<std::string> PopupTexts();
	// Every pop-up goes at once (the tests that watch a slide run their own).
	void ClosePopups();

	static CString TextOf(CWnd &window, UINT id);
	static void Click(CWnd &window, UINT id);
};
