// What the SDK passes to the stack from one UDP datagram, and what it answers in its place.
#include "tavrel/private/linphone/SipDatagramGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Action = SipDatagramGuard::Action;
// The line and URI limits are read from the guard itself, so the boundary cases follow any change
// to them.
constexpr std::size_t kMax = SipDatagramGuard::kMaxLine;
constexpr std::size_t kMaxUri = SipDatagramGuard::kMaxUri;

// Builds a UDP request with one Via, From, To, Call-ID, CSeq and Content-Length. Extra headers go
// in just before Content-Length, and length, when given, replaces the real body size so a wrong or
// malformed length can be sent.
std::string request(const std::string &method, const std::string &from, const std::string &extra = "",
                    const std::string &body = "", const std::string &length = "")
{
	return method +
	       " sip:alice@127.0.0.1:5070 SIP/2.0\r\n"
	       "Via: SIP/2.0/UDP 127.0.0.1:40000;branch=z9hG4bKabc;rport\r\n"
	       "From: " +
	       from +
	       ";tag=f1\r\n"
	       "To: <sip:alice@127.0.0.1>\r\n"
	       "Call-ID: call-1\r\n"
	       "CSeq: 7 " +
	       method + "\r\n" + extra + "Content-Length: " + (length.empty() ? std::to_string(body.size()) : length) +
	       "\r\n\r\n" + body;
}

// A display name and a URI with a port; request puts ";tag=f1" after it.
const std::string kFrom = "\"Bob\" <sip:bob@127.0.0.1:40000>";

// One datagram, the action the guard must choose and the status code of its answer.
struct Case {
	const char *name;
	std::string datagram;
	Action action;
	int code; // of the answer, 0 when none
};

class Verdicts : public ::testing::TestWithParam<Case> {};

// A Pass must cover the whole datagram and give no reason. Any refusal must give a reason; an
// Answer must start with the expected status line, while a Drop carries no response.
TEST_P(Verdicts, EachDatagramIsPassedOrRefusedOnItsOwn)
{
	const Case &c = GetParam();
	const SipDatagramGuard::Verdict v = SipDatagramGuard::Check(c.datagram);
	EXPECT_EQ(int(v.action), int(c.action)) << v.reason;
	if (c.action == Action::Pass) {
		EXPECT_EQ(v.length, c.datagram.size());
		EXPECT_TRUE(v.reason.empty()) << v.reason;
		return;
	}
	EXPECT_FALSE(v.reason.empty());
	if (c.code) {
		// rfind from position 0 can only match at the very start, so this is a prefix test.
		EXPECT_EQ(v.response.rfind("SIP/2.0 " + std::to_string(c.code) + " ", 0), 0u) << v.response;
	} else {
		EXPECT_TRUE(v.response.empty()) << v.response;
	}
}

const std::string kSdp = "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                         "m=audio 40000 RTP/AVP 0\r\n";

