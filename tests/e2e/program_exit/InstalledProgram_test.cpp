// The program as installed for everyone: `cmake --install` of this build into a prefix made read-only for all
// (chmod -R a-w), started with a home of its own. The suite runs as root, whom a folder's mode does not stop from
// writing, as root may write to /usr/bin: so it shows whether the installed program itself keeps out of its folder.
// It lays its files out in the home's data folder, signs in at the rig's Kamailio, places a call from its main
// window, and prints nothing on the terminal throughout.
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"

#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "support/EventWait.h"
#include "support/ProgramChild.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "support/TempHome.h"
#include "support/XvfbServer.h"
#include "win/Files.h"

#include "KeyboardInput.h"
#include "ModalWindows.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char *kUser = "alice";
constexpr const char *kCallee = "bob";
constexpr double kMicrophoneHz = 700;
// A short call's worth of the program's voice at the callee, in 20 ms packets.
constexpr int kCallPackets = 50;

// The command's exit status; what it wrote is added to the output when one is given.
int RunShell(const std::string &command, std::string *output = nullptr)
{
	const CommandResult result = RunCommand(command);
	if (output)
		*output += result.output;
	return result.status;
}

// Every file and folder under the folder with its size and change time, to tell whether anything was written there.
std::map<std::string, std::string> Snapshot(const std::string &folder)
{
	std::map<std::string, std::string> files;
	for (const auto &entry : fs::recursive_directory_iterator(folder)) {
		struct stat info {};
		lstat(entry.path().c_str(), &info);
		std::ostringstream state;
		state << info.st_size << " " << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec << " " << info.st_ctim.tv_sec
		      << "." << info.st_ctim.tv_nsec;
		files[entry.path().string()] = state.str();
	}
	return files;
}

// The paths made, changed or gone between two snapshots.
std::string Written(const std::map<std::string, std::string> &before, const std::map<std::string, std::string> &after)
{
	std::string written;
	for (const auto &[path, state] : after)
		if (auto was = before.find(path); was == before.end() || was->second != state)
			written += path + "\n";
	for (const auto &[path, state] : before)
		if (!after.count(path))
			written += path + " (gone)\n";
	return written;
}

class InstalledProgram : public ::testing::Test {
protected:
	// One installation for the suite: installing copies the build's files.
	static void SetUpTestSuite()
	{
		char pattern[] = "/tmp/orvane-prefix-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		s_prefix = new std::string(pattern);
		std::string output;
		ASSERT_EQ(RunShell("cmake --install " + Quoted(ORVANE_BINARY_DIR) + " --prefix " + Quoted(*s_prefix), &output),
		          0)
		    << output;
		ASSERT_EQ(RunShell("chmod -R a-w " + Quoted(*s_prefix), &output), 0) << output;
	}

	static void TearDownTestSuite()
	{
		if (!s_prefix)
			return;
		RunShell("chmod -R u+w " + Quoted(*s_prefix));
		fs::remove_all(*s_prefix);
		delete s_prefix;
		s_prefix = nullptr;
	}

	void SetUp() override
	{
		ASSERT_NE(s_prefix, nullptr);
		ASSERT_TRUE(fs::is_regular_file(Program()));
		m_before = Snapshot(*s_prefix);
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_TRUE(m_screen.start()) << m_screen.error();
	}

	void TearDown() override
	{
		if (m_child > 0) {
			kill(m_child, SIGKILL);
			waitpid(m_child, nullptr, 0);
		}
		m_rig.stop();
	}

	static std::string Program() { return *s_prefix + "/bin/orvane"; }
	// The home's data folder, as the program finds it without XDG_DATA_HOME.
	std::string DataFolder() const { return m_home.path("home/.local/share/Orvane"); }
	std::string Log() const { return ReadTestFile(m_home.path("terminal.log")); }

	// The installed program on the private X server, everything it writes to the terminal into the log; the
	// sound server, when given, its sound server.
	void Start(const PulseRig *sound = nullptr)
	{
		ProgramChild::Changes changes = {"XDG_DATA_HOME", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + m_screen.display()};
		if (sound)
			changes.push_back("PULSE_SERVER=" + sound->server());
		m_child = ProgramChild::Start(Program(), m_home.path("terminal.log"), changes);
		ASSERT_GE(m_child, 0);
	}

	bool Running() { return m_child > 0 && waitpid(m_child, &m_status, WNOHANG) == 0; }

	// SIGTERM, as a desktop session ends it, then a bounded wait for its own exit.
	void EndSession()
	{
		ASSERT_EQ(kill(m_child, SIGTERM), 0);
		ASSERT_TRUE(WaitUntil([&] { return waitpid(m_child, &m_status, WNOHANG) == m_child; }, 30000))
		    << "the program did not end\n"
		    << Log();
		m_child = -1;
		ASSERT_TRUE(WIFEXITED(m_status)) << "ended by a signal: " << (WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0);
		EXPECT_EQ(WEXITSTATUS(m_status), 0) << Log();
	}

