/*
 * Exercises the recording back end, which logs each Tavrel_ call with its arguments, returns
 * results the test scripts and raises events into the dispatcher it was initialized with. Every
 * test resets the recording before and after, so calls, results and device lists of one test never
 * reach the next. A Receiver collects each delivered event and the thread that delivered it, and
 * frees them when the test ends. The tests check the order and text of logged calls, unique
 * session ids, scripted results, initialize failures, stale handles, copying into the caller's
 * buffers and event delivery from the calling and another thread.
 */
#include "support/EventNames.h"
#include "tavrel/TavrelRecording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Events are kept rather than freed in OnEvent, so tests can read their fields after delivery and
// even after the instance is gone; the lock guards the pushes made from the second thread.
struct Receiver final : Tavrel::AbstractCallbackDispatcher {
	void OnEvent(SdkEvent *event) override
	{
		std::lock_guard lock(mutex);
		events.push_back(event);
		threads.push_back(std::this_thread::get_id());
	}
	// Events are freed only here, at the end of the test, so each one raised stays readable for
	// every check.
	~Receiver()
	{
		for (SdkEvent *e : events)
			Tavrel_delCallbackParameters(e);
	}
	std::mutex mutex;
	std::vector<SdkEvent *> events;
	std::vector<std::thread::id> threads;
};

class RecordingBackEnd : public testing::Test {
protected:
	void SetUp() override { TavrelRecording::Reset(); }
	void TearDown() override { TavrelRecording::Reset(); }
	// Initializes with a fixed argument list whose logged text the first test compares; the handle
	// is returned even if the checks on it fail.
	TAVREL_HANDLE init()
	{
		int error = -1;
		TAVREL_HANDLE h =
		    Tavrel_initialize(&receiver, 0, 1, "/tmp/log", 5, "Orvane v1.0.0, Build 11212017", 0, 0, &error);
		EXPECT_EQ(error, 0);
		EXPECT_NE(h, nullptr);
		return h;
	}
	Receiver receiver;
};

TEST_F(RecordingBackEnd, LogsEveryCallWithItsArgumentsInOrder)
{
	TAVREL_HANDLE h = init();
	Tavrel_setUser(h, "alice", "Alice Ä", "alice", "pw", "", 0, "", "127.0.0.1", 5099, "", 0, "", 0);
	Tavrel_registerServer(h, 90, 0);
	Tavrel_sendDtmf(h, 3, 0, 11, 160, 0);
	Tavrel_setRemoteVideoWindow(h, 3, nullptr);
	char name[16] = {};
	Tavrel_getPlayoutDeviceName(h, 0, name, 16);
	Tavrel_unInitialize(h);
	// Strings are logged as given, so empty ones leave nothing between commas; the dispatcher
	// shows as "dispatcher", a null window as 0, an output buffer as "buf:" with its size, and the
	// handle not at all.
	const std::vector<std::string> expected = {
	    "Tavrel_initialize(dispatcher, 0, 1, /tmp/log, 5, Orvane v1.0.0, Build 11212017, 0, 0)",
	    "Tavrel_setUser(alice, Alice Ä, alice, pw, , 0, , 127.0.0.1, 5099, , 0, , 0)",
	    "Tavrel_registerServer(90, 0)",
	    "Tavrel_sendDtmf(3, 0, 11, 160, 0)",
	    "Tavrel_setRemoteVideoWindow(3, 0)",
	    "Tavrel_getPlayoutDeviceName(0, buf:16)",
	    "Tavrel_unInitialize()",
	};
	EXPECT_EQ(TavrelRecording::CallTexts(), expected);
	// Every call after initialize records the handle it was given; initialize is skipped because
	// it creates the handle.
	for (const auto &c : TavrelRecording::Calls())
		if (c.function != "Tavrel_initialize") {
			EXPECT_EQ(c.handle, h) << c.function;
		}
	ASSERT_EQ(TavrelRecording::CallsOf("Tavrel_registerServer").size(), 1u);
}

