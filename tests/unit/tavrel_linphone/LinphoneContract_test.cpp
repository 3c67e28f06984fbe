// The contract of the liblinphone back end that needs no peer: handles, ids, event lifetime, threads.
#include "support/EventNames.h"
#include "support/TempHome.h"
#include "tavrel/Tavrel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Receiver final : Tavrel::AbstractCallbackDispatcher {
	void OnEvent(SdkEvent *event) override
	{
		std::lock_guard lock(mutex);
		events.push_back(event);
		threads.insert(std::this_thread::get_id());
		changed.notify_all();
	}
	bool waitFor(int type, std::chrono::milliseconds timeout)
	{
		std::unique_lock lock(mutex);
		return changed.wait_for(lock, timeout, [&] {
			for (SdkEvent *e : events)
				if (e->GetType() == type)
					return true;
			return false;
		});
	}
	size_t count()
	{
		std::lock_guard lock(mutex);
		return events.size();
	}
	~Receiver()
	{
		for (SdkEvent *e : events)
			Tavrel_delCallbackParameters(e);
	}
	std::mutex mutex;
	std::condition_variable changed;
	std::vector<SdkEvent *> events;
	std::set<std::thread::id> threads;
};

TAVREL_HANDLE start(Receiver &receiver)
{
	int error = -1;
	TAVREL_HANDLE h = Tavrel_initialize(&receiver, 0, 0, "", 5, "Orvane test", 0, 0, &error);
	EXPECT_EQ(error, 0);
	EXPECT_NE(h, nullptr);
	return h;
}

