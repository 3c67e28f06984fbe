// The SDK against real peers through the rig's registrar and proxy, through the Tavrel_* functions only.
#include "rig/KamailioRig.h"
#include "rig/MwiNotifier.h"
#include "rig/PeerClient.h"
#include "rig/WavFile.h"
#include "support/TempHome.h"
#include "tavrel/Tavrel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What one event said, read through its accessors.
struct Seen {
	// Fields an event does not carry stay as the SDK's accessors give them, so tests check only
	// the fields that belong to the event type they waited for.
	int type = 0, session = 0, code = 0, referId = 0, count = 0, subscribeId = 0;
	bool early = false, video = false;
	std::string display, uri, status, referTo, body, signaling, subject;
};

// Every text accessor writes into one shared buffer of the long size; the limit passed tells the
// accessor how much it may write.
Seen read(const SdkEvent &e)
{
	Seen s;
	std::vector<char> buffer(TAVREL_LONG_TEXT_SIZE);
	auto text = [&](auto accessor, int size) {
		// Zeroing before each accessor keeps the previous field's text from showing through and
		// makes the result end at the first NUL.
		std::fill(buffer.begin(), buffer.end(), '\0');
		accessor(buffer.data(), size);
		return std::string(buffer.data());
	};
	s.type = e.GetType();
	s.session = e.GetSessionId();
	s.code = e.GetStatusCode();
	s.referId = e.GetReferId();
	s.count = e.GetWaitingMessageCount();
	s.subscribeId = e.GetSubscribeId();
	s.early = e.IsEarlyMedia();
	s.video = e.HasVideo();
	s.display = text([&](char *b, int n) { e.GetDisplayName(b, n); }, TAVREL_TEXT_SIZE);
	s.uri = text([&](char *b, int n) { e.GetRemoteUri(b, n); }, TAVREL_TEXT_SIZE);
	s.status = text([&](char *b, int n) { e.GetStatusText(b, n); }, TAVREL_TEXT_SIZE);
	s.referTo = text([&](char *b, int n) { e.GetReferTo(b, n); }, TAVREL_TEXT_SIZE);
	s.signaling = text([&](char *b, int n) { e.GetSignalingMessage(b, n); }, TAVREL_LONG_TEXT_SIZE);
	s.subject = text([&](char *b, int n) { e.GetSubscribeText(b, n); }, TAVREL_TEXT_SIZE);
	s.body = text(
	    [&](char *b, int n) {
		    // GetMessageBody takes the size through a pointer; what it writes back is not used,
		    // because the body is read up to its first NUL like the other texts.
		    int size = n;
		    e.GetMessageBody(b, &size);
	    },
	    TAVREL_LONG_TEXT_SIZE);
	return s;
}

class Receiver final : public Tavrel::AbstractCallbackDispatcher {
public:
	void OnEvent(SdkEvent *event) override
	{
		// The event is copied out fully before it is freed and before the lock is taken, so the
		// SDK's thread holds the mutex only for the push.
		Seen s = read(*event);
		Tavrel_delCallbackParameters(event);
		std::lock_guard lock(m_mutex);
		m_events.push_back(s);
		m_changed.notify_all();
	}
	// The next event (after the previous match) that passes the test; none within the timeout gives nullopt.
	std::optional<Seen> waitFor(const std::function<bool(const Seen &)> &match, std::chrono::milliseconds timeout = 10s)
	{
		// m_cursor moves past the matched event, so each event matches at most once, and events
		// skipped over before it are never looked at again. Example: with REGISTER_SUCCESS,
		// RINGING, ANSWERED recorded and the cursor at 1, waiting for ANSWERED sets the cursor to
		// 3, and a later wait for RINGING finds nothing. A timeout leaves found empty.
		std::unique_lock lock(m_mutex);
		std::optional<Seen> found;
		m_changed.wait_for(lock, timeout, [&] {
			for (size_t i = m_cursor; i < m_events.size(); ++i)
				if (match(m_events[i])) {
					found = m_events[i];
					m_cursor = i + 1;
					return true;
				}
			return false;
		});
		return found;
	}
	std::optional<Seen> waitType(int type, int session = 0, std::chrono::milliseconds timeout = 10s)
	{
		// A session of 0 matches an event of any session.
		return waitFor([&](const Seen &s) { return s.type == type && (!session || s.session == session); }, timeout);
	}
	// Reads all recorded events in arrival order, ignoring the cursor, so the whole history of a
	// session can be compared.
	std::vector<int> typesOf(int session)
	{
		std::lock_guard lock(m_mutex);
		std::vector<int> types;
		for (const Seen &s : m_events)
			if (s.session == session)
				types.push_back(s.type);
		return types;
	}
	size_t size()
	{
		std::lock_guard lock(m_mutex);
		return m_events.size();
	}

private:
	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::vector<Seen> m_events;
	size_t m_cursor = 0;
};

