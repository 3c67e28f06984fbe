// Many calls in a row through the SDK: nothing piles up, and nothing comes after un-initialising.
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "support/TempHome.h"
#include "tavrel/Tavrel.h"
#include "tavrel/private/linphone/PulseLocking.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class Counter final : public Tavrel::AbstractCallbackDispatcher {
public:
	void OnEvent(SdkEvent *event) override
	{
		std::lock_guard lock(m_mutex);
		m_types.push_back({event->GetType(), event->GetSessionId()});
		Tavrel_delCallbackParameters(event);
		m_changed.notify_all();
	}
	bool waitFor(int type, int session, std::chrono::milliseconds timeout)
	{
		std::unique_lock lock(m_mutex);
		return m_changed.wait_for(lock, timeout, [&] {
			for (auto &[t, s] : m_types)
				if (t == type && (!session || s == session))
					return true;
			return false;
		});
	}
	size_t size()
	{
		std::lock_guard lock(m_mutex);
		return m_types.size();
	}
	int count(int type)
	{
		std::lock_guard lock(m_mutex);
		int n = 0;
		for (auto &[t, s] : m_types)
			n += t == type;
		return n;
	}

private:
	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::vector<std::pair<int, int>> m_types;
};

long rssKb()
{
	std::ifstream in("/proc/self/statm");
	long size = 0, resident = 0;
	in >> size >> resident;
	return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the resident size is made of (private, mapped files, shared memory such as a sound server's pool), for
// the printed figures.
std::string residentParts()
{
	std::ifstream in("/proc/self/status");
	std::string key, parts;
	long kb = 0;
	while (in >> key) {
		if ((key == "RssAnon:" || key == "RssFile:" || key == "RssShmem:") && in >> kb)
			parts += (parts.empty() ? "" : ", ") + key + " " + std::to_string(kb) + " kB";
		in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
	}
	return parts;
}

size_t heapInUseKb() { return mallinfo2().uordblks / 1024; }

// The warm-up runs at least this many calls, and for as long as the stack holds an ended call, so the measure
// starts at the working size the calls that follow keep; bounded in count.
constexpr int kWarmUpCalls = 60;
constexpr auto kStackHoldsEndedCall = std::chrono::seconds(35);
constexpr int kMostWarmUpCalls = 600;
constexpr int kCalls = 200;

TEST(TavrelSoak, TwoHundredCallsInARowLeaveNothingBehind)
{
	TempHome home;
	// By hand, ORVANE_SOAK_SOUND=1 makes every call open and close a private sound server's streams, as the
	// program's do; the stack's sound-server plugin then now and then stalls or aborts under load, so the
	// suite's own run takes the silence path (no sound device) and measures the SIP and media layers alone.
	const char *sound = std::getenv("ORVANE_SOAK_SOUND");
	const bool withSound = sound && std::string(sound) == "1";
	PulseRig pulse(1000);
	if (withSound) {
		ASSERT_TRUE(pulse.start()) << pulse.error();
		pulse.useInThisProcess();
	}
	KamailioRig rig;
	ASSERT_TRUE(rig.start()) << rig.error();
	PeerClient bob("bob");
	ASSERT_TRUE(bob.start()) << bob.error();
	ASSERT_TRUE(bob.registerUser("bob", KamailioRig::password("bob")));
	ASSERT_TRUE(bob.command("autoanswer on"));

	const int liveBefore = SdkEvent::LiveCount();
	Counter events;
	int error = -1;
	TAVREL_HANDLE h = Tavrel_initialize(&events, TAVREL_TRANSPORT_UDP, 0, "", 5, "Orvane soak", 0, 0, &error);
	ASSERT_NE(h, nullptr);
	ASSERT_EQ(Tavrel_setUser(h, "alice", "Alice", "alice", "alicepw", "", 0, "", "127.0.0.1", KamailioRig::kPort, "", 0,
	                         "", 0),
	          0);
	ASSERT_EQ(Tavrel_setAudioDeviceId(h, 0, 0), 0);
	char microphone[512] = {};
	ASSERT_EQ(Tavrel_getRecordingDeviceName(h, 0, microphone, sizeof microphone), 0);
	if (withSound) {
		ASSERT_NE(std::string(microphone).find(PulseRig::kMicrophone), std::string::npos) << microphone;
	}
	ASSERT_EQ(Tavrel_registerServer(h, 60, 0), 0);
	ASSERT_TRUE(events.waitFor(TAVREL_REGISTER_SUCCESS, 0, 10s));

	const auto deadline = std::chrono::steady_clock::now() + 120s;
	std::vector<int> sessions;
	auto callOnce = [&](int i) {
		ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "call " << i;
		const int session = Tavrel_call(h, "bob", 1, 1);
		ASSERT_GT(session, sessions.empty() ? 0 : sessions.back()) << "call " << i;
		sessions.push_back(session);
		ASSERT_TRUE(events.waitFor(TAVREL_INVITE_ANSWERED, session, 10s)) << "call " << i;
		ASSERT_EQ(Tavrel_hangUp(h, session), 0);
		ASSERT_TRUE(bob.waitFor("^call-state Released$", 10s)) << "call " << i;
	};
	// The stack keeps each ended call until its SIP transactions time out (32 s over UDP), so the process grows
	// to its working size over the first calls (and sets up the media threads' allocator arenas, the codecs and
	// its caches); the allocator keeps those pages for the calls that follow. The measure starts after them: how
	// many calls that takes depends on the machine's speed, as the held calls are those of the last 32 s.
	int warmUpCalls = 0;
	const auto warmUpStart = std::chrono::steady_clock::now();
	while (warmUpCalls < kMostWarmUpCalls &&
	       (warmUpCalls < kWarmUpCalls || std::chrono::steady_clock::now() - warmUpStart < kStackHoldsEndedCall)) {
		ASSERT_NO_FATAL_FAILURE(callOnce(warmUpCalls));
		++warmUpCalls;
	}
	malloc_trim(0);
	const long firstRss = rssKb();
	const std::string firstParts = residentParts();
	const size_t firstHeap = heapInUseKb();
	for (int i = 0; i < kCalls; ++i)
		ASSERT_NO_FATAL_FAILURE(callOnce(warmUpCalls + i));
	EXPECT_EQ(events.count(TAVREL_INVITE_ANSWERED), warmUpCalls + kCalls);
	EXPECT_EQ(events.count(TAVREL_INVITE_FAILURE), 0);
	EXPECT_EQ(events.count(TAVREL_INVITE_CLOSED), 0); // every call was hung up here
	// Every sound stream the calls opened was used, closed and released under its main loop's lock.
	EXPECT_EQ(PulseLocking::CallsWithoutLoop(), 0);
	// Every ended call is forgotten: none of the ids can be acted on any more.
	for (int session : sessions)
		ASSERT_EQ(Tavrel_hangUp(h, session), -1) << session;

	// Once the stack has let go of the ended calls the heap is back where it was; then compare what the process
	// holds, with the freed memory handed back to the system first.
	const auto settled = std::chrono::steady_clock::now() + 60s;
	while (heapInUseKb() > firstHeap && std::chrono::steady_clock::now() < settled)
		std::this_thread::sleep_for(500ms);
	malloc_trim(0);
	const long lastRss = rssKb();
	EXPECT_LE(heapInUseKb(), firstHeap) << "before " << firstHeap << " kB in use";
	EXPECT_LE(lastRss, firstRss + firstRss / 10) << "before " << firstRss << " kB, after " << lastRss << " kB";
	std::printf("soak: RSS after %d warm-up calls %ld kB, after %d calls %ld kB; heap in use %zu kB, then %zu kB\n",
	            warmUpCalls, firstRss, kCalls, lastRss, firstHeap, heapInUseKb());
	std::printf("soak: resident before (%s), after (%s)\n", firstParts.c_str(), residentParts().c_str());

	Tavrel_unInitialize(h);
	const size_t after = events.size();
	// A call attempt on the old handle must not wake anything up either.
	EXPECT_LE(Tavrel_call(h, "bob", 1, 1), 0);
	EXPECT_FALSE(bob.waitFor("^incoming", 1s));
	EXPECT_EQ(events.size(), after);
	EXPECT_EQ(SdkEvent::LiveCount(), liveBefore);
}

} // namespace
