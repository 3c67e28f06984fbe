// Floods sent straight to the SIP port of the program signed in at the rig: MESSAGEs from many senders open a
// few chat windows at a time, the rest wait or are dropped; afterwards the program answers at once, is still
// registered with its contacts as before, and once the windows are closed its memory is back near where it was.
#include "calls/MainFrame.h"
#include "contacts/ChatWnd.h"
#include "contacts/ContactItemData.h"
#include "contacts/ContactsTree.h"
#include "contacts/ContactsWnd.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "rig/KamailioRig.h"
#include "rig/SipUdpSocket.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "tavrel/Tavrel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Resident size of this process (the program runs in it), in MB.
long ResidentMb()
{
	const std::string status = ReadTestFile("/proc/self/status");
	const size_t at = status.find("VmRSS:");
	return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6) / 1024;
}

class HostileFloods : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(
		    m_program, {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History}));
		const std::string group = TavUtility().Base64Encode("Friends", true);
		ASSERT_TRUE(
		    theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)", group.c_str())));
		ASSERT_TRUE(theDatabase().Exec("insert into Contacts (SIPUri, FirstName, GroupName, blocked, subscribed, "
		                               "acceptedsubscribed, subscribeid) values ('sip:bob@127.0.0.1', 'Ym9i', '" +
		                               group + "', 0, 1, 0, 0)"));
		theUser() = RigAccount("alice");
		ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs, ProgramState::Showing::Hidden));
		ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, 10000)) << m_rig.log();
		for (const KamailioRig::Contact &c : m_rig.locations())
			if (c.aor == "alice")
				m_port = std::atoi(c.address.c_str() + c.address.rfind(':') + 1);
		ASSERT_GT(m_port, 0) << "no contact of alice at the registrar";
		ASSERT_TRUE(m_socket.valid());
		m_contacts = Contacts();
	}

	void TearDown() override
	{
		m_program.Close();
		m_rig.stop();
	}

	CContactsTree &Tree() { return m_frame->GetContactsWnd()->GetTree(); }

	std::string Message(const std::string &sender, int sequence)
	{
		const std::string callId = "flood" + std::to_string(sequence);
		const std::string body = "hello from " + sender;
		return "MESSAGE sip:alice@127.0.0.1:" + std::to_string(m_port) +
		       " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(m_socket.localPort()) + ";branch=z9hG4bK" +
		       callId + ";rport\r\nFrom: <sip:" + sender + "@127.0.0.1:" + std::to_string(m_socket.localPort()) +
		       ">;tag=f" + callId + "\r\nTo: <sip:alice@127.0.0.1>\r\nCall-ID: " + callId +
		       "\r\nCSeq: 1 MESSAGE\r\nMax-Forwards: 70\r\n" +
		       "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
	}

	// The MESSAGEs, as fast as the program answers them (a few under way at a time, so the socket's buffer drops
	// none), while the program runs; the most chat windows seen open.
	size_t Flood(int senders)
	{
		constexpr int kUnderWay = 16;
		m_senders = std::max(m_senders, senders);
		size_t most = 0;
		int sent = 0, answered = 0;
		const auto end = Clock::now() + 30s;
		while (answered < senders && Clock::now() < end) {
			while (sent < senders && sent - answered < kUnderWay)
				EXPECT_TRUE(m_socket.send(m_port, Message(Sender(sent++), ++m_sequence)));
			RunEventsFor(0);
			most = std::max(most, m_frame->GetChatWndCount());
			if (const auto got = m_socket.receive(5ms); got && SipUdpSocket::statusCode(*got) >= 200)
				++answered;
		}
		EXPECT_EQ(answered, senders) << "MESSAGEs answered";
		// Every message the stack took reached the windows (or waits, or was dropped).
		EXPECT_TRUE(WaitUntil([] { return SdkEvent::LiveCount() == 0; }, 10000));
		most = std::max(most, m_frame->GetChatWndCount());
		return most;
	}

	// An open chat window of one of the senders; null when none is open.
	CChatWnd *AnyChatWindow()
	{
		const std::string port = ":" + std::to_string(m_socket.localPort());
		for (int i = 0; i < m_senders; ++i)
			for (const std::string &address :
			     {"sip:" + Sender(i) + "@127.0.0.1", "sip:" + Sender(i) + "@127.0.0.1" + port})
				if (CChatWnd *wnd = m_frame->FindChatWnd(address))
					return wnd;
		return nullptr;
	}

	// Closes every chat window for good, as the user closes it, and those of the waiting senders in turn.
	void CloseEveryChatWindow()
	{
		ASSERT_TRUE(WaitUntil(
		    [&] {
			    // Posted, as the window system closes a window.
			    if (CChatWnd *wnd = AnyChatWindow(); wnd && !m_closing.count(wnd->GetSafeHwnd())) {
				    m_closing.insert(wnd->GetSafeHwnd());
				    wnd->PostMessage(WM_CLOSE);
			    }
			    return m_frame->GetChatWndCount() == 0 && Tree().WaitingMessageCount() == 0;
		    },
		    10000))
		    << m_frame->GetChatWndCount() << " chat windows left";
	}

	static std::string Sender(int i) { return "flooder" + std::to_string(i); }

	// The time the window thread takes to run a posted task.
	std::chrono::milliseconds PostedTaskDelay()
	{
		bool ran = false;
		const auto start = Clock::now();
		QTimer::singleShot(0, QCoreApplication::instance(), [&] { ran = true; });
		WaitUntil([&] { return ran; }, 5000);
		return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
	}

	std::vector<std::string> Contacts()
	{
		std::vector<std::string> rows;
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		if (theDatabase().Query("select SIPUri, FirstName, GroupName from Contacts order by SIPUri", table, count,
		                        columns, error))
			for (int r = 1; r <= count; ++r)
				rows.push_back(std::string(table[r * columns] ? table[r * columns] : "") + "|" +
				               (table[r * columns + 1] ? table[r * columns + 1] : ""));
		TavSQL::FreeTable(table);
		return rows;
	}

	// Answers at once, signed in, the contacts as they were.
	void ExpectWell()
	{
		const std::string callId = "probe" + std::to_string(++m_sequence);
		const std::string options = "OPTIONS sip:alice@127.0.0.1:" + std::to_string(m_port) +
		                            " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(m_socket.localPort()) +
		                            ";branch=z9hG4bK" + callId + ";rport\r\nFrom: <sip:probe@127.0.0.1>;tag=p" +
		                            callId + "\r\nTo: <sip:alice@127.0.0.1>\r\nCall-ID: " + callId +
		                            "\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
		const auto start = Clock::now();
		EXPECT_EQ(m_socket.request(m_port, options, callId, 3000ms), 200);
		EXPECT_LT(Clock::now() - start, 1s) << "OPTIONS answered late";
		EXPECT_LT(PostedTaskDelay(), 1000ms) << "the window thread answered late";
		EXPECT_TRUE(m_frame->IsRegistered());
		EXPECT_EQ(m_rig.contactCount("alice"), 1);
		EXPECT_EQ(Contacts(), m_contacts);
		EXPECT_NE(Tree().FindContact("sip:bob@127.0.0.1"), nullptr);
	}

	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	SipUdpSocket m_socket;
	int m_port = 0;
	int m_sequence = 0;
	int m_senders = 0;
	std::set<HWND> m_closing;
	std::vector<std::string> m_contacts;
};