// Members are destroyed in reverse order after TearDown, so the SDK instance is ended while the
// receiver and the rig still exist.
class TavrelSip : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(rig.start()) << rig.error(); }
	void TearDown() override
	{
		if (handle)
			Tavrel_unInitialize(handle);
	}

	// alice on the SDK, registered through the rig.
	bool signIn(const std::string &password = "alicepw", bool mwi = false, int expiry = 60)
	{
		// Stops at the first step that fails; a handle that was made stays set, so TearDown still
		// ends it.
		int error = -1;
		handle = Tavrel_initialize(&events, TAVREL_TRANSPORT_UDP, 0, "", 5, "Orvane test", 0, 0, &error);
		if (!handle || error)
			return false;
		if (Tavrel_setUser(handle, "alice", "Alice Ünal", "alice", password.c_str(), "", 0, "", "127.0.0.1",
		                   KamailioRig::kPort, "", 0, "", 0) != 0)
			return false;
		// Checking for waiting messages is switched on before the register call, so the
		// registration already asks for them.
		if (mwi)
			Tavrel_enableCheckMwi(handle, 1);
		return Tavrel_registerServer(handle, expiry, 0) == 0;
	}
	bool registered() { return signIn() && events.waitType(TAVREL_REGISTER_SUCCESS).has_value(); }

	std::unique_ptr<PeerClient> peer(const std::string &user, const std::string &display = "")
	{
		// EXPECT rather than ASSERT because the function returns a value; a failed peer is still
		// returned.
		auto p = std::make_unique<PeerClient>(user);
		EXPECT_TRUE(p->start()) << p->error();
		EXPECT_TRUE(p->registerUser(user, KamailioRig::password(user), display)) << p->transcript();
		return p;
	}

	// A digit that reaches the peer shows that this side's media is running too.
	void mediaFlows(PeerClient &p, int session)
	{
		// Digit 0 over RFC 2833; it can only reach the peer when this side's RTP is flowing.
		EXPECT_EQ(Tavrel_sendDtmf(handle, session, TAVREL_DTMF_RFC2833, 0, 160, 0), 0);
		EXPECT_TRUE(p.waitFor("^dtmf 0$")) << p.transcript();
	}

	// alice calls the peer, which answers; gives the session id.
	int callAnswered(PeerClient &p, const std::string &user)
	{
		// Autoanswer is switched on before the call, so the peer answers without a command.
		EXPECT_TRUE(p.command("autoanswer on"));
		const int session = Tavrel_call(handle, user.c_str(), 1, 1);
		EXPECT_GT(session, 0);
		EXPECT_TRUE(events.waitType(TAVREL_INVITE_ANSWERED, session).has_value());
		EXPECT_TRUE(p.waitFor("^call-state StreamsRunning$")) << p.transcript();
		mediaFlows(p, session);
		return session;
	}

	// The peer calls alice, alice answers; gives the session id.
	int callIncomingAnswered(PeerClient &p)
	{
		// Gives 0 when no incoming call was reported; callers assert a positive id.
		EXPECT_TRUE(p.command("call sip:alice@127.0.0.1"));
		auto incoming = events.waitType(TAVREL_INVITE_INCOMING);
		EXPECT_TRUE(incoming);
		if (!incoming)
			return 0;
		EXPECT_EQ(Tavrel_answerCall(handle, incoming->session, 1), 0);
		EXPECT_TRUE(p.waitFor("^call-state StreamsRunning$")) << p.transcript();
		mediaFlows(p, incoming->session);
		return incoming->session;
	}

	TempHome home;
	KamailioRig rig;
	Receiver events;
	TAVREL_HANDLE handle = nullptr;
};

TEST_F(TavrelSip, RegistersOnceAndReportsAWrongPassword)
{
	ASSERT_TRUE(signIn());
	// The first registration must succeed and leave one contact, which unregistering removes
	// again.
	auto ok = events.waitType(TAVREL_REGISTER_SUCCESS);
	ASSERT_TRUE(ok) << rig.log();
	EXPECT_TRUE(rig.waitForContacts("alice", 1, 5s));
	Tavrel_unRegisterServer(handle);
	EXPECT_TRUE(rig.waitForContacts("alice", 0, 5s));
	// Ending the instance and clearing handle lets signIn make a new one and keeps TearDown from
	// ending it twice. The new instance reports to the same receiver, whose cursor is already past
	// the first success.
	Tavrel_unInitialize(handle);
	handle = nullptr;

	ASSERT_TRUE(signIn("wrong"));
	auto failed = events.waitType(TAVREL_REGISTER_FAILURE);
	ASSERT_TRUE(failed);
	// A wrong password gives the registrar's 401 or 403 with its reason text, and no success
	// follows within half a second.
	EXPECT_TRUE(failed->code == 401 || failed->code == 403) << failed->code;
	EXPECT_FALSE(failed->status.empty());
	EXPECT_FALSE(events.waitType(TAVREL_REGISTER_SUCCESS, 0, 500ms));
}