// Every function with a handle that is not (or no longer) an instance: nothing happens, nothing crashes.
void callEverything(TAVREL_HANDLE h)
{
	char buffer[16];
	char second[16];
	EXPECT_NE(Tavrel_setUser(h, "a", "A", "a", "pw", "", 0, "", "127.0.0.1", 5099, "", 0, "", 0), 0);
	EXPECT_NE(Tavrel_registerServer(h, 90, 0), 0);
	Tavrel_unRegisterServer(h);
	Tavrel_enableCheckMwi(h, 1);
	EXPECT_LE(Tavrel_call(h, "100", 1, 1), 0);
	Tavrel_answerCall(h, 1, 1);
	Tavrel_rejectCall(h, 1, 486);
	Tavrel_hangUp(h, 1);
	Tavrel_hold(h, 1);
	Tavrel_unHold(h, 1);
	EXPECT_NE(Tavrel_refer(h, 1, "200"), 0);
	EXPECT_LE(Tavrel_acceptRefer(h, 1, ""), 0);
	Tavrel_rejectRefer(h, 1);
	Tavrel_sendDtmf(h, 1, 0, 5, 160, 0);
	Tavrel_setRemoteVideoWindow(h, 1, nullptr);
	Tavrel_setLocalVideoWindow(h, nullptr);
	Tavrel_displayLocalVideo(h, 1);
	EXPECT_NE(Tavrel_sendVideo(h, 1, 1), 0);
	Tavrel_setVideoResolution(h, 352, 288);
	Tavrel_setVideoBitrate(h, 256);
	Tavrel_showVideoCaptureSettingsDialogBox(h, "", 0, "", nullptr, 200, 200);
	EXPECT_NE(Tavrel_createConference(h, nullptr, 352, 288, 0), 0);
	Tavrel_joinToConference(h, 1);
	Tavrel_destroyConference(h);
	Tavrel_startRecord(h, 1, "/nonexistent", "record_audio_file", 1, 1, 3, 125, 1);
	Tavrel_stopRecord(h, 1);
	Tavrel_sendOutOfDialogMessage(h, "sip:b@127.0.0.1", "text", "plain", "x", 1);
	Tavrel_presenceSubscribeContact(h, "sip:b@127.0.0.1", "Hello");
	Tavrel_presenceAcceptSubscribe(h, 1);
	Tavrel_presenceRejectSubscribe(h, 1);
	Tavrel_presenceOnline(h, 1, "Available");
	Tavrel_presenceOffline(h, 1);
	Tavrel_clearAudioCodec(h);
	Tavrel_addAudioCodec(h, 0);
	Tavrel_clearVideoCodec(h);
	Tavrel_addVideoCodec(h, 34);
	EXPECT_EQ(Tavrel_isCodecAvailable(h, 0, 0), -1);
	EXPECT_EQ(Tavrel_hasSetting(h, TAVREL_SETTING_AGC), -1);
	Tavrel_enableAEC(h, 1);
	Tavrel_enableAGC(h, 1);
	Tavrel_enableVAD(h, 1);
	Tavrel_enableCNG(h, 1);
	Tavrel_setAudioQos(h, 1, 46, 0);
	Tavrel_setVideoQos(h, 1, 34);
	Tavrel_setRtpPortRange(h, 10000, 10100, 20000, 20100);
	Tavrel_enableSessionTimer(h, 1800, 0);
	Tavrel_setRtpKeepAlive(h, 1, 126, 5000);
	Tavrel_setSrtpPolicy(h, 2);
	Tavrel_enableCallForward(h, 0, "300");
	Tavrel_disableCallForward(h);
	EXPECT_EQ(Tavrel_getNumOfPlayoutDevices(h), 0);
	EXPECT_EQ(Tavrel_getNumOfRecordingDevices(h), 0);
	EXPECT_EQ(Tavrel_getNumOfVideoCaptureDevices(h), 0);
	std::memset(buffer, 'x', sizeof buffer);
	EXPECT_NE(Tavrel_getPlayoutDeviceName(h, 0, buffer, sizeof buffer), 0);
	EXPECT_NE(Tavrel_getRecordingDeviceName(h, 0, buffer, sizeof buffer), 0);
	EXPECT_NE(Tavrel_getVideoCaptureDeviceName(h, 0, buffer, sizeof buffer, second, sizeof second), 0);
	EXPECT_EQ(buffer[0], 'x');
	Tavrel_setAudioDeviceId(h, 0, 0);
	Tavrel_setVideoDeviceId(h, 0);
	EXPECT_EQ(Tavrel_getMicVolume(h), 0);
	EXPECT_EQ(Tavrel_getSpeakerVolume(h), 0);
	Tavrel_setMicVolume(h, 100);
	Tavrel_setSpeakerVolume(h, 100);
	Tavrel_muteMicrophone(h, 1);
	Tavrel_muteSpeaker(h, 1);
	Tavrel_audioPlayLoopbackTest(h, 1);
	Tavrel_audioPlayLoopbackTest(h, 0);
	Tavrel_unInitialize(h);
}

class LinphoneContract : public testing::Test {
protected:
	TempHome home;
};

TEST_F(LinphoneContract, NullAndStaleHandlesDoNothing)
{
	callEverything(nullptr);
	Receiver receiver;
	TAVREL_HANDLE h = start(receiver);
	Tavrel_unInitialize(h);
	callEverything(h);
	// A forged handle next to the live one is just as stale.
	TAVREL_HANDLE live = start(receiver);
	callEverything(reinterpret_cast<TAVREL_HANDLE>(reinterpret_cast<std::uintptr_t>(live) + 1));
	EXPECT_EQ(Tavrel_getMicVolume(live), 128);
	Tavrel_unInitialize(live);
	EXPECT_EQ(receiver.count(), 0u);
}

TEST_F(LinphoneContract, OneInstanceAtATimeAndNewHandles)
{
	Receiver receiver;
	TAVREL_HANDLE first = start(receiver);
	int error = 0;
	EXPECT_EQ(Tavrel_initialize(&receiver, 0, 0, "", 5, "", 0, 0, &error), nullptr);
	EXPECT_EQ(error, 2);
	EXPECT_EQ(Tavrel_initialize(nullptr, 0, 0, "", 5, "", 0, 0, &error), nullptr);
	EXPECT_NE(error, 0);
	Tavrel_unInitialize(first);
	TAVREL_HANDLE second = start(receiver);
	EXPECT_NE(second, first);
	Tavrel_unInitialize(second);
}

