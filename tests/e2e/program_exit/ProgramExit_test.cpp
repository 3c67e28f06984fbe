// The program as a user runs it: build/orvane copied alone into an empty folder, started headless with an
// account that signs in by itself at the rig's Kamailio, and ended as a desktop session ends it (SIGTERM): it
// leaves through its own exit, unregistered, with nothing left behind.
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"

#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "support/EventWait.h"
#include "support/ProgramChild.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "support/XvfbServer.h"
#include "win/Files.h"

#include "ModalWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ProgramExit : public ::testing::Test {
protected:
	void SetUp() override
	{
		fs::create_directories(program());
		fs::copy_file(ORVANE_BINARY_DIR "/orvane", program() + "/orvane");
		ASSERT_TRUE(rig.start()) << rig.error();
	}

	void TearDown() override
	{
		if (child > 0) {
			kill(child, SIGKILL);
			waitpid(child, nullptr, 0);
		}
		rig.stop();
	}

	std::string program() const { return programState.programFolder(); }

	// The account stored as the login window stores a remembered one with automatic login, through the
	// program's own start-up code, in the program's own database.
	void SeedAutoLoginAccount(const std::string &user, const std::string &password)
	{
		programState.UseOwnProgramFolder();
		programState.FreshOptions();
		ASSERT_NO_FATAL_FAILURE(programState.OpenProgramDatabase());
		theApp().LoadOptions();
		ASSERT_NO_FATAL_FAILURE(SaveAutoLoginAccount(RigAccount(user, "127.0.0.1", password)));
		programState.Close();
	}

	// display: the X server to show the windows on; empty for the offscreen platform.
	void Start(const std::string &display = std::string())
	{
		child = ProgramChild::Start(program() + "/orvane", home.path("orvane.log"),
		                            ProgramChild::OnDisplay(display, home.path("runtime")));
		ASSERT_GE(child, 0);
	}

	bool Running() { return child > 0 && waitpid(child, &status, WNOHANG) == 0; }

	// True once the process catches SIGTERM (its handler is installed), from /proc/<pid>/status.
	bool CatchesSigterm() const
	{
		const std::string text = ReadTestFile("/proc/" + std::to_string(child) + "/status");
		const size_t at = text.find("SigCgt:");
		if (at == std::string::npos)
			return false;
		const unsigned long long caught = std::stoull(text.substr(at + 7), nullptr, 16);
		return caught & (1ull << (SIGTERM - 1));
	}

	// SIGTERM, then a bounded wait for the program to end by itself. The exit itself takes at most a few seconds
	// (the un-REGISTER is waited for up to 2 s); the bound is wide for a loaded machine.
	bool EndSession()
	{
		if (kill(child, SIGTERM) != 0)
			return false;
		const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 30000);
		if (ended)
			child = -1;
		return ended;
	}

	// Processes still running the program's file.
	std::vector<std::string> ProgramProcesses() const
	{
		std::vector<std::string> found;
		const fs::path file = fs::path(program()) / "orvane";
		for (const auto &entry : fs::directory_iterator("/proc")) {
			std::error_code error;
			const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
			if (!error && exe == file)
				found.push_back(entry.path().filename().string());
		}
		return found;
	}

	std::vector<std::string> LanguageFilesLeft() const
	{
		std::vector<std::string> left;
		const fs::path folder = fs::path(program()) / "Language" / "Orvane";
		if (fs::is_directory(folder))
			for (const auto &entry : fs::directory_iterator(folder))
				left.push_back(entry.path().filename().string());
		return left;
	}

	std::string Log() const { return ReadTestFile(home.path("orvane.log")); }

	// The shared objects of the running program whose path holds any of the parts.
	std::vector<std::string> MappedObjectsNamed(std::initializer_list<const char *> parts) const
	{
		std::vector<std::string> found;
		std::istringstream maps(ReadTestFile("/proc/" + std::to_string(child) + "/maps"));
		for (std::string line; std::getline(maps, line);) {
			const size_t slash = line.find('/');
			if (slash == std::string::npos)
				continue;
			const std::string file = line.substr(slash);
			for (const char *part : parts)
				if (file.find(part) != std::string::npos && std::find(found.begin(), found.end(), file) == found.end())
					found.push_back(file);
		}
		return found;
	}

	ProgramState programState;
	TempHome &home = programState.home;
	KamailioRig rig;
	pid_t child = -1;
	int status = 0;
};