TEST_F(TavrelSip, ARefreshedRegistrationReportsNoSecondSuccess)
{
	// A 10 s expiry gets its refresh within the 20 s wait: the registrar saves two registrations,
	// the first and the refresh.
	ASSERT_TRUE(signIn("alicepw", false, 10));
	ASSERT_TRUE(events.waitType(TAVREL_REGISTER_SUCCESS)) << rig.log();
	// The server saves the first registration and, some seconds before it runs out, its refresh.
	ASSERT_TRUE(rig.waitForSavedRegistrations("alice", 2, 20s)) << rig.log();
	// A refresh must be silent: no second success, and no failure among the events already
	// recorded (0 ms).
	EXPECT_FALSE(events.waitType(TAVREL_REGISTER_SUCCESS, 0, 500ms));
	EXPECT_FALSE(events.waitType(TAVREL_REGISTER_FAILURE, 0, 0ms));
}

// A registration whose refresh goes unanswered is reported lost when it runs out, not after the stack's own
// 32 s transaction timeout: the window never shows "registered" for a contact the registrar has dropped.
TEST_F(TavrelSip, ARegistrationThatRunsOutUnrefreshedIsReportedLostAsItLapses)
{
	ASSERT_TRUE(signIn("alicepw", false, 6));
	ASSERT_TRUE(events.waitType(TAVREL_REGISTER_SUCCESS)) << rig.log();
	const auto registered = std::chrono::steady_clock::now();
	// With the rig stopped the refresh is never answered.
	rig.stop();
	auto lost = events.waitType(TAVREL_REGISTER_FAILURE, 0, 12s);
	ASSERT_TRUE(lost) << "no failure reported after the registration ran out";
	const auto after =
	    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - registered);
	EXPECT_EQ(lost->code, 408);
	EXPECT_EQ(lost->status, "Registration expired");
	// With a 6 s registration the report must come at least 5.5 s after the success and within the
	// 12 s wait, once, with 408 and "Registration expired".
	EXPECT_GE(after.count(), 5500) << "reported before the registration ran out";
	EXPECT_FALSE(events.waitType(TAVREL_REGISTER_FAILURE, 0, 500ms)) << "reported twice";
}

TEST_F(TavrelSip, OutgoingCallRingsIsAnsweredAndClosedByThePeer)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	// ring-only keeps bob ringing until he is told to answer, so a ringing event can come before
	// the answer.
	ASSERT_TRUE(bob->command("ring-only"));
	const int session = Tavrel_call(handle, "bob", 1, 1);
	ASSERT_GT(session, 0);
	ASSERT_TRUE(bob->waitFor("^incoming sip:alice@127.0.0.1")) << bob->transcript();
	auto ringing = events.waitType(TAVREL_INVITE_RINGING, session);
	ASSERT_TRUE(ringing);
	ASSERT_TRUE(bob->command("answer"));
	auto answered = events.waitType(TAVREL_INVITE_ANSWERED, session);
	ASSERT_TRUE(answered);
	EXPECT_FALSE(answered->video);
	ASSERT_TRUE(bob->waitFor("^call-state StreamsRunning$"));
	ASSERT_TRUE(bob->command("hangup"));
	ASSERT_TRUE(events.waitType(TAVREL_INVITE_CLOSED, session));
	// The session's full event history must be exactly these four types in this order; an extra or
	// repeated event fails.
	EXPECT_EQ(events.typesOf(session), (std::vector<int>{4, 6, 7, 12}));

	// The next call gets a new id.
	const int next = Tavrel_call(handle, "bob", 1, 1);
	// Session ids grow; the second call is hung up at once without waiting for it.
	EXPECT_GT(next, session);
	Tavrel_hangUp(handle, next);
}