// The stack made ready before the sign-in is the instance the matching initialise hands out, with the
// initialise's dispatcher; an initialise with other arguments makes its own.
TEST_F(LinphoneContract, AnInstanceMadeReadyIsTakenByTheMatchingInitialise)
{
	const std::string folder = home.path("ready");
	std::filesystem::create_directories(folder);
	Tavrel_prepare(0, 3, folder.c_str(), 5, "Orvane test");
	EXPECT_TRUE(std::filesystem::exists(folder + "/tavrel.log")) << "the stack was not set up before the initialise";
	Receiver receiver;
	int error = -1;
	TAVREL_HANDLE h = Tavrel_initialize(&receiver, 0, 3, folder.c_str(), 5, "Orvane test", 0, 0, &error);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(error, 0);
	ASSERT_EQ(Tavrel_setUser(h, "alice", "", "", "pw", "127.0.0.1", 0, "", "127.0.0.1", 5, "", 0, "", 0), 0);
	ASSERT_EQ(Tavrel_registerServer(h, 2, 0), 0);
	EXPECT_TRUE(receiver.waitFor(TAVREL_REGISTER_FAILURE, std::chrono::seconds(10))) << "no event reached it";
	Tavrel_unInitialize(h);

	Tavrel_prepare(0, 0, "", 5, "Orvane test");
	TAVREL_HANDLE other = Tavrel_initialize(&receiver, 2, 0, "", 5, "Orvane test", 0, 0, &error);
	EXPECT_NE(other, nullptr);
	EXPECT_EQ(error, 0);
	EXPECT_EQ(Tavrel_getMicVolume(other), 128);
	Tavrel_unInitialize(other);
}

// A preparation that comes while an initialise is making its stack makes none beside it (two stacks being made
// at once aborted the program at sign-in when loading the module outlasted the sign-in timer).
TEST_F(LinphoneContract, APreparationDuringAnInitialiseMakesNoSecondStack)
{
	const std::string signingIn = home.path("signing-in"), late = home.path("late");
	std::filesystem::create_directories(signingIn);
	std::filesystem::create_directories(late);
	Receiver receiver;
	TAVREL_HANDLE h = nullptr;
	std::thread initialise([&] {
		int error = -1;
		h = Tavrel_initialize(&receiver, 0, 3, signingIn.c_str(), 5, "Orvane test", 0, 0, &error);
	});
	// The stack's log is opened as its making starts; the preparation comes while it goes on.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!std::filesystem::exists(signingIn + "/tavrel.log") && std::chrono::steady_clock::now() < end)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	Tavrel_prepare(0, 3, late.c_str(), 5, "Orvane test");
	initialise.join();
	ASSERT_NE(h, nullptr);
	EXPECT_FALSE(std::filesystem::exists(late + "/tavrel.log")) << "a second stack was made beside the signed-in one";
	Tavrel_unInitialize(h);
}

TEST_F(LinphoneContract, SessionIdsArePositiveAndNeverReused)
{
	std::set<int> seen;
	Receiver receiver;
	for (int round = 0; round < 2; ++round) {
		TAVREL_HANDLE h = start(receiver);
		EXPECT_LE(Tavrel_call(h, "bob", 1, 1), 0) << "no account yet";
		// A server that is not there: the INVITEs go nowhere, but each call still gets its id.
		ASSERT_EQ(Tavrel_setUser(h, "alice", "Alice", "alice", "pw", "127.0.0.1", 0, "", "127.0.0.1", 5, "", 0, "", 0),
		          0);
		for (int i = 0; i < 3; ++i) {
			const int id = Tavrel_call(h, "bob", 1, 1);
			EXPECT_GT(id, 0);
			EXPECT_TRUE(seen.insert(id).second) << id;
			Tavrel_hangUp(h, id);
			Tavrel_hangUp(h, id); // twice is harmless
		}
		Tavrel_unInitialize(h);
	}
}

