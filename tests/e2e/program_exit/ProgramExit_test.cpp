// The program as a user runs it: build/orvane copied alone into an empty folder (or installed, or packaged),
// started headless with an account that signs in by itself at the rig's Kamailio, and ended as a desktop session
// ends it (SIGTERM): it leaves through its own exit, unregistered, with nothing left behind and nothing printed.
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"

#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/XvfbServer.h"
#include "win/Files.h"

#include "ModalWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A shell command's exit status and what it wrote (both streams).
struct CommandResult {
	int status = -1;
	std::string output;
};
CommandResult RunCommand(const std::string &command)
{
	CommandResult result;
	FILE *pipe = popen((command + " 2>&1").c_str(), "r");
	if (!pipe)
		return result;
	char buffer[4096];
	for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
		result.output.append(buffer, n);
	result.status = pclose(pipe);
	return result;
}

std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// Nothing under the folder can be written any more: by mode, and for a test run as root (whom modes do not stop)
// through a read-only mount of the folder over itself in the program's own mount namespace. The command to start
// the program through; empty when the modes are enough.
std::vector<std::string> MakeReadOnly(const std::string &folder)
{
	for (const auto &entry : fs::recursive_directory_iterator(folder))
		fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
		                fs::perm_options::remove);
	fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
	                fs::perm_options::remove);
	if (geteuid() != 0)
		return {};
	return {
	    "unshare", "-m",  "sh", "-c", "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$2\"",
	    "sh",      folder};
}

void MakeWritableAgain(const std::string &folder)
{
	std::error_code ignored;
	fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add, ignored);
	for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
	     it.increment(ignored))
		fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
}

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
	// program's own start-up code, in the program's own database (in folder, when one is given).
	void SeedAutoLoginAccount(const std::string &user, const std::string &password, const std::string &folder = "")
	{
		if (folder.empty())
			programState.UseOwnProgramFolder();
		else
			SetModuleFileNameForTesting(std::wstring(folder.begin(), folder.end()) + L"/orvane");
		programState.FreshOptions();
		ASSERT_NO_FATAL_FAILURE(programState.OpenProgramDatabase());
		theApp().LoadOptions();
		UserInfo account;
		account.UserName = user;
		account.AuthName = user;
		ASSERT_TRUE(Crypto::Encrypt(password, account.Password));
		account.ProxyServer = "127.0.0.1";
		account.ProxyPort = KamailioRig::kPort;
		account.displayName = user;
		account.RegVal = 60;
		account.Transport = 0; // UDP, where the rig listens
		account.autoLogin = 1;
		account.XMPPUserName = "true"; // remembered: the password is stored
		account.SIPUri = account.AccountKey();
		theUser() = account;
		ASSERT_TRUE(theApp().SaveAccount());
		programState.Close();
		SetModuleFileNameForTesting(L"");
	}

	// How the program is started: which program file, through which command before it, with which HOME (empty:
	// the test's, with its XDG folders; otherwise that home alone, as another user's session has it).
	struct Launch {
		std::string program;
		std::vector<std::string> before;
		std::string home;
	};

	// display: the X server to show the windows on; empty for the offscreen platform.
	void Start(const std::string &display = std::string(), const Launch &launch = {})
	{
		std::vector<std::string> argv = launch.before;
		argv.push_back(launch.program.empty() ? program() + "/orvane" : launch.program);
		std::vector<char *> args;
		for (std::string &arg : argv)
			args.push_back(arg.data());
		args.push_back(nullptr);
		const std::string log = home.path("orvane.log");
		child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			dup2(out, 1);
			dup2(out, 2);
			if (display.empty()) {
				setenv("QT_QPA_PLATFORM", "offscreen", 1);
			} else {
				setenv("QT_QPA_PLATFORM", "xcb", 1);
				setenv("DISPLAY", display.c_str(), 1);
				// As a desktop session has it; Qt complains on the terminal without one.
				const std::string runtime = home.path("runtime");
				mkdir(runtime.c_str(), 0700);
				setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
			}
			if (!launch.home.empty()) {
				setenv("HOME", launch.home.c_str(), 1);
				for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
					unsetenv(name);
			}
			execvp(args[0], args.data());
			_exit(127);
		}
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
	// The start, the main window with its lists, the call and the exit print nothing on the terminal.
	EXPECT_EQ(Log(), "");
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