TEST_F(RecordingBackEnd, SessionIdsArePositiveAndNeverReused)
{
	// Call and refer ids come from one series: 3 rounds of 5 of each give 30 ids, all positive and
	// distinct, even across unInitialize and Reset.
	std::set<int> seen;
	for (int round = 0; round < 3; ++round) {
		TAVREL_HANDLE h = init();
		for (int i = 0; i < 5; ++i) {
			const int call = Tavrel_call(h, "100", 1, 1);
			const int refer = Tavrel_acceptRefer(h, 1, "REFER");
			for (int id : {call, refer}) {
				EXPECT_GT(id, 0);
				EXPECT_TRUE(seen.insert(id).second) << id;
			}
		}
		Tavrel_unInitialize(h);
		TavrelRecording::Reset();
	}
}

TEST_F(RecordingBackEnd, ResultsComeFromTheTest)
{
	TAVREL_HANDLE h = init();
	// A pushed result serves the next call only, a set result every call; with neither,
	// Tavrel_call gives a new session id and Tavrel_hold gives 0.
	TavrelRecording::PushResult("Tavrel_call", -1);
	TavrelRecording::SetResult("Tavrel_refer", 3);
	TavrelRecording::SetResult("Tavrel_getMicVolume", 200);
	EXPECT_EQ(Tavrel_call(h, "100", 1, 1), -1);
	EXPECT_GT(Tavrel_call(h, "100", 1, 1), 0); // the pushed result was used once
	EXPECT_EQ(Tavrel_refer(h, 1, "200"), 3);
	EXPECT_EQ(Tavrel_refer(h, 1, "200"), 3);
	EXPECT_EQ(Tavrel_getMicVolume(h), 200);
	EXPECT_EQ(Tavrel_hold(h, 1), 0);
}

TEST_F(RecordingBackEnd, InitializeFailuresAsScripted)
{
	// A result set for initialize makes it return no handle and report that number as the error;
	// SetInitializeErrorWithHandle returns a handle and still reports its error.
	TavrelRecording::SetResult("Tavrel_initialize", 7);
	int error = 0;
	EXPECT_EQ(Tavrel_initialize(&receiver, 0, 0, "", 5, "", 0, 0, &error), nullptr);
	EXPECT_EQ(error, 7);
	TavrelRecording::Reset();
	TavrelRecording::SetInitializeErrorWithHandle(4);
	TAVREL_HANDLE h = Tavrel_initialize(&receiver, 0, 0, "", 5, "", 0, 0, &error);
	EXPECT_NE(h, nullptr);
	EXPECT_EQ(error, 4);
	// One instance at a time.
	EXPECT_EQ(Tavrel_initialize(&receiver, 0, 0, "", 5, "", 0, 0, &error), nullptr);
	// A second initialize while an instance lives fails with error 2.
	EXPECT_EQ(error, 2);
}

TEST_F(RecordingBackEnd, StaleOrNullHandleFailsAndIsStillLogged)
{
	TAVREL_HANDLE h = init();
	Tavrel_unInitialize(h);
	// The unInitialized handle and null both fail: ids are not positive, setUser is nonzero,
	// counts and volume are 0.
	for (TAVREL_HANDLE bad : {h, TAVREL_HANDLE(nullptr)}) {
		EXPECT_LE(Tavrel_call(bad, "100", 1, 1), 0);
		EXPECT_LE(Tavrel_acceptRefer(bad, 1, ""), 0);
		EXPECT_NE(Tavrel_setUser(bad, "a", "", "", "", "", 0, "", "x", 0, "", 0, "", 0), 0);
		EXPECT_EQ(Tavrel_getNumOfPlayoutDevices(bad), 0);
		EXPECT_EQ(Tavrel_getMicVolume(bad), 0);
	}
	// Failing calls are still logged: one Tavrel_call entry per bad handle, two in all.
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_call").size(), 2u);
	EXPECT_EQ(TavrelRecording::CurrentHandle(), nullptr);
	// A new instance gets a new handle: the old one stays stale.
	TAVREL_HANDLE again = init();
	EXPECT_NE(again, h);
	EXPECT_LE(Tavrel_call(h, "100", 1, 1), 0);
}