TEST_F(TavrelSip, IncomingCallCarriesNameAndAddressAndEndsHereWithoutClose)
{
	auto bob = peer("bob", "Bob Grüße 你好");
	ASSERT_TRUE(registered());
	ASSERT_TRUE(bob->command("call sip:alice@127.0.0.1"));
	auto incoming = events.waitType(TAVREL_INVITE_INCOMING);
	ASSERT_TRUE(incoming);
	EXPECT_GT(incoming->session, 0);
	// The display name keeps its non-ASCII letters, and the remote URI comes without the sip:
	// scheme.
	EXPECT_EQ(incoming->display, "Bob Grüße 你好");
	EXPECT_EQ(incoming->uri, "bob@127.0.0.1");
	EXPECT_EQ(Tavrel_answerCall(handle, incoming->session, 1), 0);
	ASSERT_TRUE(bob->waitFor("^call-state StreamsRunning$")) << bob->transcript();
	EXPECT_EQ(Tavrel_hangUp(handle, incoming->session), 0);
	ASSERT_TRUE(bob->waitFor("^call-state Released$")) << bob->transcript();
	// Hanging up on this side must raise neither event type 8 nor 12, and the session's history
	// must hold only its one event.
	EXPECT_FALSE(events.waitFor([](const Seen &s) { return s.type == 8 || s.type == 12; }, 500ms));
	EXPECT_EQ(events.typesOf(incoming->session), std::vector<int>{3});
}

TEST_F(TavrelSip, RejectedCallGivesThePeerBusyHere)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	ASSERT_TRUE(bob->command("call sip:alice@127.0.0.1"));
	auto incoming = events.waitType(TAVREL_INVITE_INCOMING);
	ASSERT_TRUE(incoming);
	// Rejecting with 486 must reach the caller as Busy Here, again with no event of type 8 or 12
	// here.
	EXPECT_EQ(Tavrel_rejectCall(handle, incoming->session, 486), 0);
	EXPECT_TRUE(bob->waitFor("^call-state Error 486$")) << bob->transcript();
	EXPECT_FALSE(events.waitFor([](const Seen &s) { return s.type == 8 || s.type == 12; }, 500ms));
}

TEST_F(TavrelSip, PeerThatRejectsFailsTheCallWith486)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	ASSERT_TRUE(bob->command("reject486"));
	const int session = Tavrel_call(handle, "bob", 1, 1);
	// The peer's 486 comes back as a call failure with its code and reason text, and no close
	// event follows it.
	auto failed = events.waitType(TAVREL_INVITE_FAILURE, session);
	ASSERT_TRUE(failed);
	EXPECT_EQ(failed->code, 486);
	EXPECT_FALSE(failed->status.empty());
	EXPECT_FALSE(events.waitType(TAVREL_INVITE_CLOSED, session, 300ms));
}

TEST_F(TavrelSip, HoldBothWaysAndDtmf)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	const int session = callAnswered(*bob, "bob");
	ASSERT_GT(session, 0);

	// Digit codes are numbers: 5 arrives as 5 and 11 arrives at the peer as #.
	EXPECT_EQ(Tavrel_sendDtmf(handle, session, TAVREL_DTMF_RFC2833, 5, 160, 0), 0);
	EXPECT_TRUE(bob->waitFor("^dtmf 5$")) << bob->transcript();
	EXPECT_EQ(Tavrel_sendDtmf(handle, session, TAVREL_DTMF_RFC2833, 11, 160, 0), 0);
	EXPECT_TRUE(bob->waitFor("^dtmf #$")) << bob->transcript();

	// Local hold shows at the peer as PausedByRemote; unhold brings StreamsRunning back.
	EXPECT_EQ(Tavrel_hold(handle, session), 0);
	EXPECT_TRUE(bob->waitFor("^call-state PausedByRemote$")) << bob->transcript();
	EXPECT_EQ(Tavrel_unHold(handle, session), 0);
	EXPECT_TRUE(bob->waitFor("^call-state StreamsRunning$")) << bob->transcript();

	// The peer's own hold and resume come here as remote hold and remote unhold events of the same
	// session.
	ASSERT_TRUE(bob->command("hold"));
	EXPECT_TRUE(events.waitType(TAVREL_REMOTE_HOLD, session));
	ASSERT_TRUE(bob->waitFor("^call-state Paused$")) << bob->transcript();
	ASSERT_TRUE(bob->command("resume"));
	EXPECT_TRUE(events.waitType(TAVREL_REMOTE_UNHOLD, session));
	Tavrel_hangUp(handle, session);
}

TEST_F(TavrelSip, MessagesBothWaysKeepTheirUtf8)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	const std::string body = "Grüße 你好";
	// The length is in bytes, not characters: "Grüße 你好" has 8 characters but 14 bytes in UTF-8 (ü
	// and ß take 2 each, each Chinese character 3).
	EXPECT_EQ(
	    Tavrel_sendOutOfDialogMessage(handle, "sip:bob@127.0.0.1", "text", "plain", body.c_str(), int(body.size())), 0);
	EXPECT_TRUE(bob->waitFor("^message sip:alice@127.0.0.1 Grüße 你好$")) << bob->transcript();

	ASSERT_TRUE(bob->command("message sip:alice@127.0.0.1 Grüße 你好"));
	auto got = events.waitType(TAVREL_RECEIVED_MESSAGE);
	ASSERT_TRUE(got);
	// The received body must match byte for byte, and the sender's URI comes without the sip:
	// scheme.
	EXPECT_EQ(got->body, body);
	EXPECT_EQ(got->uri, "bob@127.0.0.1");
}

