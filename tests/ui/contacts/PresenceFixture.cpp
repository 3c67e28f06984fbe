/*
 * Helpers for the presence tests build SDK event fields and wrap them in an SdkEvent, which the
 * tree handles at once and which is then freed. They also read back the recorded presence calls,
 * and list, close, read and click the windows the tree opens. TearDown closes any pop-up left open
 * before the base fixture tears down.
 */
#include "PresenceFixture.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"

void PresenceTest::TearDown()
{
	ClosePopups();
	ContactsTest::TearDown();
}

void PresenceTest::Raise(const TavrelEventFields &fields)
{
	// The event is freed right after OnSdkEvent returns, so the tree's handling of it must end
	// within that call.
	SdkEvent *event = SdkEvent::Create(fields);
	Tree().OnSdkEvent(event);
	Tavrel_delCallbackParameters(event);
}

void PresenceTest::Request(const std::string &address, int subscribeId, const std::string &displayName,
                           const std::string &subject)
{
	TavrelEventFields fields;
	fields.type = TAVREL_PRESENCE_SUBSCRIBE;
	fields.remoteUri = address;
	fields.subscribeId = subscribeId;
	fields.displayName = displayName;
	fields.subscribeText = subject;
	Raise(fields);
}

void PresenceTest::Status(const std::string &address, const std::string &status)
{
	TavrelEventFields fields;
	fields.type = TAVREL_PRESENCE_ONLINE;
	fields.remoteUri = address;
	fields.statusText = status;
	Raise(fields);
}

void PresenceTest::Offline(const std::string &address)
{
	TavrelEventFields fields;
	fields.type = TAVREL_PRESENCE_OFFLINE;
	fields.remoteUri = address;
	fields.statusText = "closed";
	Raise(fields);
}

void PresenceTest::StoreWatcher(const std::string &uri, const std::string &nick, int subscribed, int accepted,
                                int subscribeId)
{
	// The contact goes into group "Friends"; the two presence columns are then set by their own
	// update, with the URI passed through %Q.
	StoreContact({uri, nick, "Friends", "", "", subscribed});
	ASSERT_TRUE(theDatabase().Exec(SqlFormat("update Contacts set acceptedsubscribed=%d, subscribeid=%d where "
	                                         "SIPUri=%Q",
	                                         accepted, subscribeId, uri.c_str())));
}

std::vector<std::string> PresenceTest::PresenceCalls()
{
	std::vector<std::string> calls;
	for (const TavrelRecording::Call &call : TavrelRecording::Calls()) {
		// rfind at position 0 is a prefix test, so only functions whose names begin with
		// Tavrel_presence are kept; e.g. Tavrel_presenceOnline with args 41 and Available becomes
		// "Tavrel_presenceOnline(41, Available)".
		if (call.function.rfind("Tavrel_presence", 0) != 0)
			continue;
		std::string text = call.function + "(";
		for (size_t i = 0; i < call.args.size(); ++i)
			text += (i ? ", " : "") + call.args[i];
		calls.push_back(text + ")");
		// The handle is left out of the text, but each call must have used the host's current
		// handle.
		EXPECT_EQ(call.handle, host.handle) << text;
	}
	return calls;
}

std::vector<std::string> PresenceTest::PopupTexts()
{
	std::vector<std::string> texts;
	for (const CTaskbarNotifier *notifier : CTaskbarNotifier::Existing())
		texts.push_back(U8(notifier->GetText()));
	return texts;
}

void PresenceTest::ClosePopups()
{
	for (CTaskbarNotifier *notifier : CTaskbarNotifier::Existing())
		notifier->DestroyWindow();
	// Destroying each notifier must also take it off the Existing list.
	EXPECT_TRUE(CTaskbarNotifier::Existing().empty());
}

CString PresenceTest::TextOf(CWnd &window, UINT id)
{
	CWnd *control = window.GetDlgItem(int(id));
	// A missing control yields a visible text, so a comparison fails readably instead of
	// dereferencing null.
	return control ? control->GetWindowTextString() : CString(L"(no control)");
}

void PresenceTest::Click(CWnd &window, UINT id)
{
	CWnd *button = window.GetDlgItem(int(id));
	ASSERT_NE(button, nullptr) << id;
	// The WM_COMMAND carries the id, BN_CLICKED and the button's window, as the button itself
	// would notify its parent.
	window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
}