TEST_F(LinphoneContract, EventsComeOnTheSdkThreadAndOutliveTheInstance)
{
	Receiver receiver;
	TAVREL_HANDLE h = start(receiver);
	ASSERT_EQ(Tavrel_setUser(h, "alice", "", "", "pw", "127.0.0.1", 0, "", "127.0.0.1", 5, "", 0, "", 0), 0);
	// Nobody answers on that port: the failure is reported once the wait runs out.
	ASSERT_EQ(Tavrel_registerServer(h, 2, 0), 0);
	ASSERT_TRUE(receiver.waitFor(TAVREL_REGISTER_FAILURE, std::chrono::seconds(10)));
	EXPECT_EQ(receiver.threads.count(std::this_thread::get_id()), 0u);
	Tavrel_unInitialize(h);
	const size_t after = receiver.count();
	std::this_thread::sleep_for(std::chrono::milliseconds(300)); // nothing may arrive once it is gone
	EXPECT_EQ(receiver.count(), after);
	SdkEvent *e = receiver.events.front();
	EXPECT_EQ(TavrelEventType(e->GetType()), TAVREL_REGISTER_FAILURE);
	EXPECT_GE(e->GetStatusCode(), 400);
	char text[512] = {};
	EXPECT_GT(e->GetStatusText(text, sizeof text), 0);
	const int live = SdkEvent::LiveCount();
	Tavrel_delCallbackParameters(e);
	Tavrel_delCallbackParameters(e);
	EXPECT_EQ(SdkEvent::LiveCount(), live - 1);
	receiver.events.erase(receiver.events.begin());
}

// Of the stack's installed plugins only the H.264 codec comes into the process: another one there would bring
// Qt Quick and QML with it.
TEST_F(LinphoneContract, OnlyTheH264PluginOfTheStacksIsLoaded)
{
	const auto pluginsMapped = [] {
		std::vector<std::string> found;
		std::ifstream maps("/proc/self/maps");
		for (std::string line; std::getline(maps, line);)
			for (const char *part : {"/mediastreamer/plugins/", "libQt5Quick", "libQt5Qml"})
				if (line.find(part) != std::string::npos && line.find("/libmsopenh264.so") == std::string::npos)
					found.push_back(line.substr(line.find('/')));
		return found;
	};
	if (!pluginsMapped().empty())
		GTEST_SKIP() << "loaded by an earlier test of this process: " << pluginsMapped().front();
	Receiver receiver;
	TAVREL_HANDLE h = start(receiver);
	ASSERT_NE(h, nullptr);
	const std::vector<std::string> loaded = pluginsMapped();
	EXPECT_TRUE(loaded.empty()) << loaded.front();
	Tavrel_unInitialize(h);
}

TEST_F(LinphoneContract, DispatcherMayCallBackAndUnInitializeFromItsThread)
{
	struct Reentrant final : Tavrel::AbstractCallbackDispatcher {
		void OnEvent(SdkEvent *event) override
		{
			volume = Tavrel_getMicVolume(handle); // a call from the SDK thread must not deadlock
			Tavrel_unInitialize(handle);
			Tavrel_delCallbackParameters(event);
			std::lock_guard lock(mutex);
			done = true;
			changed.notify_all();
		}
		TAVREL_HANDLE handle = nullptr;
		int volume = -1;
		bool done = false;
		std::mutex mutex;
		std::condition_variable changed;
	} receiver;
	int error = 0;
	receiver.handle = Tavrel_initialize(&receiver, 0, 0, "", 5, "", 0, 0, &error);
	ASSERT_NE(receiver.handle, nullptr);
	Tavrel_setUser(receiver.handle, "alice", "", "", "pw", "127.0.0.1", 0, "", "127.0.0.1", 5, "", 0, "", 0);
	Tavrel_registerServer(receiver.handle, 2, 0);
	std::unique_lock lock(receiver.mutex);
	ASSERT_TRUE(receiver.changed.wait_for(lock, std::chrono::seconds(60), [&] { return receiver.done; }));
	EXPECT_EQ(receiver.volume, 128);
	lock.unlock();
	// The instance is gone: a new one can start once the old thread has finished (which, with the core torn down
	// on a loaded machine, can take seconds).
	Receiver other;
	TAVREL_HANDLE h = nullptr;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!h && std::chrono::steady_clock::now() < deadline) {
		h = Tavrel_initialize(&other, 0, 0, "", 5, "", 0, 0, &error);
		if (!h)
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	EXPECT_NE(h, nullptr);
	Tavrel_unInitialize(h);
}