// The limits are exact: "X-Pad: " is 7 characters, so kMax - 7 padding makes a line of exactly
// kMax characters, which passes, while kMax - 6 is one over and draws 513. Likewise kMaxUri - 2
// user characters plus "@h" is exactly kMaxUri, and the 600-character parameter does not count.
// Headers cut short still get a 400 when they hold a Call-ID; the first 120 bytes end inside the
// From header, so that datagram gets no answer.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, Verdicts,
    ::testing::Values(
        Case{"Options", request("OPTIONS", kFrom), Action::Pass, 0},
        Case{"InviteWithBody", request("INVITE", kFrom, "Content-Type: application/sdp\r\n", kSdp), Action::Pass, 0},
        Case{"Response",
             "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bKx\r\n"
             "From: <sip:a@h>;tag=1\r\nTo: <sip:b@h>;tag=2\r\nCall-ID: c\r\nCSeq: 1 OPTIONS\r\n"
             "Content-Length: 0\r\n\r\n",
             Action::Pass, 0},
        Case{"KeepAlive", "\r\n\r\n", Action::Pass, 0},
        Case{"NotSip", std::string("\x00\x01\x00\x00\x21\x12\xa4\x42", 8), Action::Pass, 0},
        // The stack answers these itself (400) and keeps working: left to it.
        Case{"NegativeLength", request("OPTIONS", kFrom, "", "", "-5"), Action::Pass, 0},
        Case{"LengthNotANumber", request("OPTIONS", kFrom, "", "", "abc"), Action::Pass, 0},
        Case{"BinaryBody", request("MESSAGE", kFrom, "", std::string("a\0\xff\0b", 5)), Action::Pass, 0},
        Case{"ManyVias",
             request("OPTIONS", kFrom,
                     [] {
	                     // A thousand Via lines, each of them short, still pass, so the number of
	                     // headers alone draws no answer.
	                     std::string vias;
	                     for (int i = 0; i < 1000; ++i)
		                     vias += "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK" + std::to_string(i) + "\r\n";
	                     return vias;
                     }()),
             Action::Pass, 0},
        Case{"LineAtTheLimit", request("OPTIONS", kFrom, "X-Pad: " + std::string(kMax - 7, 'a') + "\r\n"), Action::Pass,
             0},
        Case{"LineOverTheLimit", request("OPTIONS", kFrom, "X-Pad: " + std::string(kMax - 6, 'a') + "\r\n"),
             Action::Answer, 513},
        // "user@host" of every SIP URI, wherever it stands; parameters are not part of it.
        Case{"UriAtItsLimit",
             request("OPTIONS", "<sip:" + std::string(kMaxUri - 2, 'u') + "@h;p=" + std::string(600, 'p') + ">"),
             Action::Pass, 0},
        Case{"UserPartOverItsLimit", request("OPTIONS", "<sip:" + std::string(kMaxUri - 1, 'u') + "@h>"),
             Action::Answer, 513},
        Case{"LongHostInContact",
             request("INVITE", kFrom, "Contact: <SIPS:b@" + std::string(kMaxUri + 1, 'h') + ">\r\n", kSdp),
             Action::Answer, 513},
        Case{"LongRequestUriUser",
             "OPTIONS sip:" + std::string(kMaxUri + 1, 'u') + " SIP/2.0\r\n" +
                 request("OPTIONS", kFrom).substr(request("OPTIONS", kFrom).find('\n') + 1),
             Action::Answer, 513},
        Case{"LongDisplayName", request("INVITE", "\"" + std::string(10000, 'D') + "\" <sip:longname@h>", "", kSdp),
             Action::Answer, 513},
        Case{"LongUserPart", request("INVITE", "<sip:" + std::string(10000, 'u') + "@h>", "", kSdp), Action::Answer,
             513},
        Case{"LongRequestUri",
             "OPTIONS sip:" + std::string(kMax, 'u') + "@h SIP/2.0\r\n" +
                 request("OPTIONS", kFrom).substr(request("OPTIONS", kFrom).find('\n') + 1),
             Action::Answer, 513},
        Case{"HugeHeader", request("OPTIONS", kFrom, "Subject: " + std::string(60000, 'x') + "\r\n"), Action::Answer,
             513},
        // Folded lines are one header to the parser.
        Case{"FoldedLongHeader",
             request(
                 "OPTIONS", kFrom,
                 "Subject: a\r\n" +
                     [] {
	                     // Forty continuation lines of 41 characters follow "Subject: a", and the
	                     // guard answers 513 for the folded header taken as a whole.
	                     std::string folded;
	                     for (int i = 0; i < 40; ++i)
		                     folded += " " + std::string(40, 'x') + "\r\n";
	                     return folded;
                     }()),
             Action::Answer, 513},
        Case{"LengthOverTheBody", request("MESSAGE", kFrom, "", "hello", "500"), Action::Answer, 400},
        Case{"CompactLengthOverTheBody",
             "MESSAGE sip:a@h SIP/2.0\r\nv: SIP/2.0/UDP 127.0.0.1:4;branch=z9hG4bKq\r\nf: <sip:b@h>;tag=1\r\n"
             "t: <sip:a@h>\r\ni: c2\r\nCSeq: 1 MESSAGE\r\nl: 99\r\n\r\nshort",
             Action::Answer, 400},
        // The parser would stop at the NUL and wait for the rest of the message.
        Case{"NulInDisplayName", request("OPTIONS", std::string("\"a\0b\" <sip:b@h>", 15)), Action::Answer, 400},
        Case{"HeadersCutShort", request("OPTIONS", kFrom).substr(0, request("OPTIONS", kFrom).find("Content-Length")),
             Action::Answer, 400},
        Case{"HeadersCutBeforeCallId", request("OPTIONS", kFrom).substr(0, 120), Action::Drop, 0},
        // Responses and ACKs are never answered: dropped.
        Case{"ResponseLengthOverTheBody",
             "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bKx\r\n"
             "From: <sip:a@h>;tag=1\r\nTo: <sip:b@h>;tag=2\r\nCall-ID: c\r\n"
             "CSeq: 1 OPTIONS\r\nContent-Length: 40\r\n\r\n",
             Action::Drop, 0},
        Case{"LongAck", request("ACK", "\"" + std::string(5000, 'D') + "\" <sip:b@h>"), Action::Drop, 0},
        Case{"LongWithoutCallId",
             "INVITE sip:a@h SIP/2.0\r\nVia: SIP/2.0/UDP 1.2.3.4;branch=z9hG4bKq\r\n"
             "From: <sip:b@h>;tag=1\r\nTo: <sip:a@h>\r\nCSeq: 1 INVITE\r\nX: " +
                 std::string(5000, 'x') + "\r\nContent-Length: 0\r\n\r\n",
             Action::Drop, 0}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The Content-Length of the first message sets the passed length, so the second request after the
// body is left out; one leading CRLF makes the length two bytes longer.
TEST(SipDatagramGuard, BytesAfterTheBodyAreCutOff)
{
	const std::string message = request("MESSAGE", kFrom, "", "hello");
	const std::string datagram = message + "OPTIONS sip:x SIP/2.0\r\n\r\n";
	const SipDatagramGuard::Verdict v = SipDatagramGuard::Check(datagram);
	ASSERT_EQ(int(v.action), int(Action::Pass));
	EXPECT_EQ(datagram.substr(0, v.length), message);
	// Leading CRLFs are kept in front of the message they precede.
	const SipDatagramGuard::Verdict led = SipDatagramGuard::Check("\r\n" + datagram);
	EXPECT_EQ(led.length, message.size() + 2);
}

// A second Via and a 2000-byte X-Pad line, long enough to draw the 513, are added before
// Content-Length.
TEST(SipDatagramGuard, TheAnswerMatchesTheRequestTransaction)
{
	const std::string datagram = request(
	    "MESSAGE", kFrom,
	    "Via: SIP/2.0/UDP 10.1.1.1:5060;branch=z9hG4bKsecond\r\nX-Pad: " + std::string(2000, 'p') + "\r\n", "hi");
	const SipDatagramGuard::Verdict v = SipDatagramGuard::Check(datagram);
	ASSERT_EQ(int(v.action), int(Action::Answer));
	const std::string &r = v.response;
	EXPECT_EQ(r.rfind("SIP/2.0 513 Message Too Large\r\n", 0), 0u) << r;
	// Every Via in order, the same From, Call-ID and CSeq, a To with a tag of ours; nothing of the oversized header.
	const auto first = r.find("Via: SIP/2.0/UDP 127.0.0.1:40000;branch=z9hG4bKabc;rport\r\n");
	const auto second = r.find("Via: SIP/2.0/UDP 10.1.1.1:5060;branch=z9hG4bKsecond\r\n");
	EXPECT_NE(first, std::string::npos) << r;
	EXPECT_NE(second, std::string::npos) << r;
	EXPECT_LT(first, second);
	EXPECT_NE(r.find("From: " + kFrom + ";tag=f1\r\n"), std::string::npos) << r;
	EXPECT_NE(r.find("To: <sip:alice@127.0.0.1>;tag="), std::string::npos) << r;
	EXPECT_NE(r.find("Call-ID: call-1\r\n"), std::string::npos) << r;
	EXPECT_NE(r.find("CSeq: 7 MESSAGE\r\n"), std::string::npos) << r;
	EXPECT_EQ(r.find("X-Pad"), std::string::npos);
	// The last 23 characters are a CRLF, "Content-Length: 0" (17 characters) and the closing blank
	// line, so the answer has no body.
	EXPECT_EQ(r.substr(r.size() - 23), "\r\nContent-Length: 0\r\n\r\n") << r;
}

// Response is called directly on header text that ends with no CRLF, together with the code and
// reason for the status line.
TEST(SipDatagramGuard, AToTagAlreadyThereIsKept)
{
	const std::string headers = "BYE sip:a@h SIP/2.0\r\nVia: SIP/2.0/UDP 1.2.3.4;branch=z9hG4bKq\r\n"
	                            "From: <sip:b@h>;tag=1\r\nTo: <sip:a@h>;tag=mine\r\nCall-ID: c\r\nCSeq: 2 BYE";
	const std::string r = SipDatagramGuard::Response(headers, 400, "Bad Request");
	EXPECT_NE(r.find("To: <sip:a@h>;tag=mine\r\n"), std::string::npos) << r;
	EXPECT_EQ(r.find(";tag=g"), std::string::npos) << r;
}

} // namespace
