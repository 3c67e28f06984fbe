// The main window signed in against the recording SDK over a database with one contact (Bob) in the default
// group and an empty History table: the fixture the chat and history tests share.
#pragma once

#include "ui/mainframe/MainFrameFixture.h"

#include "contacts/ChatWnd.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsWnd.h"
#include "history/HistoryItemData.h"
#include "history/HistoryList.h"
#include "history/HistoryWnd.h"

#include <string>
#include <vector>

namespace chat_history_test {

using namespace mainframe_test;

constexpr const char *kBobUri = "sip:bob@sip.example.org";

class ChatHistoryTest : public MainFrameTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// Signed in and registered: contacts and history loaded.
	CMainFrame &Ready();
	void Register();
	// Event 28 from the address (without "sip:"), as the SDK raises it from its thread.
	void Receive(const std::string &sender, const std::string &body, const std::string &displayName = "");
	// Types the text (UTF-8) into the window's typing box and presses the key there.
	static void Type(CChatWnd &wnd, const std::string &text);
	static void PressEnter(CChatWnd &wnd);
	static std::string TypingBoxText(CChatWnd &wnd);
	static std::string Transcript(CChatWnd &wnd) { return Utf8FromCString(wnd.GetTranscript()); }
	// The own header and a received header in English, as the transcript writes them.
	static std::string OwnHeader() { return "Alice<alice@" + theUser().ProxyServer + "> says:"; }
	static std::string Header(const std::string &name, const std::string &sender)
	{
		return name + "<" + sender + "> says:";
	}
	// The arguments of every send the SDK was asked for (recipient, "text", "plain", body, length), byte for byte.
	static std::vector<std::vector<std::string>> SentMessages();
	// One "caption | time | picture file" per list row, top down.
	std::vector<std::string> HistoryRows();
	// One "History|Number|CallType" per stored row, in key order.
	std::vector<std::string> StoredRows();
	void StoreRow(const std::string &time, const std::string &number, int type);
	CHistoryList &List() { return *m_frame->GetHistoryWnd()->GetList(); }
	HTREEITEM Row(int index);
};

} // namespace chat_history_test