// The SDK thread of the instance that leaves in leaveRightAfterUnInitializeFromTheSdkThread.
pid_t g_leavingSdkThread = 0;

// The last exit handler to run: the SDK thread must be gone by then, before the statics are destroyed.
void checkSdkThreadGoneAtExit()
{
	constexpr int kTries = 50; // 500 ms: far below the stop's 2 s drain, far above a joined thread's exit
	const std::string task = "/proc/self/task/" + std::to_string(g_leavingSdkThread);
	for (int i = 0; i < kTries && std::filesystem::exists(task); ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	if (std::filesystem::exists(task)) {
		std::fputs("the SDK thread still ran while the process's statics were destroyed\n", stderr);
		_exit(3);
	}
}

// Answers the first request on socket with 200 OK and every later one with nothing.
void acceptOneRegister(int socket)
{
	char request[4096];
	sockaddr_in from{};
	socklen_t length = sizeof from;
	const ssize_t n = recvfrom(socket, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &length);
	if (n <= 0)
		return;
	std::istringstream lines(std::string(request, static_cast<size_t>(n)));
	std::string answer = "SIP/2.0 200 OK\r\n";
	for (std::string line; std::getline(lines, line) && line != "\r";) {
		const std::string name = line.substr(0, line.find(':'));
		if (name == "To")
			line.insert(line.find_last_not_of('\r') + 1, ";tag=registrar");
		if (name == "Via" || name == "From" || name == "To" || name == "Call-ID" || name == "CSeq" || name == "Contact")
			answer += line + "\n";
	}
	answer += "Expires: 60\r\nContent-Length: 0\r\n\r\n";
	sendto(socket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&from), length);
}

// In a child: an instance uninitialised from its own thread, and the process leaving at once. The registrar takes
// the REGISTER and never answers the un-REGISTER, so the stop drains for its whole time.
void leaveRightAfterUnInitializeFromTheSdkThread()
{
	struct Leaver final : Tavrel::AbstractCallbackDispatcher {
		void OnEvent(SdkEvent *event) override
		{
			std::lock_guard lock(mutex);
			if (!done) {
				g_leavingSdkThread = gettid();
				Tavrel_unInitialize(handle);
				done = true;
				changed.notify_all();
			}
			Tavrel_delCallbackParameters(event);
		}
		TAVREL_HANDLE handle = nullptr;
		bool done = false;
		std::mutex mutex;
		std::condition_variable changed;
	};
	const int registrar = socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof address;
	if (bind(registrar, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
	    getsockname(registrar, reinterpret_cast<sockaddr *>(&address), &length) != 0)
		_exit(4);
	std::thread(acceptOneRegister, registrar).detach();
	std::atexit(checkSdkThreadGoneAtExit); // before the layer arranges anything, so it runs after it
	static Leaver leaver;                  // the stop still under way may reach it until the very end
	int error = 0;
	leaver.handle = Tavrel_initialize(&leaver, 0, 0, "", 5, "", 0, 0, &error);
	if (!leaver.handle)
		_exit(5);
	Tavrel_setUser(leaver.handle, "alice", "", "", "pw", "127.0.0.1", 0, "", "127.0.0.1", ntohs(address.sin_port), "",
	               0, "", 0);
	Tavrel_registerServer(leaver.handle, 60, 0);
	std::unique_lock lock(leaver.mutex);
	if (!leaver.changed.wait_for(lock, std::chrono::seconds(10), [] { return leaver.done; }))
		_exit(6);
	lock.unlock();
	std::exit(0);
}

TEST_F(LinphoneContract, ProcessLeavingRightAfterAnUnInitializeFromTheSdkThreadEndsCleanly)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child starts afresh, with no SDK thread of the parent's
	EXPECT_EXIT(leaveRightAfterUnInitializeFromTheSdkThread(), testing::ExitedWithCode(0),
	            testing::Not(testing::HasSubstr("Sanitizer")));
}

