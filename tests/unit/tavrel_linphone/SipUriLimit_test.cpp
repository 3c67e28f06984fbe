// Addresses the stack would cut: the watched address's text ("user" <sip:user@host>) has 1023 characters. With
// the host 127.0.0.1 a user part of 502 fits; from 503 on the host is cut, and at 507 the cut falls right after
// the "@" (the address the stack then crashes on).
#include "tavrel/private/SipUriLimit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LengthCase {
	size_t userLength;
	bool fits;
};

class SipUriLimitLengths : public testing::TestWithParam<LengthCase> {};

TEST_P(SipUriLimitLengths, UserPartAroundTheStacksAddressText)
{
	const std::string user(GetParam().userLength, 'a');
	EXPECT_EQ(tavrel::SipUriFitsStack("sip:" + user + "@127.0.0.1"), GetParam().fits);
	// The scheme is the stack's either way.
	EXPECT_EQ(tavrel::SipUriFitsStack(user + "@127.0.0.1"), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SipUriLimitLengths,
                         testing::Values(LengthCase{1, true}, LengthCase{20, true}, LengthCase{501, true},
                                         LengthCase{502, true}, LengthCase{503, false}, LengthCase{506, false},
                                         LengthCase{507, false}, LengthCase{508, false}, LengthCase{600, false},
                                         LengthCase{5000, false}));

TEST(SipUriLimit, TheWholeNameAddressMustFit)
{
	// "u" <sip:u@h> has 2u + h + 10 characters; the limit counts every one of them.
	auto address = [](size_t user, size_t host) {
		return "sip:" + std::string(user, 'u') + "@" + std::string(host, 'h');
	};
	// 2u + 1 + 4 + 1 + h + 4 = 1023 with u = 400: h = 213.
	EXPECT_TRUE(tavrel::SipUriFitsStack(address(400, 213)));
	EXPECT_FALSE(tavrel::SipUriFitsStack(address(400, 214)));
	// A quote in the user part is escaped in the name: one character more.
	EXPECT_FALSE(tavrel::SipUriFitsStack("sip:\"" + std::string(399, 'u') + "@" + std::string(213, 'h')));
	// A port and parameters belong to the address text.
	EXPECT_FALSE(tavrel::SipUriFitsStack(address(400, 213) + ":5060"));
}

TEST(SipUriLimit, HostBoundsAndEmptyAddresses)
{
	EXPECT_TRUE(tavrel::SipUriFitsStack("sip:" + std::string(tavrel::kMaxHostLength, 'h')));
	EXPECT_FALSE(tavrel::SipUriFitsStack("sip:" + std::string(tavrel::kMaxHostLength + 1, 'h')));
	EXPECT_TRUE(tavrel::SipUriFitsStack("sip:1001@127.0.0.1:5060;transport=udp"));
	EXPECT_FALSE(tavrel::SipUriFitsStack(""));
	EXPECT_FALSE(tavrel::SipUriFitsStack("sip:"));
	EXPECT_FALSE(tavrel::SipUriFitsStack("sip:1001@"));
	EXPECT_FALSE(tavrel::SipUriFitsStack("sip:1001@:5060"));
}

} // namespace