TEST_F(TavrelSip, PresenceOfAWatchedContactAndAnAcceptedWatcher)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	// bob accepts subscriptions himself and publishes before alice subscribes, so the first
	// presence event already carries his status text.
	ASSERT_TRUE(bob->command("accept-subscriptions on"));
	ASSERT_TRUE(bob->command("publish busy In a meeting"));
	EXPECT_EQ(Tavrel_presenceSubscribeContact(handle, "sip:bob@127.0.0.1", "Hello"), 0);
	auto online = events.waitType(TAVREL_PRESENCE_ONLINE);
	ASSERT_TRUE(online) << bob->transcript();
	EXPECT_EQ(online->uri, "bob@127.0.0.1");
	EXPECT_EQ(online->status, "In a meeting");
	// Publishing offline must come through as an offline event for the same URI.
	ASSERT_TRUE(bob->command("publish offline"));
	auto offline = events.waitType(TAVREL_PRESENCE_OFFLINE);
	ASSERT_TRUE(offline) << bob->transcript();
	EXPECT_EQ(offline->uri, "bob@127.0.0.1");

	// carol asks to watch alice; accepted later, she gets alice's status.
	auto carol = peer("carol");
	ASSERT_TRUE(carol->command("subscribe sip:alice@127.0.0.1"));
	auto request = events.waitType(TAVREL_PRESENCE_SUBSCRIBE);
	ASSERT_TRUE(request);
	EXPECT_GT(request->subscribeId, 0);
	EXPECT_EQ(request->uri, "carol@127.0.0.1");
	// The subscribe id from the request event is what accepts the watcher and then sends alice's
	// status to that one watcher; each status change must reach carol.
	EXPECT_EQ(Tavrel_presenceAcceptSubscribe(handle, request->subscribeId), 0);
	EXPECT_EQ(Tavrel_presenceOnline(handle, request->subscribeId, "Away"), 0);
	EXPECT_TRUE(carol->waitFor("^presence sip:alice@127.0.0.1 away Away$")) << carol->transcript();
	EXPECT_EQ(Tavrel_presenceOnline(handle, request->subscribeId, "Available"), 0);
	EXPECT_TRUE(carol->waitFor("^presence sip:alice@127.0.0.1 online Available$")) << carol->transcript();
	EXPECT_EQ(Tavrel_presenceOffline(handle, request->subscribeId), 0);
	EXPECT_TRUE(carol->waitFor("^presence sip:alice@127.0.0.1 offline")) << carol->transcript();
}

TEST_F(TavrelSip, BlindTransferReportsItsProgress)
{
	auto bob = peer("bob");
	auto carol = peer("carol");
	ASSERT_TRUE(registered());
	ASSERT_TRUE(carol->command("autoanswer on"));
	const int session = callAnswered(*bob, "bob");
	ASSERT_GT(session, 0);
	// The target is given as a bare user name; bob must receive the REFER with the full SIP URI
	// built from it.
	EXPECT_EQ(Tavrel_refer(handle, session, "carol"), 0);
	EXPECT_TRUE(bob->waitFor("^referred sip:carol@127.0.0.1")) << bob->transcript();
	EXPECT_TRUE(carol->waitFor("^incoming sip:bob@127.0.0.1")) << carol->transcript();
	auto trying = events.waitType(TAVREL_TRANSFER_TRYING, session);
	ASSERT_TRUE(trying);
	EXPECT_TRUE(events.waitType(TAVREL_TRANSFER_SUCCESS, session));
	// Progress events come on the original session: ringing must be among them and failure must
	// not.
	const auto types = events.typesOf(session);
	EXPECT_NE(std::find(types.begin(), types.end(), int(TAVREL_TRANSFER_RINGING)), types.end());
	EXPECT_EQ(std::find(types.begin(), types.end(), int(TAVREL_TRANSFER_FAILURE)), types.end());
}

TEST_F(TavrelSip, BlindTransferToNobodyReportsTheFailure)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	const int session = callAnswered(*bob, "bob");
	ASSERT_GT(session, 0);
	EXPECT_EQ(Tavrel_refer(handle, session, "nobody"), 0); // not registered: the server answers 404
	EXPECT_TRUE(bob->waitFor("^referred sip:nobody@127.0.0.1")) << bob->transcript();
	auto failed = events.waitType(TAVREL_TRANSFER_FAILURE, session);
	ASSERT_TRUE(failed) << bob->transcript();
	EXPECT_FALSE(failed->status.empty());
	const auto types = events.typesOf(session);
	// Trying must come before the failure, success never, and the original call must still be up
	// to hang up.
	EXPECT_NE(std::find(types.begin(), types.end(), int(TAVREL_TRANSFER_TRYING)), types.end());
	EXPECT_EQ(std::find(types.begin(), types.end(), int(TAVREL_TRANSFER_SUCCESS)), types.end());
	EXPECT_EQ(Tavrel_hangUp(handle, session), 0);
}

