// The rig against itself: Kamailio as registrar and proxy, orvane-peer agents, and the MWI sender.
#include "rig/KamailioRig.h"
#include "rig/MwiNotifier.h"
#include "rig/PeerClient.h"
#include "rig/WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

// Reads the kernel's IPv4 route table, whose first line is a header: true when any route line
// follows it. A file that cannot be read gives false, so the test below runs rather than skips.
bool HasRouteOffTheMachine()
{
	std::ifstream routes("/proc/net/route");
	std::string header, route;
	return std::getline(routes, header) && std::getline(routes, route);
}

// Each test gets its own rig, started in SetUp; a fatal failure there keeps the test body from
// running, and the rig's log comes with the message.
class RigSelfTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(rig.start()) << rig.error(); }

	// A started peer registered as user (with the rig's password for it).
	std::unique_ptr<PeerClient> registeredPeer(const std::string &user, const std::string &display = "")
	{
		// EXPECT rather than ASSERT, since ASSERT cannot return a value: the peer comes back even
		// when it failed to start or register, and the test's later waits then fail with its
		// transcript.
		auto peer = std::make_unique<PeerClient>(user);
		EXPECT_TRUE(peer->start()) << peer->error();
		EXPECT_TRUE(peer->registerUser(user, KamailioRig::password(user), display)) << peer->transcript();
		return peer;
	}

	KamailioRig rig;
};

TEST_F(RigSelfTest, RegistersWithDigestRefusesAWrongPasswordAndUnregisters)
{
	auto alice = registeredPeer("alice");
	// The registrar must hold exactly one contact for alice within 2 s of her registration.
	EXPECT_TRUE(rig.waitForContacts("alice", 1, 2s));
	bool ok = false;
	// ok tells whether the location table could be read at all, so an empty result is not taken
	// for an empty table.
	const auto table = rig.locations(&ok);
	ASSERT_TRUE(ok) << rig.log();
	ASSERT_EQ(table.size(), 1u);
	// The saved contact carries alice's own SIP port, which shows the registrar stored the peer's
	// address and not some other one.
	EXPECT_NE(table[0].address.find(":" + std::to_string(alice->sipPort())), std::string::npos) << table[0].address;

	PeerClient bob("bob");
	ASSERT_TRUE(bob.start()) << bob.error();
	// A wrong password must fail: the peer reports the registrar's 401 or 403, and no contact is
	// saved for bob.
	EXPECT_FALSE(bob.registerUser("bob", "not-bobpw"));
	EXPECT_TRUE(bob.seen("^registration-failed (401|403) ")) << bob.transcript();
	EXPECT_EQ(rig.contactCount("bob"), 0);

	// Unregistering must remove the contact; the table must then be empty and still readable (ok
	// true).
	ASSERT_TRUE(alice->command("unregister"));
	EXPECT_TRUE(alice->waitFor("^unregistered$")) << alice->transcript();
	EXPECT_TRUE(rig.waitForContacts("alice", 0, 2s));
	EXPECT_TRUE(rig.locations(&ok).empty());
	EXPECT_TRUE(ok);
}

TEST_F(RigSelfTest, CallThroughTheProxyReachesStreamsRunningCarriesDtmfAndEnds)
{
	auto alice = registeredPeer("alice");
	auto bob = registeredPeer("bob", "Bob Brücke");
	// With autoanswer on, alice answers by herself, so the call reaches StreamsRunning on both
	// sides without an answer command.
	ASSERT_TRUE(alice->command("autoanswer on"));
	ASSERT_TRUE(bob->command("call sip:alice@127.0.0.1"));

	const auto incoming = alice->waitFor("^incoming ");
	ASSERT_TRUE(incoming) << alice->transcript();
	// The incoming line carries the caller's URI and display name, checking that the proxy keeps
	// the non-ASCII display name intact.
	EXPECT_EQ(*incoming, "incoming sip:bob@127.0.0.1 Bob Brücke");
	EXPECT_TRUE(alice->waitFor("^call-state StreamsRunning$")) << alice->transcript();
	EXPECT_TRUE(bob->waitFor("^call-state StreamsRunning$")) << bob->transcript();

	// Two digits in one command; alice must report each on its own line, 5 first.
	ASSERT_TRUE(bob->command("dtmf 5#"));
	EXPECT_TRUE(alice->waitFor("^dtmf 5$")) << alice->transcript();
	EXPECT_TRUE(alice->waitFor("^dtmf #$")) << alice->transcript();

	ASSERT_TRUE(bob->command("hangup"));
	// Without a trailing $ this matches any state that starts with End; Released must follow on
	// both sides.
	EXPECT_TRUE(alice->waitFor("^call-state End")) << alice->transcript();
	EXPECT_TRUE(alice->waitFor("^call-state Released$")) << alice->transcript();
	EXPECT_TRUE(bob->waitFor("^call-state Released$")) << bob->transcript();
}