TEST_F(ProgramExit, SignsInByItselfAndTheSessionEndUnregistersAndLeavesNothing)
{
	SeedAutoLoginAccount("alice", "alicepw");
	Start();
	ASSERT_TRUE(rig.waitForContacts("alice", 1, 20s)) << "not registered; running: " << Running() << "\n" << Log();
	ASSERT_TRUE(Running());
	// The VoIP stack came with the first sign-in (the login window test shows it absent before).
	EXPECT_FALSE(MappedObjectsNamed({"liborvane-voip.so"}).empty());
	EXPECT_FALSE(MappedObjectsNamed({"liblinphone"}).empty());

	ASSERT_TRUE(EndSession()) << "the program did not end";
	ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
	EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
	EXPECT_TRUE(rig.waitForContacts("alice", 0, 5s)) << "still registered after the exit";
	EXPECT_TRUE(ProgramProcesses().empty());
	EXPECT_TRUE(LanguageFilesLeft().empty()) << LanguageFilesLeft().front();
	EXPECT_TRUE(fs::is_regular_file(program() + "/data/Data.db"));
	EXPECT_TRUE(fs::is_regular_file(program() + "/Skins/Orvane/the.xui"));
}

TEST_F(ProgramExit, TheSessionEndAfterACallLeavesTheRegistrarsLocationTableEmpty)
{
	SeedAutoLoginAccount("alice", "alicepw");
	Start();
	ASSERT_TRUE(rig.waitForContacts("alice", 1, 20s)) << "not registered; running: " << Running() << "\n" << Log();
	PeerClient bob("bob");
	ASSERT_TRUE(bob.start()) << bob.error();
	ASSERT_TRUE(bob.registerUser("bob", "bobpw")) << bob.transcript();
	// The program rings; the caller gives up, and the session ends right after.
	ASSERT_TRUE(bob.command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(bob.waitFor("^call-state OutgoingRinging", 10s)) << bob.transcript() << Log();
	ASSERT_TRUE(bob.command("hangup"));
	ASSERT_TRUE(bob.waitFor("^call-state (End|Released)", 10s)) << bob.transcript();
	ASSERT_TRUE(Running()) << Log();

	ASSERT_TRUE(EndSession()) << "the program did not end";
	ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
	EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
	bool read = false;
	std::vector<KamailioRig::Contact> left;
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    left = rig.locations(&read);
		    return read && std::none_of(left.begin(), left.end(), [](auto &c) { return c.aor == "alice"; });
	    },
	    5000))
	    << "alice is still at the registrar after the exit: " << (left.empty() ? "" : left.front().address);
}

TEST_F(ProgramExit, AWrongPasswordLeavesItWaitingAtTheLoginWindowUntilTheSessionEnds)
{
	SeedAutoLoginAccount("bob", "wrong");
	XvfbServer screen;
	ASSERT_TRUE(screen.start()) << screen.error();
	Start(screen.display());
	// The refusal signs out, says why and brings the login window back: the program waits for its user there,
	// unregistered.
	ASSERT_TRUE(WaitUntil([&] { return CountModalWindows(screen.display()) > 0 || !Running(); }, 30000)) << Log();
	EXPECT_EQ(rig.contactCount("bob"), 0);
	ASSERT_TRUE(Running()) << Log();

	ASSERT_TRUE(EndSession()) << "the login window kept the program from ending\n" << Log();
	ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
	EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
	EXPECT_TRUE(ProgramProcesses().empty());
	EXPECT_TRUE(LanguageFilesLeft().empty());
	EXPECT_EQ(rig.contactCount("bob"), 0);
}

// The end of the session during start-up: at the first login window of a fresh folder, before the message loop
// runs, the program still leaves by its own exit.
TEST_F(ProgramExit, TheSessionEndAtTheStartUpLoginWindowEndsItCleanly)
{
	XvfbServer screen;
	ASSERT_TRUE(screen.start()) << screen.error();
	Start(screen.display());
	ASSERT_TRUE(WaitUntil([&] { return CatchesSigterm() || !Running(); }, 10000)) << Log();
	ASSERT_TRUE(WaitUntil([&] { return CountModalWindows(screen.display()) > 0 || !Running(); }, 30000)) << Log();
	ASSERT_TRUE(Running()) << Log();
	// The windows paint without OpenGL: neither Qt's GLX integration nor a driver (with LLVM) is loaded.
	const std::vector<std::string> openGl =
	    MappedObjectsNamed({"xcb-glx-integration", "xcb-egl-integration", "_dri.so", "libLLVM", "libgallium"});
	EXPECT_TRUE(openGl.empty()) << openGl.front();
	// Nor the VoIP stack: it is loaded at the first sign-in.
	const std::vector<std::string> voip = MappedObjectsNamed({"liborvane-voip", "liblinphone", "libmediastreamer"});
	EXPECT_TRUE(voip.empty()) << voip.front();
	ASSERT_TRUE(EndSession()) << "the login window kept the program from ending\n" << Log();
	ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
	EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
	EXPECT_TRUE(ProgramProcesses().empty());
	EXPECT_TRUE(LanguageFilesLeft().empty());
	// A start in a fresh folder, to its end, prints nothing on the terminal.
	EXPECT_EQ(Log(), "");
}

} // namespace