TEST_F(TavrelSip, IncomingTransferRequestAcceptedLaterCallsTheTarget)
{
	auto bob = peer("bob");
	auto carol = peer("carol");
	ASSERT_TRUE(registered());
	// carol only rings, so the call placed by the transfer waits for her answer command.
	ASSERT_TRUE(carol->command("ring-only"));
	const int session = callIncomingAnswered(*bob);
	ASSERT_GT(session, 0);
	ASSERT_TRUE(bob->command("transfer sip:carol@127.0.0.1"));
	auto refer = events.waitType(TAVREL_RECEIVED_REFER, session);
	ASSERT_TRUE(refer);
	EXPECT_GT(refer->referId, 0);
	EXPECT_NE(refer->referTo.find("carol@127.0.0.1"), std::string::npos) << refer->referTo;
	EXPECT_FALSE(refer->signaling.empty());
	// The refer id and the signaling text from the event accept the request; the result is the id
	// of a new session, not the existing one.
	const int placed = Tavrel_acceptRefer(handle, refer->referId, refer->signaling.c_str());
	ASSERT_GT(placed, 0);
	EXPECT_NE(placed, session);
	EXPECT_TRUE(carol->waitFor("^incoming sip:alice@127.0.0.1")) << carol->transcript();
	ASSERT_TRUE(carol->command("answer"));
	EXPECT_TRUE(events.waitType(TAVREL_INVITE_ANSWERED, placed));
	// Accepting a request twice fails.
	EXPECT_LE(Tavrel_acceptRefer(handle, refer->referId, ""), 0);
	Tavrel_hangUp(handle, placed);
}

// A file counts as WAV when its first 12 bytes hold "RIFF" at offset 0 and "WAVE" at offset 8; a
// shorter file fails.
bool isWav(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	char header[12] = {};
	in.read(header, 12);
	return in.gcount() == 12 && std::string(header, 4) == "RIFF" && std::string(header + 8, 4) == "WAVE";
}

TEST_F(TavrelSip, RecordsACallToANewWavFileEachTime)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	const int session = callAnswered(*bob, "bob");
	ASSERT_GT(session, 0);
	// The folder name holds a space and a non-ASCII letter, so the recorder must handle both in
	// its path.
	const std::string folder = home.path("Recordings Ü");
	for (int i = 0; i < 2; ++i) {
		EXPECT_EQ(Tavrel_startRecord(handle, session, folder.c_str(), "record_audio_file", 1, 1, 3, 125, 1), 0);
		std::this_thread::sleep_for(700ms); // some audio to record
		EXPECT_EQ(Tavrel_stopRecord(handle, session), 0);
	}
	Tavrel_hangUp(handle, session);
	ASSERT_TRUE(bob->waitFor("^call-state Released$"));
	// directory_iterator throws when the folder does not exist, which fails the test as well.
	std::vector<std::string> files;
	for (const auto &entry : std::filesystem::directory_iterator(folder))
		files.push_back(entry.path().string());
	ASSERT_EQ(files.size(), 2u);
	for (const auto &f : files) {
		EXPECT_NE(f.find("record_audio_file"), std::string::npos) << f;
		EXPECT_TRUE(isWav(f)) << f;
		// 44 bytes is the size of a plain PCM WAV header, so a larger file holds some audio.
		EXPECT_GT(std::filesystem::file_size(f), 44u) << f;
	}
}

TEST_F(TavrelSip, WaitingMessagesArriveWithTheirCount)
{
	ASSERT_TRUE(signIn("alicepw", true));
	ASSERT_TRUE(events.waitType(TAVREL_REGISTER_SUCCESS));
	// With 3 new and 1 old message, the event's count must report the 3.
	EXPECT_EQ(MwiNotifier::notify("alice", 3, 1), 200);
	auto mwi = events.waitType(TAVREL_WAITING_MESSAGE);
	ASSERT_TRUE(mwi);
	EXPECT_EQ(mwi->count, 3);
}

} // namespace

