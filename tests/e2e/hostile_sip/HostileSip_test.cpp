// Messages an attacker sends straight to the softphone's own SIP port while it is signed in at the rig: each one
// is answered or dropped on its own; afterwards the program still answers OPTIONS from the same sender at once,
// is still registered with its contacts as before, still rings for a call through the server, and has stored no
// History row.
#include "HostileProgram.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/SipUdpSocket.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What one hostile datagram is built from: the program's port and the sender's.
struct Target {
	int port = 0;
	int from = 0;
	std::string callId;
};

std::string Request(const Target &t, const std::string &method, const std::string &from, const std::string &extra = "",
                    const std::string &body = "", const std::string &length = "")
{
	return method + " sip:alice@127.0.0.1:" + std::to_string(t.port) + " SIP/2.0\r\n" +
	       "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(t.from) + ";branch=z9hG4bK" + t.callId + ";rport\r\n" +
	       "From: " + from + ";tag=h" + t.callId + "\r\n" + "To: <sip:alice@127.0.0.1>\r\n" + "Call-ID: " + t.callId +
	       "\r\n" + "CSeq: 1 " + method + "\r\n" + "Max-Forwards: 70\r\n" + extra +
	       "Content-Length: " + (length.empty() ? std::to_string(body.size()) : length) + "\r\n\r\n" + body;
}

std::string Caller(const Target &t, const std::string &name = "Mallory", const std::string &user = "mallory")
{
	return "\"" + name + "\" <sip:" + user + "@127.0.0.1:" + std::to_string(t.from) + ">";
}

const std::string kSdp = "v=0\r\no=m 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                         "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";

std::string Invite(const Target &t, const std::string &from, const std::string &sdp = kSdp)
{
	return Request(
	    t, "INVITE", from,
	    "Contact: <sip:mallory@127.0.0.1:" + std::to_string(t.from) + ">\r\nContent-Type: application/sdp\r\n", sdp);
}

struct Row {
	const char *name;
	std::function<std::string(const Target &)> datagram;
	int answer; // the final answer expected to it; 0: none expected (dropped, or whatever the stack says)
	int copies = 1;
};

const Row kRows[] = {
    {"LongDisplayNameInvite", [](const Target &t) { return Invite(t, Caller(t, std::string(10000, 'D'))); }, 513},
    {"LongUserPartInvite", [](const Target &t) { return Invite(t, Caller(t, "x", std::string(10000, 'u'))); }, 513, 3},
    {"HugeHeader",
     [](const Target &t) { return Request(t, "OPTIONS", Caller(t), "Subject: " + std::string(60000, 's') + "\r\n"); },
     513},
    {"LengthOverTheBody", [](const Target &t) { return Request(t, "MESSAGE", Caller(t), "", "hi", "500"); }, 400},
    {"HeadersWithoutEnd",
     [](const Target &t) {
	     const std::string full = Request(t, "OPTIONS", Caller(t));
	     return full.substr(0, full.find("Content-Length"));
     },
     400},
    {"ResponseLengthOverTheBody",
     [](const Target &t) {
	     return "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(t.port) +
	            ";branch=z9hG4bKnone\r\nFrom: <sip:alice@127.0.0.1>;tag=1\r\nTo: <sip:x@127.0.0.1>;tag=2\r\nCall-ID: " +
	            t.callId + "\r\nCSeq: 1 OPTIONS\r\nContent-Length: 900\r\n\r\n";
     },
     0},
    {"NegativeLength", [](const Target &t) { return Request(t, "OPTIONS", Caller(t), "", "", "-10"); }, 0},
    {"MissingCallId",
     [](const Target &t) {
	     std::string r = Request(t, "OPTIONS", Caller(t));
	     const auto at = r.find("Call-ID:");
	     return r.erase(at, r.find("\r\n", at) + 2 - at);
     },
     0},
    {"GarbageSdp", [](const Target &t) { return Invite(t, Caller(t), "this is not sdp\r\n\x01\x02"); }, 488},
    {"ThousandVias",
     [](const Target &t) {
	     std::string vias;
	     for (int i = 0; i < 1000; ++i)
		     vias += "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bKv" + std::to_string(i) + "\r\n";
	     std::string r = Request(t, "OPTIONS", Caller(t));
	     return r.insert(r.find("From:"), vias);
     },
     0},
    {"NulInName", [](const Target &t) { return Request(t, "OPTIONS", Caller(t, std::string("a\0b", 3))); }, 400},
    {"BadUtf8AndSqlInName",
     [](const Target &t) { return Request(t, "OPTIONS", Caller(t, "\xff\xfe'); drop table History;--%s%n")); }, 200},
    {"BigMessage",
     [](const Target &t) {
	     return Request(t, "MESSAGE", Caller(t), "Content-Type: text/plain\r\n", std::string(60000, 'm'));
     },
     200},
    {"NotifyForNoDialog",
     [](const Target &t) {
	     std::string r = Request(t, "NOTIFY", Caller(t), "Event: dialog\r\nSubscription-State: active\r\n");
	     return r.replace(r.find("To: <sip:alice@127.0.0.1>"), 25, "To: <sip:alice@127.0.0.1>;tag=gone");
     },
     481},
    {"ByeForNoDialog",
     [](const Target &t) {
	     std::string r = Request(t, "BYE", Caller(t));
	     return r.replace(r.find("To: <sip:alice@127.0.0.1>"), 25, "To: <sip:alice@127.0.0.1>;tag=gone");
     },
     481},
    {"ReferToAFile",
     [](const Target &t) { return Request(t, "REFER", Caller(t), "Refer-To: <file:///etc/passwd>\r\n"); }, 400},
    {"ReferToTheWeb",
     [](const Target &t) { return Request(t, "REFER", Caller(t), "Refer-To: <http://127.0.0.1:9/x>\r\n"); }, 400},
};