TEST_F(HostileFloods, AMessageFloodOpensAFewChatWindowsAndTheirMemoryComesBack)
{
	constexpr int kSenders = 100;
	// One window opened and closed first: what the first one loads for good (fonts, the skin's images) is not
	// the flood's.
	Flood(1);
	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	const long before = ResidentMb();

	const size_t most = Flood(kSenders);
	EXPECT_LE(most, CContactsTree::kIncomingChatsMax);
	EXPECT_EQ(m_frame->GetChatWndCount(), CContactsTree::kIncomingChatsMax);
	EXPECT_EQ(Tree().WaitingMessageCount(), CContactsTree::kWaitingMessagesMax);
	ExpectWell();
	const long flooded = ResidentMb();

	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	RunEventsFor(100);
	const long after = ResidentMb();
	std::printf("MESSAGE flood of %d senders: at most %zu chat windows; resident %ld MB before, %ld flooded, %ld "
	            "after closing\n",
	            kSenders, most, before, flooded, after);
	EXPECT_LE(after, before + 20) << "resident MB before " << before << ", after closing " << after;
	ExpectWell();
}

// Chat windows the user opens and closes again leave the memory as it was: each window's memory goes back to the
// system once it is closed, not only to the allocator.
TEST_F(HostileFloods, ClosedChatWindowsGiveTheirMemoryBack)
{
	constexpr int kWindows = 150;
	std::vector<std::unique_ptr<ContactItemData>> records;
	for (int i = 0; i < kWindows; ++i) {
		records.push_back(std::make_unique<ContactItemData>());
		records.back()->strDisplayName = L"Someone";
		records.back()->strSipUri = CStringFromUtf8("sip:" + Sender(i) + "@127.0.0.1");
	}
	m_senders = kWindows;
	// One first: what the first window loads for good is not counted.
	m_frame->OpenChatWnd(records[0].get());
	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	RunEventsFor(100);
	const long before = ResidentMb();
	for (auto &record : records)
		m_frame->OpenChatWnd(record.get());
	RunEventsFor(100);
	const long open = ResidentMb();
	ASSERT_NO_FATAL_FAILURE(CloseEveryChatWindow());
	RunEventsFor(100);
	const long after = ResidentMb();
	std::printf("%d chat windows: resident %ld MB before, %ld open, %ld after closing\n", kWindows, before, open,
	            after);
	EXPECT_LE(after, before + 20) << "resident MB before " << before << ", after closing " << after;
	ExpectWell();
}

} // namespace
