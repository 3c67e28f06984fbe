// What the back end decides before the stack runs a call: the local address that reaches the SIP server (the one
// the SDP names), and whether a microphone exists or calls must send silence.
#include "support/TempHome.h"
#include "tavrel/private/linphone/LocalAddress.h"
#include "tavrel/private/linphone/SoundFallback.h"

#include <gtest/gtest.h>

#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds a UDP socket to ::1 so the IPv6 test is skipped, not failed, where the system has no IPv6
// loopback; the socket is closed whether or not the bind worked.
bool MachineHasIpv6Loopback()
{
	const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
	if (fd < 0)
		return false;
	sockaddr_in6 a{};
	a.sin6_family = AF_INET6;
	a.sin6_addr = in6addr_loopback;
	// Port 0 in the zeroed address lets the system pick any free port, so only the address itself
	// decides whether the bind succeeds.
	const bool ok = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
	close(fd);
	return ok;
}

TEST(LocalAddress, TheAddressFromWhichTheServerIsReached)
{
	struct Case {
		const char *server;
		const char *expected; // "" = no route
	} cases[] = {
	    {"127.0.0.1", "127.0.0.1"},
	    {"127.0.0.5", "127.0.0.1"}, // the rest of the loopback network is reached from its first address
	    {"localhost", "127.0.0.1"},
	    {"", ""},
	};
	// Every case uses port 5099, and none may give an IPv6 address, not even the empty server,
	// whose expected address is empty.
	for (const Case &c : cases) {
		const LocalAddress local = LocalAddressFor(c.server, 5099);
		EXPECT_EQ(local.address, c.expected) << c.server;
		EXPECT_FALSE(local.ipv6) << c.server;
	}
}

TEST(LocalAddress, Ipv6ServersAreReachedFromAnIpv6Address)
{
	if (!MachineHasIpv6Loopback())
		GTEST_SKIP() << "this machine has no IPv6 loopback";
	// The bare and the bracketed form of the IPv6 loopback must both give the bare "::1".
	for (const char *server : {"::1", "[::1]"}) {
		const LocalAddress local = LocalAddressFor(server, 0);
		EXPECT_EQ(local.address, "::1") << server;
		EXPECT_TRUE(local.ipv6) << server;
	}
}

TEST(LocalAddress, OnlyTheUnspecifiedAddressesAreWildcards)
{
	// The unspecified address counts in any spelling: dotted, bare, bracketed or compressed.
	for (const char *wildcard : {"0.0.0.0", "::", "[::]", "0:0::0", "::0"})
		EXPECT_TRUE(IsWildcardAddress(wildcard)) << wildcard;
	for (const char *address : {"", "127.0.0.1", "0.0.0.1", "::1", "[::1]", "192.168.1.10", "localhost", "0"})
		EXPECT_FALSE(IsWildcardAddress(address)) << address;
}

TEST(SoundFallback, OnlyADeviceThatCanRecordCounts)
{
	TempHome home;
	const std::string noCards = home.path("no-cards"), oneCard = home.path("one-card");
	// One file lists no card and the other lists one card line, so the cases can tell an ALSA
	// default device with a card behind it from one without.
	std::ofstream(noCards) << "--- no soundcards ---\n";
	std::ofstream(oneCard) << " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n";
	struct Case {
		std::vector<std::string> capture;
		std::string cardsFile;
		bool usable;
	} cases[] = {
	    {{"PulseAudio Unknown: Test-Microphone", "ALSA Unknown: default"}, noCards, true},
	    {{"ALSA Unknown: default"}, noCards, false}, // listed, but there is nothing behind it
	    {{"ALSA Unknown: default"}, home.path("missing"), false},
	    {{"ALSA Unknown: default"}, oneCard, true},
	    {{}, oneCard, false},
	};
	// A non-ALSA capture device counts even with no cards, an ALSA default counts only when the
	// file lists a card, a missing file counts as no card, and an empty device list is never
	// usable.
	for (const Case &c : cases)
		EXPECT_EQ(HasUsableCapture(c.capture, c.cardsFile), c.usable) << c.capture.size() << " " << c.cardsFile;
}

TEST(SoundFallback, TheSilenceFileIsOneSecondOfZeroSamples)
{
	TempHome home;
	const std::string path = home.path("silence.wav");
	ASSERT_TRUE(WriteSilenceFile(path));
	std::ifstream in(path, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// 44 bytes of header followed by 16000 bytes of samples; the header tags checked below sit at
	// their RIFF/WAVE offsets.
	ASSERT_EQ(bytes.size(), 44u + 16000u);
	EXPECT_EQ(bytes.substr(0, 4), "RIFF");
	EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
	EXPECT_EQ(bytes.substr(36, 4), "data");
	// Every byte after the header must be zero.
	EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos);
	// Writing into a folder that does not exist must report failure.
	EXPECT_FALSE(WriteSilenceFile(home.path("no-folder/silence.wav")));
}

} // namespace