namespace {

TEST_F(TavrelSip, OnlyMuLawOfferedNegotiatesPcmu)
{
	auto bob = peer("bob");
	ASSERT_TRUE(registered());
	// With the list cleared, codec 0 is the only audio codec offered; the peer must report PCMU at
	// 8000 Hz.
	ASSERT_EQ(Tavrel_clearAudioCodec(handle), 0);
	ASSERT_EQ(Tavrel_addAudioCodec(handle, 0), 0);
	ASSERT_EQ(Tavrel_addAudioCodec(handle, 101), 0);
	const int session = callAnswered(*bob, "bob");
	ASSERT_GT(session, 0);
	EXPECT_TRUE(bob->seen("^audio-codec PCMU 8000$")) << bob->transcript();
	Tavrel_hangUp(handle, session);
}

} // namespace

namespace {

// What a peer heard over its calls; complete once the peer has stopped. Every peer plays the same chime and this
// side sends silence, so a peer that hears the chime hears the other peer.
bool heardChime(PeerClient &p)
{
	// The peer is stopped first because its recorded audio is complete only then; 523.25 Hz is the
	// chime every peer plays.
	p.stop();
	WavFile heard;
	return heard.load(p.runDir() + "/incoming-audio.wav") && heard.hasTones({523.25}, 0.5);
}

// After a conference change the stack re-invites the peer; a digit sent meanwhile can be lost, so digits go until
// one arrives (bounded).
bool digitArrives(TAVREL_HANDLE handle, PeerClient &p, int session)
{
	// At most 10 sends with a 500 ms wait each, so about 5 s in all; a send the SDK refuses ends
	// the loop at once.
	for (int attempt = 0; attempt < 10; ++attempt) {
		if (Tavrel_sendDtmf(handle, session, TAVREL_DTMF_RFC2833, 7, 160, 0) != 0)
			return false;
		if (p.waitFor("^dtmf 7$", 500ms))
			return true;
	}
	return false;
}

TEST_F(TavrelSip, ConferenceMixesTheJoinedCallsAndOutlivesAPeerThatLeaves)
{
	auto bob = peer("bob");
	auto carol = peer("carol");
	ASSERT_TRUE(registered());
	const int toBob = callAnswered(*bob, "bob");
	ASSERT_GT(toBob, 0);
	// Joining before a conference exists gives -1.
	EXPECT_EQ(Tavrel_joinToConference(handle, toBob), -1); // there is no conference yet

	// The box is checked with one call up; the next call joins when it connects.
	ASSERT_EQ(Tavrel_createConference(handle, nullptr, 352, 288, 0), 0);
	EXPECT_EQ(Tavrel_joinToConference(handle, toBob), 0);
	// Joining a call that is already in the conference still gives 0.
	EXPECT_EQ(Tavrel_joinToConference(handle, toBob), 0); // already in
	const int toCarol = callAnswered(*carol, "carol");
	ASSERT_GT(toCarol, 0);
	EXPECT_EQ(Tavrel_joinToConference(handle, toCarol), 0);
	EXPECT_TRUE(digitArrives(handle, *bob, toBob)) << bob->transcript();
	EXPECT_TRUE(digitArrives(handle, *carol, toCarol)) << carol->transcript();
	std::this_thread::sleep_for(2500ms); // audio to mix: the chime repeats every 1.6 s

	// carol leaves: bob's call goes on, its media too.
	ASSERT_TRUE(carol->command("hangup"));
	// carol's hangup closes only her session; bob's call must keep its media and get no close
	// event.
	EXPECT_TRUE(events.waitType(TAVREL_INVITE_CLOSED, toCarol));
	EXPECT_TRUE(digitArrives(handle, *bob, toBob)) << bob->transcript();
	EXPECT_FALSE(bob->seen("^call-state (End|Released)$")) << bob->transcript();
	EXPECT_FALSE(events.waitType(TAVREL_INVITE_CLOSED, toBob, 300ms));
	EXPECT_EQ(Tavrel_destroyConference(handle), 0);
	EXPECT_EQ(Tavrel_hangUp(handle, toBob), 0);
	ASSERT_TRUE(bob->waitFor("^call-state Released$")) << bob->transcript();

	// Each peer hears the other's chime only through the mix, since this side sends silence.
	EXPECT_TRUE(heardChime(*bob)) << "bob did not hear carol";
	EXPECT_TRUE(heardChime(*carol)) << "carol did not hear bob";
}

TEST_F(TavrelSip, WithoutAConferenceAPeerHearsOnlyThisSide)
{
	auto bob = peer("bob");
	auto carol = peer("carol");
	ASSERT_TRUE(registered());
	const int toBob = callAnswered(*bob, "bob");
	const int toCarol = callAnswered(*carol, "carol");
	ASSERT_GT(toBob, 0);
	ASSERT_GT(toCarol, 0);
	// bob was held when carol's call came up; taking him off hold puts two plain calls up at once,
	// without a mix.
	ASSERT_EQ(Tavrel_unHold(handle, toBob), 0);
	std::this_thread::sleep_for(2500ms); // as long as the conference above
	Tavrel_hangUp(handle, toBob);
	Tavrel_hangUp(handle, toCarol);
	ASSERT_TRUE(bob->waitFor("^call-state Released$")) << bob->transcript();
	// Without a conference bob must not hear carol's chime.
	EXPECT_FALSE(heardChime(*bob));
}

TEST_F(TavrelSip, HeldCallsJoinAndADestroyedConferenceLeavesThemUpAndHeld)
{
	auto bob = peer("bob");
	auto carol = peer("carol");
	ASSERT_TRUE(registered());
	const int toBob = callAnswered(*bob, "bob");
	const int toCarol = callAnswered(*carol, "carol"); // bob is put on hold for it
	ASSERT_GT(toBob, 0);
	ASSERT_GT(toCarol, 0);
	// The second call holds the first, and carol is then held here too, so both calls join the
	// conference held.
	ASSERT_TRUE(bob->waitFor("^call-state PausedByRemote$")) << bob->transcript();
	ASSERT_EQ(Tavrel_hold(handle, toCarol), 0);
	ASSERT_TRUE(carol->waitFor("^call-state PausedByRemote$")) << carol->transcript();
	ASSERT_EQ(Tavrel_createConference(handle, nullptr, 352, 288, 0), 0);
	ASSERT_EQ(Tavrel_joinToConference(handle, toBob), 0);
	ASSERT_EQ(Tavrel_joinToConference(handle, toCarol), 0);
	// A digit reaching each peer shows that joining brought the held calls' media back.
	EXPECT_TRUE(digitArrives(handle, *bob, toBob)) << bob->transcript();
	EXPECT_TRUE(digitArrives(handle, *carol, toCarol)) << carol->transcript();

	// Hold in conference mode holds every call, and taking them off hold brings them back into the mix.
	EXPECT_EQ(Tavrel_hold(handle, toBob), 0);
	EXPECT_EQ(Tavrel_hold(handle, toCarol), 0);
	EXPECT_TRUE(bob->waitFor("^call-state PausedByRemote$")) << bob->transcript();
	EXPECT_TRUE(carol->waitFor("^call-state PausedByRemote$")) << carol->transcript();
	EXPECT_EQ(Tavrel_unHold(handle, toBob), 0);
	EXPECT_EQ(Tavrel_unHold(handle, toCarol), 0);
	EXPECT_TRUE(digitArrives(handle, *bob, toBob)) << bob->transcript();
	EXPECT_TRUE(digitArrives(handle, *carol, toCarol)) << carol->transcript();

	// The window holds its calls before it ends the conference (here one of them; the other is left to it).
	EXPECT_EQ(Tavrel_hold(handle, toBob), 0);
	EXPECT_TRUE(bob->waitFor("^call-state PausedByRemote$")) << bob->transcript();
	EXPECT_EQ(Tavrel_destroyConference(handle), 0);
	EXPECT_EQ(Tavrel_destroyConference(handle), -1); // once
	// After the conference is gone, joining fails with -1, no call is closed and both peers stay
	// held.
	EXPECT_EQ(Tavrel_joinToConference(handle, toBob), -1);
	EXPECT_TRUE(carol->waitFor("^call-state PausedByRemote$")) << carol->transcript();
	EXPECT_FALSE(events.waitFor([](const Seen &s) { return s.type == TAVREL_INVITE_CLOSED; }, 300ms));
	EXPECT_FALSE(bob->seen("^call-state (End|Released)$")) << bob->transcript();
	EXPECT_FALSE(carol->seen("^call-state (End|Released)$")) << carol->transcript();

	// A held call is taken off hold as usual, and a new conference can be made.
	EXPECT_EQ(Tavrel_unHold(handle, toBob), 0);
	// Unholding works as for any call, and a second conference can be made and joined.
	EXPECT_TRUE(bob->waitFor("^call-state StreamsRunning$")) << bob->transcript();
	EXPECT_TRUE(digitArrives(handle, *bob, toBob)) << bob->transcript();
	ASSERT_EQ(Tavrel_createConference(handle, nullptr, 352, 288, 0), 0);
	EXPECT_EQ(Tavrel_joinToConference(handle, toBob), 0);
	EXPECT_EQ(Tavrel_joinToConference(handle, toCarol), 0);
	EXPECT_TRUE(digitArrives(handle, *carol, toCarol)) << carol->transcript();

	// Ending the instance with a conference up ends its calls.
	Tavrel_unInitialize(handle);
	handle = nullptr;
	EXPECT_TRUE(bob->waitFor("^call-state Released$")) << bob->transcript();
	EXPECT_TRUE(carol->waitFor("^call-state Released$")) << carol->transcript();
}

} // namespace