// Installed into a prefix nobody may write to, as a package installs it for every user: the program starts as a
// user with only a home of their own, lays its files out in that home's data folder, and signs in from there
// with its VoIP module from the prefix. The start and the session print nothing on the terminal.
TEST_F(ProgramExit, InstalledReadOnlyItKeepsEachUsersFilesInTheirHomeAndSignsIn)
{
	const std::string prefix = home.path("prefix");
	const CommandResult install =
	    RunCommand("cmake --install " + Quoted(ORVANE_BINARY_DIR) + " --prefix " + Quoted(prefix));
	ASSERT_EQ(install.status, 0) << install.output;
	const std::string module = prefix + "/lib/orvane/liborvane-voip.so";
	for (const std::string &file :
	     {prefix + "/bin/orvane", module, prefix + "/share/icons/hicolor/48x48/apps/orvane.png",
	      prefix + "/share/icons/hicolor/256x256/apps/orvane.png"})
		EXPECT_TRUE(fs::is_regular_file(file)) << file;
	const std::string entry = ReadTestFile(prefix + "/share/applications/orvane.desktop");
	EXPECT_NE(entry.find("\nExec=" + prefix + "/bin/orvane %u\n"), std::string::npos) << entry;
	EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/sip;\n"), std::string::npos) << entry;
	EXPECT_NE(entry.find("\nIcon=orvane\n"), std::string::npos) << entry;

	Launch launch{prefix + "/bin/orvane", MakeReadOnly(prefix), home.path("user")};
	fs::create_directories(launch.home);
	const std::string data = launch.home + "/.local/share/Orvane";
	struct Restore {
		std::string folder;
		~Restore() { MakeWritableAgain(folder); }
	} restore{prefix};

	// A first start: the login window, and the files of the program's folder in the user's data folder.
	{
		XvfbServer screen;
		ASSERT_TRUE(screen.start()) << screen.error();
		Start(screen.display(), launch);
		ASSERT_TRUE(WaitUntil([&] { return CountModalWindows(screen.display()) > 0 || !Running(); }, 30000)) << Log();
		ASSERT_TRUE(Running()) << Log();
		for (const char *file : {"Skins/Orvane/the.xui", "Skins/Orvane/ScrollBar_N.bmp", "data/Data.db"})
			EXPECT_TRUE(fs::is_regular_file(data + "/" + file)) << file;
		EXPECT_TRUE(fs::is_directory(data + "/RecordFiles"));
		ASSERT_TRUE(EndSession()) << Log();
		EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
		EXPECT_EQ(Log(), "");
	}

	// With an account that signs in by itself: at the rig, through the installed module.
	SeedAutoLoginAccount("alice", "alicepw", data);
	Start("", launch);
	ASSERT_TRUE(rig.waitForContacts("alice", 1, 20s)) << "not registered; running: " << Running() << "\n" << Log();
	EXPECT_FALSE(MappedObjectsNamed({module.c_str()}).empty());
	ASSERT_TRUE(EndSession()) << Log();
	EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
	EXPECT_EQ(Log(), "");
}

// The Debian package of the same build: the installed files under /usr, the entry naming /usr/bin/orvane, and
// the packages it needs at run time, those its libraries come from and those loaded without being linked.
TEST(DebianPackage, HoldsTheProgramItsModuleEntryAndIconAndNamesWhatItNeeds)
{
	TempHome home;
	const std::string out = home.path("package");
	const CommandResult pack =
	    RunCommand("cpack -G DEB --config " + Quoted(ORVANE_BINARY_DIR "/CPackConfig.cmake") + " -B " + Quoted(out));
	ASSERT_EQ(pack.status, 0) << pack.output;
	std::string package;
	for (const auto &file : fs::directory_iterator(out))
		if (file.path().extension() == ".deb")
			package = file.path().string();
	ASSERT_FALSE(package.empty()) << pack.output;
	EXPECT_EQ(fs::path(package).filename().string().rfind("orvane_", 0), 0u) << package;

	const CommandResult contents = RunCommand("dpkg-deb --contents " + Quoted(package));
	ASSERT_EQ(contents.status, 0) << contents.output;
	for (const char *file :
	     {"./usr/bin/orvane", "./usr/lib/orvane/liborvane-voip.so", "./usr/share/applications/orvane.desktop",
	      "./usr/share/icons/hicolor/48x48/apps/orvane.png", "./usr/share/icons/hicolor/256x256/apps/orvane.png"})
		EXPECT_NE(contents.output.find(std::string(" ") + file + "\n"), std::string::npos) << file << "\n"
		                                                                                   << contents.output;

	const CommandResult entry = RunCommand("dpkg-deb --fsys-tarfile " + Quoted(package) +
	                                       " | tar -xOf - ./usr/share/applications/orvane.desktop");
	EXPECT_NE(entry.output.find("\nExec=/usr/bin/orvane %u\n"), std::string::npos) << entry.output;

	const CommandResult depends = RunCommand("dpkg-deb --field " + Quoted(package) + " Depends");
	ASSERT_EQ(depends.status, 0) << depends.output;
	for (const char *needed : {"liblinphone10", "libbctoolbox1", "libqt5widgets5", "libqt5multimedia5 ", "libsqlite3-0",
	                           "libc6", "linphone-common", "libqt5multimedia5-plugins", "qttranslations5-l10n",
	                           "fonts-dejavu-core", "fonts-wqy-microhei"})
		EXPECT_NE(depends.output.find(needed), std::string::npos) << needed << " in " << depends.output;
}

} // namespace