TEST_F(RigSelfTest, RejectingPeerAnswersBusyHere)
{
	auto alice = registeredPeer("alice");
	auto carol = registeredPeer("carol");
	// reject486 makes carol answer incoming calls with 486 Busy Here; she still reports the
	// incoming call first.
	ASSERT_TRUE(carol->command("reject486"));
	ASSERT_TRUE(alice->command("call sip:carol@127.0.0.1"));
	EXPECT_TRUE(carol->waitFor("^incoming sip:alice@127.0.0.1")) << carol->transcript();
	EXPECT_TRUE(alice->waitFor("^call-state Error 486$")) << alice->transcript();
}

TEST_F(RigSelfTest, MessageArrivesWithItsUtf8TextIntact)
{
	auto alice = registeredPeer("alice");
	auto bob = registeredPeer("bob");
	// The text mixes Latin letters with umlauts and Chinese characters; bob's line must carry the
	// sender's URI and the text byte for byte, and alice must see the message delivered.
	ASSERT_TRUE(alice->command("message sip:bob@127.0.0.1 Grüße 你好"));
	const auto got = bob->waitFor("^message ");
	ASSERT_TRUE(got) << bob->transcript();
	EXPECT_EQ(*got, "message sip:alice@127.0.0.1 Grüße 你好");
	EXPECT_TRUE(alice->waitFor("^message-state Delivered$")) << alice->transcript();
}

TEST_F(RigSelfTest, SubscribeReachesThePresentityAsARequestAndItsStatusComesBack)
{
	auto alice = registeredPeer("alice");
	auto bob = registeredPeer("bob");
	// alice publishes before bob subscribes, so the first presence that bob gets already carries
	// busy.
	ASSERT_TRUE(alice->command("publish busy In a meeting"));
	ASSERT_TRUE(bob->command("subscribe sip:alice@127.0.0.1"));
	EXPECT_TRUE(alice->waitFor("^subscription-request sip:bob@127.0.0.1$")) << alice->transcript();
	EXPECT_TRUE(bob->waitFor("^presence sip:alice@127.0.0.1 busy In a meeting$")) << bob->transcript();

	// A changed publication must reach the existing subscriber without a new subscribe.
	ASSERT_TRUE(alice->command("publish away Back in 5"));
	EXPECT_TRUE(bob->waitFor("^presence sip:alice@127.0.0.1 away Back in 5$")) << bob->transcript();
}

// The rig's networks hold only the loopback, which the stack's network watch takes for no network some seconds
// after a peer starts; a peer still keeps its registration, and its watch gets what comes later.
TEST_F(RigSelfTest, APeerKeepsItsRegistrationAndItsWatchOnANetworkWithoutRoutes)
{
	// Only in a namespace with no routes does the stack's network watch see no network; elsewhere
	// the test would prove nothing.
	if (HasRouteOffTheMachine())
		GTEST_SKIP() << "the test's network has a route off the machine (not run in a namespace of its own)";
	auto alice = registeredPeer("alice");
	ASSERT_TRUE(alice->command("publish busy In a meeting"));
	auto bob = std::make_unique<PeerClient>("bob");
	ASSERT_TRUE(bob->start()) << bob->error();
	// The expiry is set before registering so that the refresh falls well inside the 20 s wait
	// below.
	ASSERT_TRUE(bob->command("registration-expires 10"));
	ASSERT_TRUE(bob->registerUser("bob", KamailioRig::password("bob"))) << bob->transcript();
	ASSERT_TRUE(bob->command("subscribe sip:alice@127.0.0.1"));
	ASSERT_TRUE(bob->waitFor("^presence sip:alice@127.0.0.1 busy In a meeting$")) << bob->transcript();

	// The refresh goes some seconds after the stack's network watch has looked.
	EXPECT_TRUE(rig.waitForSavedRegistrations("bob", 2, 20s)) << rig.log();
	// After the network watch has looked, a presence change must still reach bob's subscription.
	ASSERT_TRUE(alice->command("publish away Back in 5"));
	EXPECT_TRUE(bob->waitFor("^presence sip:alice@127.0.0.1 away Back in 5$")) << bob->transcript();
}

TEST_F(RigSelfTest, MwiNotifyIsAnswered200ByTheRegisteredPeer)
{
	auto alice = registeredPeer("alice");
	// notify gives the SIP status of the NOTIFY's answer; the counts 2 and 0 show up as
	// "Voice-Message: 2/0" in the peer's message-summary line.
	EXPECT_EQ(MwiNotifier::notify("alice", 2, 0), 200);
	const auto got = alice->waitFor("^notify message-summary ");
	ASSERT_TRUE(got) << alice->transcript();
	EXPECT_NE(got->find("Messages-Waiting: yes"), std::string::npos) << *got;
	EXPECT_NE(got->find("Voice-Message: 2/0"), std::string::npos) << *got;
	// Nobody registered as carol: the proxy answers for her.
	EXPECT_EQ(MwiNotifier::notify("carol", 1, 0), 404);
}

