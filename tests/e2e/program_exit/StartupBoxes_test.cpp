// The end of the session while a start-up message box waits for its user: build/orvane, copied alone into an
// empty folder whose files are damaged one way per case, shows its box on a private Xvfb; SIGTERM then ends it by
// its own exit, with status 0, within a bound.
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"

#include "support/EventWait.h"
#include "support/ProgramChild.h"
#include "support/ProgramFixture.h"
#include "support/XvfbServer.h"

#include "ModalWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A started program: its process, its output, and how it ended.
struct Child {
	pid_t pid = -1;
	int status = 0;
	std::string log;

	bool Running() { return pid > 0 && waitpid(pid, &status, WNOHANG) == 0; }
	// SIGTERM, then a bounded wait for the program to end by itself (the bound is wide for a loaded machine; an
	// exit that ends no modal run never comes).
	bool EndSession()
	{
		if (kill(pid, SIGTERM) != 0)
			return false;
		const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 15000);
		if (ended)
			pid = -1;
		return ended;
	}
	~Child()
	{
		if (pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
	}
};

bool SetImmutable(const std::string &path, bool immutable)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	int flags = 0;
	bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
	if (ok) {
		flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
		ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
	}
	close(fd);
	return ok;
}

class StartupBoxes;

struct BoxCase {
	const char *name;
	// Damages the program's files; may skip.
	std::function<void(StartupBoxes &)> prepare;
	// The modal windows on screen once the box is up (another window may be modal under it).
	int modalWindows = 1;
};

void PrintTo(const BoxCase &c, std::ostream *out) { *out << c.name; }

class StartupBoxes : public ::testing::TestWithParam<BoxCase> {
public:
	static void SetUpTestSuite()
	{
		s_screen = new XvfbServer;
		ASSERT_TRUE(s_screen->start()) << s_screen->error();
	}
	static void TearDownTestSuite()
	{
		delete s_screen;
		s_screen = nullptr;
	}

	void SetUp() override
	{
		fs::create_directories(program());
		fs::copy_file(ORVANE_BINARY_DIR "/orvane", program() + "/orvane");
	}
	void TearDown() override { SetImmutable(program() + "/data/Data.db", false); }

	std::string program() const { return programState.programFolder(); }

	// The account the login window stores for automatic login, through the program's own code and database.
	void SeedAutoLoginAccount()
	{
		programState.UseOwnProgramFolder();
		programState.FreshOptions();
		ASSERT_NO_FATAL_FAILURE(programState.OpenProgramDatabase());
		theApp().LoadOptions();
		UserInfo account;
		account.UserName = account.AuthName = "alice";
		ASSERT_TRUE(Crypto::Encrypt("secret", account.Password));
		account.ProxyServer = "127.0.0.1";
		account.ProxyPort = 5099;
		account.displayName = "alice";
		account.RegVal = 60;
		account.autoLogin = 1;
		account.XMPPUserName = "true";
		account.SIPUri = account.AccountKey();
		theUser() = account;
		ASSERT_TRUE(theApp().SaveAccount());
		programState.Close();
	}

	void Start(Child &child, const std::string &logName)
	{
		child.log = programState.home.path(logName);
		child.pid =
		    ProgramChild::Start(program() + "/orvane", child.log,
		                        ProgramChild::OnDisplay(s_screen->display(), programState.home.path("runtime")));
		ASSERT_GE(child.pid, 0);
	}

	// Started, and its box up (with the modal windows expected); false when it ended first.
	bool StartToTheBox(Child &child, int modalWindows, const std::string &logName = "orvane.log")
	{
		Start(child, logName);
		return WaitUntil([&] { return CountModalWindows(s_screen->display()) >= modalWindows || !child.Running(); },
		                 30000) &&
		       child.Running();
	}

	static void ExpectCleanEnd(Child &child)
	{
		ASSERT_TRUE(child.EndSession()) << "the box kept the program from ending\n" << ReadTestFile(child.log);
		ASSERT_TRUE(WIFEXITED(child.status))
		    << "ended by signal " << (WIFSIGNALED(child.status) ? WTERMSIG(child.status) : 0);
		EXPECT_EQ(WEXITSTATUS(child.status), 0) << ReadTestFile(child.log);
	}

	ProgramState programState;
	static XvfbServer *s_screen;
};

XvfbServer *StartupBoxes::s_screen = nullptr;

const BoxCase kBoxes[] = {
    {"SkinFolderThatIsAFile", [](StartupBoxes &t) { WriteTestFile(t.program() + "/Skins", "not a folder"); }},
    {"DatabaseThatIsAFolder", [](StartupBoxes &t) { fs::create_directories(t.program() + "/data/Data.db/x"); }},
    {"LanguageFolderThatIsAFile", [](StartupBoxes &t) { WriteTestFile(t.program() + "/Language", "not a folder"); }},
    {"TruncatedKeyFile", [](StartupBoxes &) { WriteTestFile(Crypto::KeyFilePath(), "123456789"); }},
    {"ReadOnlyDatabase",
     [](StartupBoxes &t) {
	     ASSERT_NO_FATAL_FAILURE(t.SeedAutoLoginAccount());
	     if (!SetImmutable(t.program() + "/data/Data.db", true))
		     GTEST_SKIP() << "this file system cannot make a file immutable";
     }},
};

TEST_P(StartupBoxes, TheSessionEndAtTheBoxEndsTheProgramCleanly)
{
	GetParam().prepare(*this);
	if (HasFatalFailure() || IsSkipped())
		return;
	Child child;
	ASSERT_TRUE(StartToTheBox(child, GetParam().modalWindows)) << ReadTestFile(child.log);
	ExpectCleanEnd(child);
}

INSTANTIATE_TEST_SUITE_P(, StartupBoxes, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase> &info) { return std::string(info.param.name); });

class SecondStart : public StartupBoxes {};

// A second start while the first waits at its login window says that the program runs already; the session end
// ends both, the second at its box.
TEST_F(SecondStart, TheSessionEndAtTheAlreadyRunningBoxEndsBothCleanly)
{
	Child first, second;
	ASSERT_TRUE(StartToTheBox(first, 1, "first.log")) << ReadTestFile(first.log);
	ASSERT_TRUE(StartToTheBox(second, 2, "second.log")) << ReadTestFile(second.log);
	ExpectCleanEnd(second);
	ExpectCleanEnd(first);
}

} // namespace
