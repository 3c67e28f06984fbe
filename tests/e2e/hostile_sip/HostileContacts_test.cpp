// Stored contacts whose SIP address the stack cannot take whole (a user part around the length at which the
// stack cut its own text right after the "@" and crashed on the address without a host): the program signs in,
// subscribes the others, stays responsive, keeps every row and never hands those addresses to the stack.
#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"
#include "rig/KamailioRig.h"
#include "rig/SipUdpSocket.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>

namespace {

using namespace std::chrono_literals;

// User parts around the limit (502 is the longest the stack takes with this host), then one it takes.
const std::vector<size_t> kUserLengths = {20, 502, 503, 506, 507, 508, 600};

int Count(const std::string &text, const std::regex &pattern)
{
	return int(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

TEST(HostileContacts, ContactsTheStackCannotTakeNeverStopASignIn)
{
	ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish());
	KamailioRig rig;
	ASSERT_TRUE(rig.start()) << rig.error();
	ProgramState program;
	ASSERT_NO_FATAL_FAILURE(
	    PrepareRigProgram(program, {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History}));
	const std::string group = TavUtility().Base64Encode("Friends", true);
	ASSERT_TRUE(
	    theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)", group.c_str())));
	for (size_t length : kUserLengths)
		ASSERT_TRUE(theDatabase().Exec(
		    SqlFormat("insert into Contacts (SIPUri, FirstName, GroupName, blocked, subscribed, acceptedsubscribed, "
		              "subscribeid) values (%Q, %Q, %Q, 0, 1, 0, 0)",
		              ("sip:" + std::string(length, 'u') + "@127.0.0.1").c_str(),
		              TavUtility().Base64Encode("U" + std::to_string(length), true).c_str(), group.c_str())));
	ASSERT_TRUE(theDatabase().Exec("insert into Contacts (SIPUri, FirstName, GroupName, blocked, subscribed, "
	                               "acceptedsubscribed, subscribeid) values ('sip:bob@127.0.0.1', 'Ym9i', '" +
	                               group + "', 0, 1, 0, 0)"));

	theUser() = RigAccount("alice");
	ASSERT_TRUE(program.CreateMainFrame(ProgramState::SignInTimer::Runs, ProgramState::Showing::Hidden));
	std::unique_ptr<CMainFrame> &frame = program.mainFrame;
	ASSERT_TRUE(WaitUntil([&] { return frame->IsRegistered() != 0; }, 10000)) << rig.log();
	// The two the stack takes (20 and 502 characters) and bob are subscribed, the others never leave.
	const std::regex subscribe("request SUBSCRIBE from alice");
	EXPECT_TRUE(WaitUntil([&] { return Count(rig.log(), subscribe) >= 3; }, 10000)) << rig.log();

	// Still answering at its own port, still registered.
	int port = 0;
	for (const KamailioRig::Contact &c : rig.locations())
		if (c.aor == "alice")
			port = std::atoi(c.address.c_str() + c.address.rfind(':') + 1);
	ASSERT_GT(port, 0);
	SipUdpSocket socket;
	const std::string callId = "hostile-contacts";
	const std::string options = "OPTIONS sip:alice@127.0.0.1:" + std::to_string(port) +
	                            " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(socket.localPort()) +
	                            ";branch=z9hG4bK" + callId +
	                            ";rport\r\nFrom: <sip:probe@127.0.0.1>;tag=p\r\n"
	                            "To: <sip:alice@127.0.0.1>\r\nCall-ID: " +
	                            callId + "\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
	EXPECT_EQ(socket.request(port, options, callId, 3000ms), 200);
	EXPECT_TRUE(frame->IsRegistered());

	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	ASSERT_TRUE(theDatabase().Query("select SIPUri from Contacts", table, rows, columns, error)) << error;
	TavSQL::FreeTable(table);
	EXPECT_EQ(rows, int(kUserLengths.size()) + 1);
	program.Close();
	rig.stop();
}

} // namespace