TEST_F(RigSelfTest, HoldAndBlindTransferPassTheProxy)
{
	auto alice = registeredPeer("alice");
	auto bob = registeredPeer("bob");
	auto carol = registeredPeer("carol");
	// bob and carol answer by themselves, so only alice's commands drive the call and the
	// transfer.
	ASSERT_TRUE(bob->command("autoanswer on"));
	ASSERT_TRUE(carol->command("autoanswer on"));
	ASSERT_TRUE(alice->command("call sip:bob@127.0.0.1"));
	ASSERT_TRUE(bob->waitFor("^call-state StreamsRunning$")) << bob->transcript();
	ASSERT_TRUE(alice->waitFor("^call-state StreamsRunning$")) << alice->transcript();

	// The side that holds sees Paused, the other side PausedByRemote; resume brings both back to
	// StreamsRunning.
	ASSERT_TRUE(alice->command("hold"));
	EXPECT_TRUE(alice->waitFor("^call-state Paused$")) << alice->transcript();
	EXPECT_TRUE(bob->waitFor("^call-state PausedByRemote$")) << bob->transcript();
	ASSERT_TRUE(alice->command("resume"));
	EXPECT_TRUE(alice->waitFor("^call-state StreamsRunning$")) << alice->transcript();
	EXPECT_TRUE(bob->waitFor("^call-state StreamsRunning$")) << bob->transcript();

	// bob hands alice over to carol: alice gets the REFER and calls carol herself.
	ASSERT_TRUE(bob->command("transfer sip:carol@127.0.0.1"));
	EXPECT_TRUE(alice->waitFor("^referred sip:carol@127.0.0.1")) << alice->transcript();
	EXPECT_TRUE(carol->waitFor("^incoming sip:alice@127.0.0.1")) << carol->transcript();
	EXPECT_TRUE(carol->waitFor("^call-state StreamsRunning$")) << carol->transcript();
	// bob learns that the transferred call connected, and his own call with alice is then
	// released.
	EXPECT_TRUE(bob->waitFor("^transfer-state Connected$")) << bob->transcript();
	EXPECT_TRUE(bob->waitFor("^call-state Released$")) << bob->transcript();
}

TEST_F(RigSelfTest, DemoPeerAnswersWithItsToneAndAnswersDigitsWithTheirTones)
{
	// A peer registered as 600 with demo on answers with a chime and plays back a tone for each
	// digit it gets.
	auto demo = registeredPeer("600");
	ASSERT_TRUE(demo->command("demo on"));
	auto bob = registeredPeer("bob");
	ASSERT_TRUE(bob->command("call sip:600@127.0.0.1"));
	ASSERT_TRUE(bob->waitFor("^call-state StreamsRunning$")) << bob->transcript();
	ASSERT_TRUE(demo->waitFor("^call-state StreamsRunning$")) << demo->transcript();
	ASSERT_TRUE(bob->command("dtmf 5"));
	ASSERT_TRUE(demo->waitFor("^dtmf 5$")) << demo->transcript();
	EXPECT_TRUE(demo->waitFor("^tone 5$")) << demo->transcript();
	EXPECT_TRUE(demo->waitFor("^tone-done 5$")) << demo->transcript();
	ASSERT_TRUE(bob->command("hangup"));
	ASSERT_TRUE(bob->waitFor("^call-state Released$")) << bob->transcript();
	bob->stop(); // the received audio is complete once the core has closed it

	WavFile heard;
	// bob's received audio must hold the chime at 523.25 Hz and the DTMF pair for 5 (770 and 1336
	// Hz); the pair for 1 (697 and 1209 Hz) is the negative check that hasTones does not find
	// tones that were never sent.
	ASSERT_TRUE(heard.load(bob->runDir() + "/incoming-audio.wav")) << heard.error();
	ASSERT_GT(heard.seconds(), 0.3);
	EXPECT_TRUE(heard.hasTones({523.25}, 0.5)) << "no chime";
	EXPECT_TRUE(heard.hasTones({770, 1336}, 0.2)) << "no tone for 5";
	EXPECT_FALSE(heard.hasTones({697, 1209}, 0.2)) << "a tone for 1, which was never sent";
}

TEST_F(RigSelfTest, StopLeavesNoKamailioProcessAndFreesThePort)
{
	// processes() lists the rig's Kamailio processes; a started rig must have some, a stopped one
	// none.
	EXPECT_FALSE(rig.processes().empty());
	rig.stop();
	EXPECT_FALSE(rig.running());
	EXPECT_TRUE(rig.processes().empty());
	// Startable again: the lock and the port were given back.
	ASSERT_TRUE(rig.start()) << rig.error();
	EXPECT_FALSE(rig.processes().empty());
	rig.stop();
	EXPECT_TRUE(rig.processes().empty());
}

} // namespace