	// The account stored with automatic login, through the program's own code, in the database the installed
	// program finds: the rule that picks its folder is the one under test.
	void SeedAutoLoginAccount()
	{
		unsetenv("XDG_DATA_HOME");
		const std::string program = Program(); // mkdtemp's path: ASCII
		SetModuleFileNameForTesting(std::wstring(program.begin(), program.end()));
		m_state.FreshOptions({kRigAudioCodec});
		ASSERT_NO_FATAL_FAILURE(m_state.OpenProgramDatabase());
		theApp().LoadOptions();
		EXPECT_NO_FATAL_FAILURE(SaveAutoLoginAccount(RigAccount(kUser)));
		m_state.Close();
		SetModuleFileNameForTesting(L"");
		ASSERT_TRUE(fs::is_regular_file(DataFolder() + "/data/Data.db"));
	}

	// Only the path of the running program's VoIP module, from /proc/<pid>/maps.
	std::string MappedModule() const
	{
		std::istringstream maps(ReadTestFile("/proc/" + std::to_string(m_child) + "/maps"));
		for (std::string line; std::getline(maps, line);)
			if (const size_t slash = line.find('/');
			    slash != std::string::npos && line.find("liborvane-voip.so") != std::string::npos)
				return line.substr(slash);
		return {};
	}

	static std::string *s_prefix;
	ProgramState m_state;
	TempHome &m_home = m_state.home;
	KamailioRig m_rig;
	XvfbServer m_screen;
	std::map<std::string, std::string> m_before;
	pid_t m_child = -1;
	int m_status = 0;
};

std::string *InstalledProgram::s_prefix = nullptr;

// The first start of a fresh home: the login window, the skin, the language files and the database laid out in
// the home's data folder, nothing in the installation, and nothing said on the terminal.
TEST_F(InstalledProgram, AFirstStartLaysItsFilesOutInTheUsersDataFolderAndWritesNothingWhereItIsInstalled)
{
	Start();
	ASSERT_TRUE(WaitUntil([&] { return CountModalWindows(m_screen.display()) > 0 || !Running(); }, 30000)) << Log();
	ASSERT_TRUE(Running()) << Log();
	for (const char *file : {"/Skins/Orvane/the.xui", "/data/Data.db"})
		EXPECT_TRUE(fs::is_regular_file(DataFolder() + file)) << file;
	EXPECT_TRUE(fs::is_directory(DataFolder() + "/Language")) << "the language files' folder";
	EXPECT_EQ(Written(m_before, Snapshot(*s_prefix)), "") << "the program wrote where it is installed";

	ASSERT_NO_FATAL_FAILURE(EndSession());
	EXPECT_EQ(Written(m_before, Snapshot(*s_prefix)), "") << "the program wrote where it is installed";
	EXPECT_EQ(Log(), "");
}

// A start signed in by itself, then a call placed from the main window as a user dials, answered, with the
// program's voice reaching the callee: the installed module and the data folder's account in use, and the
// terminal empty of the stack's and the skin kit's complaints throughout.
TEST_F(InstalledProgram, ASignInAndACallUseTheDataFolderAndPrintNothingOnTheTerminal)
{
	PulseRig sound(kMicrophoneHz);
	ASSERT_TRUE(sound.start()) << sound.error();
	ASSERT_NO_FATAL_FAILURE(SeedAutoLoginAccount());
	PeerClient callee(kCallee);
	ASSERT_TRUE(callee.start()) << callee.error();
	ASSERT_TRUE(callee.registerUser(kCallee, KamailioRig::password(kCallee))) << callee.transcript();

	Start(&sound);
	ASSERT_TRUE(m_rig.waitForContacts(kUser, 1, 20s))
	    << "not registered; running: " << Running() << " status " << std::hex << m_status << "\n"
	    << Log();
	EXPECT_EQ(MappedModule().rfind(*s_prefix + "/lib/orvane/", 0), 0u) << MappedModule();

	// The server holds the registration a moment before the program has heard of it, and a number entered in
	// that moment is not dialled: the number is entered again until the callee rings.
	bool rang = false;
	for (const auto until = std::chrono::steady_clock::now() + 20s; !rang && std::chrono::steady_clock::now() < until;)
		rang = TypeIntoWindowOf(m_screen.display(), m_child, kCallee) && callee.waitFor("^incoming ", 2s);
	ASSERT_TRUE(rang) << "the callee never rang\n" << callee.transcript() << Log();
	ASSERT_TRUE(callee.command("answer")) << callee.transcript();
	ASSERT_TRUE(callee.waitFor("^audio-codec ", 10s)) << callee.transcript();
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    const auto stats = callee.send("rtp-stats") ? callee.waitFor("^rtp-stats received ", 2s) : std::nullopt;
		    return stats && std::atoi(stats->c_str() + std::strlen("rtp-stats received ")) >= kCallPackets;
	    },
	    10000))
	    << callee.transcript();
	ASSERT_TRUE(callee.command("hangup"));
	ASSERT_TRUE(callee.waitFor("^call-state (End|Released)", 10s)) << callee.transcript();

	ASSERT_NO_FATAL_FAILURE(EndSession());
	EXPECT_EQ(Written(m_before, Snapshot(*s_prefix)), "") << "the program wrote where it is installed";
	EXPECT_EQ(Log(), "");
}

} // namespace