TEST_F(RecordingBackEnd, DeviceListsFillTheCallersBuffers)
{
	TAVREL_HANDLE h = init();
	TavrelRecording::SetPlayoutDevices({"Lautsprecher Süd", "Speaker 2"});
	TavrelRecording::SetRecordingDevices({"Mic"});
	TavrelRecording::SetVideoCaptureDevices({{"cam-id-0", "Kamera 你好"}});
	EXPECT_EQ(Tavrel_getNumOfPlayoutDevices(h), 2);
	EXPECT_EQ(Tavrel_getNumOfRecordingDevices(h), 1);
	EXPECT_EQ(Tavrel_getNumOfVideoCaptureDevices(h), 1);
	char name[512] = {};
	EXPECT_EQ(Tavrel_getPlayoutDeviceName(h, 0, name, sizeof name), 0);
	EXPECT_STREQ(name, "Lautsprecher Süd");
	char small[6];
	std::memset(small, 'x', sizeof small);
	// A size of 4 copies three characters and the terminator; the byte past the given size keeps
	// its 'x', so nothing is written beyond it.
	Tavrel_getPlayoutDeviceName(h, 1, small, 4);
	EXPECT_STREQ(small, "Spe");
	EXPECT_EQ(small[4], 'x');
	// Index 1 is past the only recording device, so the call fails with -1.
	EXPECT_EQ(Tavrel_getRecordingDeviceName(h, 1, name, sizeof name), -1);
	char id[512] = {};
	// Video devices are pairs of id and name, each copied into its own buffer.
	EXPECT_EQ(Tavrel_getVideoCaptureDeviceName(h, 0, id, sizeof id, name, sizeof name), 0);
	EXPECT_STREQ(id, "cam-id-0");
	EXPECT_STREQ(name, "Kamera 你好");
}

TEST_F(RecordingBackEnd, RaisedEventsReachTheDispatcherWithTheirValues)
{
	TAVREL_HANDLE h = init();
	TavrelEventFields f;
	f.type = TAVREL_INVITE_INCOMING;
	f.sessionId = 4;
	f.displayName = "Grüße 你好";
	f.remoteUri = "bob@127.0.0.1";
	f.video = true;
	ASSERT_TRUE(TavrelRecording::RaiseEvent(f));
	f.type = TAVREL_INVITE_CLOSED;
	// This event is delivered on another thread, as the thread ids checked below show.
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(f));
	ASSERT_EQ(receiver.events.size(), 2u);
	EXPECT_EQ(receiver.threads[0], std::this_thread::get_id());
	EXPECT_NE(receiver.threads[1], std::this_thread::get_id());
	char text[512] = {};
	receiver.events[0]->GetDisplayName(text, sizeof text);
	EXPECT_STREQ(text, "Grüße 你好");
	EXPECT_EQ(TavrelEventType(receiver.events[1]->GetType()), TAVREL_INVITE_CLOSED);

	// Events stay valid after the instance is gone; no new ones come.
	Tavrel_unInitialize(h);
	std::memset(text, 0, sizeof text);
	receiver.events[0]->GetRemoteUri(text, sizeof text);
	EXPECT_STREQ(text, "bob@127.0.0.1");
	// Comparing LiveCount before and after shows that the raise refused after unInitialize creates
	// no event.
	const int live = SdkEvent::LiveCount();
	EXPECT_FALSE(TavrelRecording::RaiseEvent(f));
	EXPECT_EQ(SdkEvent::LiveCount(), live);
}

} // namespace