TEST_F(LinphoneContract, DeviceNamesFitTheBufferAndVolumesAreClamped)
{
	Receiver receiver;
	TAVREL_HANDLE h = start(receiver);
	const int n = Tavrel_getNumOfPlayoutDevices(h);
	ASSERT_GT(n, 0); // silence stands in when there is no sound card
	char name[8];
	std::memset(name, 'x', sizeof name);
	EXPECT_EQ(Tavrel_getPlayoutDeviceName(h, 0, name, 4), 0);
	EXPECT_EQ(name[3], '\0');
	EXPECT_EQ(name[4], 'x');
	EXPECT_NE(Tavrel_getPlayoutDeviceName(h, n, name, 4), 0);
	Tavrel_setMicVolume(h, 300);
	EXPECT_EQ(Tavrel_getMicVolume(h), 255);
	Tavrel_setSpeakerVolume(h, -4);
	EXPECT_EQ(Tavrel_getSpeakerVolume(h), 0);
	EXPECT_EQ(Tavrel_clearAudioCodec(h), 0);
	EXPECT_EQ(Tavrel_addAudioCodec(h, 0), 0);
	EXPECT_EQ(Tavrel_addAudioCodec(h, 101), 0);
	EXPECT_NE(Tavrel_addAudioCodec(h, 55), 0);
	Tavrel_unInitialize(h);
}

} // namespace

TEST_F(LinphoneContract, SigningInAgainWritesEachLogLineOnce)
{
	const std::string folder = home.path("logs");
	std::filesystem::create_directories(folder);
	Receiver receiver;
	for (int round = 0; round < 3; ++round) {
		int error = -1;
		TAVREL_HANDLE h = Tavrel_initialize(&receiver, 0, 3, folder.c_str(), 5, "Orvane test", 0, 0, &error);
		ASSERT_NE(h, nullptr);
		Tavrel_unInitialize(h);
	}
	std::istringstream log(ReadTestFile(folder + "/tavrel.log"));
	std::string line, previous;
	int lines = 0, repeated = 0;
	while (std::getline(log, line)) {
		++lines;
		if (line == previous)
			++repeated;
		previous = line;
	}
	ASSERT_GT(lines, 20);
	// A second file output writes every line twice in a row; some equal neighbours are real
	// (about one in twenty here).
	EXPECT_LT(repeated * 5, lines) << repeated << " of " << lines << " lines repeat the one before";
}

// At the most detailed level the log holds digest lines: only the user may read it, new or found readable.
TEST_F(LinphoneContract, TheLogFileIsReadableByTheUserOnly)
{
	namespace fs = std::filesystem;
	for (const bool existed : {false, true}) {
		SCOPED_TRACE(existed ? "found 0644" : "new");
		const std::string folder = home.path(existed ? "old-logs" : "new-logs");
		fs::create_directories(folder);
		const std::string file = folder + "/tavrel.log";
		if (existed) {
			std::ofstream(file) << "earlier line\n";
			fs::permissions(file, fs::perms(0644));
		}
		Receiver receiver;
		int error = -1;
		TAVREL_HANDLE h = Tavrel_initialize(&receiver, 0, 3, folder.c_str(), 5, "Orvane test", 0, 0, &error);
		ASSERT_NE(h, nullptr);
		Tavrel_unInitialize(h);
		ASSERT_TRUE(fs::is_regular_file(file));
		EXPECT_EQ(int(fs::status(file).permissions() & fs::perms::all), 0600);
		const std::string text = ReadTestFile(file);
		EXPECT_NE(text.find("liblinphone-"), std::string::npos) << "nothing of the stack was written";
		if (existed) {
			EXPECT_EQ(text.rfind("earlier line\n", 0), 0u) << "the earlier lines were not kept";
		}
	}
}
