// Stored contacts whose SIP address the stack cannot take whole (a user part around the length at which the
// stack cut its own text right after the "@" and crashed on the address without a host): the program signs in,
// subscribes the others, stays responsive, keeps every row and never hands those addresses to the stack.
#include "HostileProgram.h"

#include "contacts/ContactsTree.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// User parts around the limit (502 is the longest the stack takes with this host), then one it takes.
const std::vector<size_t> kUserLengths = {20, 502, 503, 506, 507, 508, 600};

int Count(const std::string &text, const std::regex &pattern)
{
	return int(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

TEST(HostileContacts, ContactsTheStackCannotTakeNeverStopASignIn)
{
	std::vector<std::string> uris;
	for (size_t length : kUserLengths)
		uris.push_back("sip:" + std::string(length, 'u') + "@127.0.0.1");
	HostileProgram program;
	ASSERT_NO_FATAL_FAILURE(program.Start(uris));
	// The two the stack takes (20 and 502 characters) and bob are subscribed, the others never leave.
	const std::regex subscribe("request SUBSCRIBE from alice");
	EXPECT_TRUE(WaitUntil([&] { return Count(program.rig.log(), subscribe) >= 3; }, 10000)) << program.rig.log();
	// Every row kept, every contact shown.
	EXPECT_EQ(HostileProgram::Contacts().size(), kUserLengths.size() + 1);
	for (const std::string &uri : uris)
		EXPECT_NE(program.Tree().FindContact(uri), nullptr) << uri.size();
	program.ExpectStillWell();
	program.Stop();
}

} // namespace
