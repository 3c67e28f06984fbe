// The one rule by which a request's, a status's or a message's address finds its stored contact.
#include "contacts/SipAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressPair {
	const char *a;
	const char *b;
	bool same;
};

const AddressPair kPairs[] = {
    {"sip:bob@127.0.0.1", "sip:bob@127.0.0.1", true},
    // The port counts only where both sides give one.
    {"sip:bob@127.0.0.1", "sip:bob@127.0.0.1:5280", true},
    {"sip:bob@127.0.0.1:5280", "sip:bob@127.0.0.1", true},
    {"sip:bob@127.0.0.1:5280", "sip:bob@127.0.0.1:5281", false},
    // Scheme and host ignore case; the user does not.
    {"SIP:bob@Example.ORG", "sip:bob@example.org", true},
    {"sip:Bob@example.org", "sip:bob@example.org", false},
    {"sips:bob@example.org", "sip:bob@example.org", false},
    // No scheme counts as sip:; a display name, brackets and parameters play no part.
    {"bob@example.org", "sip:bob@example.org", true},
    {"bob@example.org:5060", "sip:bob@example.org", true},
    {"\"Bob\" <sip:bob@example.org:5070;transport=udp>", "sip:bob@example.org", true},
    {"sip:bob@example.org;transport=tcp", "sip:bob@example.org:5060", true},
    {"sip:bob@example.org?subject=x", "sip:bob@example.org", true},
    {"sip:alice@example.org", "sip:bob@example.org", false},
    {"sip:bob@example.org", "sip:bob@example.com", false},
    {"sip:[::1]:5060", "sip:[::1]", true},
    {"sip:example.org", "sip:example.org:5060", true},
    {"sip:example.org", "sip:bob@example.org", false},
    // Texts that name no host, or a broken port, are the same only when equal.
    {"sip:", "sip:", true},
    {"sip:bob@", "sip:bob@x", false},
    {"sip:bob@x:port", "sip:bob@x", false},
    {"sip:bob@x:99999", "sip:bob@x", false},
    {"", "", true},
};

TEST(SipAddress, SameAddressTable)
{
	for (const AddressPair &pair : kPairs) {
		SCOPED_TRACE(std::string(pair.a) + " / " + pair.b);
		EXPECT_EQ(SameSipAddress(pair.a, pair.b), pair.same);
		EXPECT_EQ(SameSipAddress(pair.b, pair.a), pair.same);
	}
}

TEST(SipAddress, ParseGivesTheParts)
{
	SipAddress address;
	ASSERT_TRUE(SipAddress::Parse("Bob <SIP:bob.smith@Host.Example:5099;lr>", address));
	EXPECT_EQ(address.scheme, "sip");
	EXPECT_EQ(address.user, "bob.smith");
	EXPECT_EQ(address.host, "host.example");
	EXPECT_EQ(address.port, 5099);
	ASSERT_TRUE(SipAddress::Parse("carol@127.0.0.1", address));
	EXPECT_EQ(address.scheme, "sip");
	EXPECT_EQ(address.user, "carol");
	EXPECT_EQ(address.port, 0);
	EXPECT_FALSE(SipAddress::Parse("sip:bob@:5060", address));
	EXPECT_FALSE(SipAddress::Parse("<>", address));
}

} // namespace