class HostileSip : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_NO_FATAL_FAILURE(p.Start()); }
	void TearDown() override { p.Stop(); }

	Target NextTarget() { return {p.port, p.socket.localPort(), "hostile" + std::to_string(++m_sequence)}; }

	// The first final answer to the request (by its Via branch: a request may lack its Call-ID); 0 when none
	// came in time. The event loop runs meanwhile.
	int FinalAnswer(const std::string &callId, std::chrono::milliseconds timeout)
	{
		const auto end = Clock::now() + timeout;
		while (Clock::now() < end) {
			RunEventsFor(0);
			const auto got = p.socket.receive(20ms);
			if (got && SipUdpSocket::header(*got, "Via").find("branch=z9hG4bK" + callId + ";") != std::string::npos &&
			    SipUdpSocket::statusCode(*got) >= 200)
				return SipUdpSocket::statusCode(*got);
		}
		return 0;
	}

	int HistoryRows()
	{
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		if (!theDatabase().Query("select * from History", table, count, columns, error))
			return -1;
		TavSQL::FreeTable(table);
		return count;
	}

	HostileProgram p;
	int m_sequence = 0;
};

// One program for the table: each datagram leaves it as it found it.
TEST_F(HostileSip, EachDatagramIsAnsweredOnItsOwnAndTheProgramStoresNothing)
{
	for (const Row &row : kRows) {
		SCOPED_TRACE(row.name);
		p.MarkStart();
		for (int copy = 0; copy < row.copies; ++copy) {
			const Target t = NextTarget();
			ASSERT_TRUE(p.socket.send(p.port, row.datagram(t)));
			const int answer = FinalAnswer(t.callId, row.answer ? 2000ms : 300ms);
			if (row.answer) {
				EXPECT_EQ(answer, row.answer) << "copy " << copy;
			}
		}
		EXPECT_EQ(HistoryRows(), 0);
		p.ExpectStillWell();
	}
}

// Over UDP a datagram whose Content-Length runs past its end is refused on its own: the next request from the
// same sender is answered, and a call through the registrar still rings.
TEST_F(HostileSip, ADatagramCutShortLosesNothingThatFollowsAndACallStillRings)
{
	const Target t = NextTarget();
	ASSERT_TRUE(p.socket.send(p.port, Request(t, "MESSAGE", Caller(t), "Content-Type: text/plain\r\n", "hi", "4000")));
	EXPECT_EQ(FinalAnswer(t.callId, 2000ms), 400);
	p.ExpectStillWell();

	PeerClient bob("bob");
	ASSERT_TRUE(bob.start()) << bob.error();
	ASSERT_TRUE(bob.registerUser("bob", KamailioRig::password("bob"))) << bob.transcript();
	ASSERT_TRUE(bob.command("call sip:alice@127.0.0.1"));
	EXPECT_TRUE(WaitUntil([&] { return bob.seen("^call-state OutgoingRinging"); }, 10000)) << bob.transcript();
	ASSERT_TRUE(bob.command("hangup"));
	EXPECT_TRUE(WaitUntil([&] { return bob.seen("^call-state (End|Released)"); }, 10000)) << bob.transcript();
}

} // namespace
