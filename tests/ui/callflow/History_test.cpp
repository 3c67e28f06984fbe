// The number and URI rules of the history entry, and the row every ended call leaves in the History table.
#include "CallFlowFixture.h"

#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"

namespace {

using W = CCallPhonesWnd;

TEST(HistoryParty, NumberAndUriRules)
{
	const struct {
		const char *number;
		const char *server;
		int port;
		const char *wantNumber;
		const char *wantUri;
	} cases[] = {
	    {"100", "127.0.0.1", 5060, "100", "sip:100@127.0.0.1"},
	    {"100", "127.0.0.1", 0, "100", "sip:100@127.0.0.1"},
	    {"100", "127.0.0.1", 5099, "100", "sip:100@127.0.0.1:5099"},
	    {"100", "sip.orvane.example", 5080, "100", "sip:100@sip.orvane.example:5080"},
	    // At the account's own server only the user part is kept.
	    {"bob@127.0.0.1", "127.0.0.1", 5099, "bob", "sip:bob@127.0.0.1:5099"},
	    {"bob@127.0.0.1:5099", "127.0.0.1", 5099, "bob", "sip:bob@127.0.0.1:5099"},
	    {"sip:200@127.0.0.1", "127.0.0.1", 5060, "200", "sip:200@127.0.0.1"},
	    {"sip:200@127.0.0.1;transport=udp", "127.0.0.1", 5060, "200", "sip:200@127.0.0.1"},
	    // Another server's address is kept whole and is its own URI.
	    {"bob@other.example", "127.0.0.1", 5099, "bob@other.example", "sip:bob@other.example"},
	    {"sip:bob@other.example", "127.0.0.1", 5099, "sip:bob@other.example", "sip:bob@other.example"},
	    {"bob@127.0.0.10", "127.0.0.1", 5099, "bob@127.0.0.10", "sip:bob@127.0.0.10"},
	    {"", "127.0.0.1", 5099, "", "sip:@127.0.0.1:5099"},
	};
	for (const auto &c : cases) {
		const W::HistoryParty party = W::HistoryPartyOf(c.number, c.server, c.port);
		EXPECT_EQ(party.number, c.wantNumber) << c.number << " at " << c.server;
		EXPECT_EQ(party.uri, c.wantUri) << c.number << " at " << c.server << ":" << c.port;
	}
}

TEST_F(CallFlowTest, HistoryUriFollowsTheAccountsPort)
{
	for (int port : {5060, 5099}) {
		theUser().ProxyPort = port;
		host.history.clear();
		Incoming(100 + port, "olga@127.0.0.1", "Olga");
		Raise(TAVREL_INVITE_CLOSED, 100 + port);
		ASSERT_EQ(host.history.size(), 1u);
		EXPECT_EQ(host.history[0].uri, port == 5060 ? "sip:olga@127.0.0.1" : "sip:olga@127.0.0.1:5099");
		EXPECT_EQ(host.history[0].number, "olga");
	}
	host.history.clear();
	Incoming(300, "pat@voip.other.example");
	Raise(TAVREL_INVITE_CLOSED, 300);
	ASSERT_EQ(host.history.size(), 1u);
	EXPECT_EQ(host.history[0].number, "pat@voip.other.example");
}

class HistoryRowTest : public CallFlowTest {
protected:
	void SetUp() override
	{
		CallFlowTest::SetUp();
		ASSERT_TRUE(theDatabase().Open(home.path("Data.db")));
		ASSERT_TRUE(theDatabase().Exec(DatabaseSchema::CreateStatement(DatabaseSchema::History)));
		// The real main window's entry, with no history window: the row still reaches the table.
		host.onHistory = [this](const HistoryEntry &e) { mainFrame.AddHistoryEntry(e.text, e.uri, e.number, e.type); };
	}
	void TearDown() override
	{
		theDatabase().Close();
		CallFlowTest::TearDown();
	}
	std::vector<std::string> Rows()
	{
		std::vector<std::string> rows;
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		if (!theDatabase().Query("select * from History", table, count, columns, error))
			return {"<query failed: " + error + ">"};
		auto cell = [&](int row, const char *column) {
			const char *value = SqlCell(table, columns, row, column);
			return std::string(value ? value : "<null>");
		};
		for (int row = 0; row < count; ++row)
			rows.push_back(cell(row, "History") + "|" + cell(row, "Number") + "|" + cell(row, "CallType"));
		TavSQL::FreeTable(table);
		return rows;
	}
	CMainFrame mainFrame;
};

TEST_F(HistoryRowTest, EndedCallsAreStoredInTheHistoryTable)
{
	Dial("o'brien", 21);
	AdvanceSeconds(2);
	Raise(TAVREL_INVITE_ANSWERED, 21);
	AdvanceSeconds(7);
	Raise(TAVREL_INVITE_CLOSED, 21);

	AdvanceSeconds(60);
	Check(W::IDC_CHK_DND, true);
	Incoming(22, "quinn@127.0.0.1");

	EXPECT_EQ(Rows(), (std::vector<std::string>{
	                      "2025-12-15 12:00:00 PM    00:00:07|o'brien|2",
	                      "2025-12-15 12:01:09 PM    00:00:00|quinn|3",
	                  }));
}

TEST_F(HistoryRowTest, CallsOfTheSameSecondEachKeepTheirRow)
{
	// Three calls missed within one second (do not disturb), then two dialled ones that end at once.
	Check(W::IDC_CHK_DND, true);
	for (const auto &[session, caller] : {std::pair{31, "amy@127.0.0.1"}, {32, "ben@127.0.0.1"}, {33, "cid@127.0.0.1"}})
		Incoming(session, caller);
	Check(W::IDC_CHK_DND, false);
	for (int session : {23, 24}) {
		Dial("100", session);
		Raise(TAVREL_INVITE_CLOSED, session);
	}

	EXPECT_EQ(host.history.size(), 5u);
	const std::string text = "2025-12-15 12:00:00 PM    00:00:00";
	// Each further row of the same text has one more trailing blank: it reads as the same time and duration.
	EXPECT_EQ(Rows(), (std::vector<std::string>{
	                      text + "|amy|3",
	                      text + " |ben|3",
	                      text + "  |cid|3",
	                      text + "   |100|4",
	                      text + "    |100|4",
	                  }));
}

} // namespace
