/*
 * Sets up and checks the program for the hostile-message cases. Start prepares the database with
 * one group and subscribed contacts, signs in as alice at the rig, and records the port the
 * registrar holds for her. Request builds raw SIP text addressed to that port from the test
 * socket. MarkStart snapshots the stored contacts and resident memory, and ExpectStillWell
 * compares against that snapshot, so MarkStart must run after Start and again before each case.
 */
#include "HostileProgram.h"

#include "contacts/ContactsTree.h"
#include "contacts/ContactsWnd.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"
#include "support/EventWait.h"
#include "support/RigProgram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void HostileProgram::Start(const std::vector<std::string> &moreContacts)
{
	ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish());
	ASSERT_TRUE(rig.start()) << rig.error();
	ASSERT_NO_FATAL_FAILURE(
	    PrepareRigProgram(program, {&DatabaseSchema::Contacts, &DatabaseSchema::Groups, &DatabaseSchema::History}));
	// The group name is stored Base64-encoded, and each contact's GroupName below uses the same
	// encoded value.
	const std::string group = TavUtility().Base64Encode("Friends", true);
	ASSERT_TRUE(
	    theDatabase().Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)", group.c_str())));
	std::vector<std::string> uris = {"sip:bob@127.0.0.1"};
	uris.insert(uris.end(), moreContacts.begin(), moreContacts.end());
	for (const std::string &uri : uris)
		ASSERT_TRUE(theDatabase().Exec(
		    SqlFormat("insert into Contacts (SIPUri, FirstName, GroupName, blocked, subscribed, acceptedsubscribed, "
		              "subscribeid) values (%Q, %Q, %Q, 0, 1, 0, 0)",
		              uri.c_str(), TavUtility().Base64Encode(uri.substr(4, 12), true).c_str(), group.c_str())));
	theUser() = RigAccount("alice");
	ASSERT_TRUE(program.CreateMainFrame(ProgramState::SignInTimer::Runs, ProgramState::Showing::Hidden));
	ASSERT_TRUE(WaitUntil([&] { return Frame().IsRegistered(); }, 10000)) << rig.log();
	// The port is the number after the last colon of alice's contact address, so "...:5070" gives
	// 5070; with no such contact it stays 0, and the next assert fails.
	for (const KamailioRig::Contact &c : rig.locations())
		if (c.aor == "alice")
			port = std::atoi(c.address.c_str() + c.address.rfind(':') + 1);
	ASSERT_GT(port, 0) << "no contact of alice at the registrar";
	ASSERT_TRUE(socket.valid());
	MarkStart();
}

void HostileProgram::Stop()
{
	program.Close();
	rig.stop();
}

CContactsTree &HostileProgram::Tree() { return Frame().GetContactsWnd()->GetTree(); }

void HostileProgram::MarkStart()
{
	m_contacts = Contacts();
	m_residentMb = ResidentMb();
}

std::vector<std::string> HostileProgram::Contacts()
{
	std::vector<std::string> rows;
	char **table = nullptr;
	int count = 0, columns = 0;
	std::string error;
	// Row 0 of the table holds the column names, so data rows run from 1 to count, with cell (r,
	// c) at r*columns+c; null cells become empty strings.
	if (theDatabase().Query("select SIPUri, FirstName from Contacts order by SIPUri", table, count, columns, error))
		for (int r = 1; r <= count; ++r)
			rows.push_back(std::string(table[r * columns] ? table[r * columns] : "") + "|" +
			               (table[r * columns + 1] ? table[r * columns + 1] : ""));
	TavSQL::FreeTable(table);
	return rows;
}

long HostileProgram::ResidentMb()
{
	const std::string status = ReadTestFile("/proc/self/status");
	const size_t at = status.find("VmRSS:");
	// The six characters skipped are the "VmRSS:" label, and atol skips the spaces after it; the
	// value is in kB, so dividing by 1024 gives MB, and the result is -1 when the line is absent.
	return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6) / 1024;
}

std::string HostileProgram::Request(const std::string &method, const std::string &from, const std::string &callId,
                                    const std::string &extra, const std::string &body) const
{
	// callId is reused in the Via branch and the From tag, so an answer can be matched to this
	// request.
	return method + " sip:alice@127.0.0.1:" + std::to_string(port) +
	       " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(socket.localPort()) + ";branch=z9hG4bK" + callId +
	       ";rport\r\nFrom: " + from + ";tag=f" + callId + "\r\nTo: <sip:alice@127.0.0.1>\r\nCall-ID: " + callId +
	       "\r\nCSeq: 1 " + method + "\r\nMax-Forwards: 70\r\n" + extra +
	       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::chrono::milliseconds HostileProgram::PostedTaskDelay()
{
	bool ran = false;
	const auto start = Clock::now();
	// A zero-delay timer queued on the application object runs only when the event loop reaches
	// it, so the elapsed time shows how far behind that loop is; if it never runs, the result is
	// about 5 s.
	QTimer::singleShot(0, QCoreApplication::instance(), [&] { ran = true; });
	WaitUntil([&] { return ran; }, 5000);
	return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

void HostileProgram::ExpectStillWell() { ExpectStillWell(m_contacts); }

void HostileProgram::ExpectStillWell(const std::vector<std::string> &contacts)
{
	// A fresh Call-ID for each probe keeps a late answer to an earlier probe from being taken as
	// this one's.
	const std::string callId = "well" + std::to_string(++m_sequence);
	const auto start = Clock::now();
	EXPECT_EQ(socket.request(port, Request("OPTIONS", "<sip:probe@127.0.0.1>", callId), callId, 3000ms), 200);
	EXPECT_LT(Clock::now() - start, 1s) << "OPTIONS answered late";
	EXPECT_LT(PostedTaskDelay(), 1000ms) << "the window thread answered late";
	EXPECT_TRUE(Frame().IsRegistered());
	EXPECT_EQ(rig.contactCount("alice"), 1);
	EXPECT_EQ(Contacts(), contacts);
	EXPECT_NE(Tree().FindContact("sip:bob@127.0.0.1"), nullptr);
	const long resident = ResidentMb();
	EXPECT_LE(resident, m_residentMb + 20) << "resident MB at the start " << m_residentMb << ", now " << resident;
}
