// Registering with a server that never answers: the failure comes as event 2 within half the expiry.
#include "rig/SipUdpSocket.h"
#include "support/TempHome.h"
#include "tavrel/Tavrel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// One event as the test needs it: type, status code and arrival time on the monotonic clock, so
// that durations are not skewed by wall-clock changes.
struct Reported {
	int type = 0, code = 0;
	Clock::time_point at;
};

// Events arrive on the SDK's thread; each is copied and handed back with
// Tavrel_delCallbackParameters before the lock is taken, and the test thread reads the copies
// under the same mutex.
class Receiver final : public Tavrel::AbstractCallbackDispatcher {
public:
	void OnEvent(SdkEvent *event) override
	{
		Reported r{event->GetType(), event->GetStatusCode(), Clock::now()};
		Tavrel_delCallbackParameters(event);
		std::lock_guard lock(m_mutex);
		m_events.push_back(r);
		m_changed.notify_all();
	}
	// Returns every event seen so far once at least one has arrived, or whatever is there
	// (possibly nothing) when the timeout runs out; the tests then insist on exactly one.
	std::vector<Reported> waitForAny(std::chrono::milliseconds timeout)
	{
		std::unique_lock lock(m_mutex);
		m_changed.wait_for(lock, timeout, [&] { return !m_events.empty(); });
		return m_events;
	}
	std::vector<Reported> all()
	{
		std::lock_guard lock(m_mutex);
		return m_events;
	}

private:
	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::vector<Reported> m_events;
};

class TavrelDeadServer : public testing::Test {
protected:
	void TearDown() override
	{
		// handle stays null when registerAt was never reached, so nothing is uninitialized then.
		if (handle)
			Tavrel_unInitialize(handle);
	}
	// Registers alice at 127.0.0.1:port with the given expiry; gives when the request went out.
	Clock::time_point registerAt(int port, int expires)
	{
		int error = -1;
		handle = Tavrel_initialize(&events, TAVREL_TRANSPORT_UDP, 0, "", 5, "Orvane test", 0, 0, &error);
		EXPECT_NE(handle, nullptr);
		EXPECT_EQ(error, 0);
		EXPECT_EQ(
		    Tavrel_setUser(handle, "alice", "Alice", "alice", "alicepw", "", 0, "", "127.0.0.1", port, "", 0, "", 0),
		    0);
		// Taken just before the register call, so the measured delay starts when the request goes
		// out.
		const auto sent = Clock::now();
		EXPECT_EQ(Tavrel_registerServer(handle, expires, 0), 0);
		return sent;
	}

	TempHome home;
	Receiver events;
	TAVREL_HANDLE handle = nullptr;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST_F(TavrelDeadServer, SilentServerGivesRequestTimeoutAtHalfTheExpiry)
{
	SipUdpSocket server; // takes every request and answers none
	ASSERT_TRUE(server.valid());
	const int expires = 6;
	const auto sent = registerAt(server.localPort(), expires);
	auto request = server.receive(5s);
	ASSERT_TRUE(request);
	EXPECT_EQ(request->rfind("REGISTER ", 0), 0u) << *request;

	// The wait is the full expiry, twice the expected delay, so a late report is still seen and
	// then fails the bound check.
	const auto seen = events.waitForAny(std::chrono::seconds(expires));
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].type, TAVREL_REGISTER_FAILURE);
	EXPECT_EQ(seen[0].code, 408);
	const double after = seconds(seen[0].at - sent);
	// With expires 6, half the expiry is 3 s; the report must come between 2.8 and 4.0 s after the
	// request.
	EXPECT_GE(after, expires / 2.0 - 0.2);
	EXPECT_LE(after, expires / 2.0 + 1.0);
}

TEST_F(TavrelDeadServer, ClosedPortFailsWithinHalfTheExpiry)
{
	int port = 0;
	{
		SipUdpSocket probe; // a free port, closed again at once
		ASSERT_TRUE(probe.valid());
		port = probe.localPort();
	}
	const int expires = 6;
	const auto sent = registerAt(port, expires);
	const auto seen = events.waitForAny(std::chrono::seconds(expires));
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].type, TAVREL_REGISTER_FAILURE);
	// Only the failure class is checked, not the code, and only an upper bound on the time, so an
	// early failure on the closed port passes.
	EXPECT_GE(seen[0].code, 400);
	EXPECT_LE(seconds(seen[0].at - sent), expires / 2.0 + 1.0);
}

} // namespace
