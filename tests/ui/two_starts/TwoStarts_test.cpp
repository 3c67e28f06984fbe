// Two starts at the same moment in a fresh program folder, repeated: the single-instance guard decides before
// either touches a file, so exactly one runs whole (the login window with every text and the skin) and the other
// only says that the program is already running.
#include "calls/LoginWnd.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"

#include "support/ChildRole.h"
#include "support/EventWait.h"
#include "support/TempHome.h"
#include "uikit/UIKit.h"
#include "win/Files.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *ProgramVariable = "ORVANE_TWO_STARTS_PROGRAM";
constexpr const char *GateVariable = "ORVANE_TWO_STARTS_GATE";
constexpr const char *ReleaseVariable = "ORVANE_TWO_STARTS_RELEASE";

void Say(const std::string &line)
{
	std::fputs((line + "\n").c_str(), stdout);
	std::fflush(stdout);
}

// One start, as the program makes it: waits at the gate, then runs start-up. Message boxes and the login window
// are reported on standard output; the login window stays up until the release file exists.
int OneStart()
{
	const std::string program = std::getenv(ProgramVariable);
	const std::string release = std::getenv(ReleaseVariable);
	const int gate = std::atoi(std::getenv(GateVariable));
	char byte;
	while (read(gate, &byte, 1) < 0 && errno == EINTR) {
	}
	close(gate);

	SetModuleFileNameForTesting(CStringFromUtf8(program + "/orvane").GetString());
	SetMessageBoxHandlerForTesting([](const MessageBoxRequest &box) {
		Say("box: " + Utf8FromCString(box.text));
		return IDOK;
	});
	SetModalRunHook([&release](CWnd &window) {
		size_t texts = 0;
		for (size_t i = 0; i < theStrings().Count(); ++i)
			texts += theStrings().At(i).IsEmpty() ? 0 : 1;
		const bool skinned = !LibUIDK::GetSkinFolder().IsEmpty();
		Say("login: " + std::to_string(dynamic_cast<CLoginWnd *>(&window) != nullptr) + " texts " +
		    std::to_string(texts) + " skin " + std::to_string(skinned));
		WaitUntil([&] { return fs::exists(release); }, 60000);
		window.EndDialog(IDCANCEL);
	});
	const BOOL started = theApp().InitInstance();
	Say("started: " + std::to_string(started));
	theApp().ExitInstance();
	return 0;
}

const bool oneStartRegistered = RegisterChildRole("one-start", OneStart);

struct Child {
	pid_t pid = -1;
	std::string output;
	int status = -1;
};

class TwoStarts : public testing::Test {
protected:
	void TearDown() override
	{
		for (Child &child : children)
			if (child.pid > 0 && child.status == -1) {
				kill(child.pid, SIGKILL);
				waitpid(child.pid, nullptr, 0);
			}
	}

	void Spawn(Child &child, const std::string &program, const std::string &release, int gate)
	{
		child.status = -1;
		child.pid = fork();
		ASSERT_GE(child.pid, 0);
		if (child.pid == 0) {
			const int out = open(child.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			dup2(out, 1);
			setenv(ChildRoleVariable, "one-start", 1);
			setenv(ProgramVariable, program.c_str(), 1);
			setenv(ReleaseVariable, release.c_str(), 1);
			// Only the read end goes on into the program (a copy without close-on-exec), so closing the write end
			// here is what opens the gate.
			setenv(GateVariable, std::to_string(dup(gate)).c_str(), 1);
			execl("/proc/self/exe", "two-starts-child", nullptr);
			_exit(127);
		}
	}

	bool Ended(Child &child)
	{
		if (child.status != -1)
			return true;
		int status = 0;
		if (waitpid(child.pid, &status, WNOHANG) != child.pid)
			return false;
		child.status = status;
		return true;
	}

	TempHome home;
	Child children[2];
};

TEST_F(TwoStarts, ExactlyOneRunsWholeAndTheOtherSaysItIsAlreadyRunning)
{
	LanguageStrings source;
	ASSERT_TRUE(LoadLanguageStrings(CString(ORVANE_SOURCE_DIR "/resources/language/SP_CHS.ini"), source));
	size_t sourceTexts = 0;
	for (size_t i = 0; i < source.Count(); ++i)
		sourceTexts += source.At(i).IsEmpty() ? 0 : 1;
	const std::string alreadyRunning = "box: " + Utf8FromCString(source.Get(L"APP_INSTANCE", 37003)) + "\n";
	const std::string wholeStart =
	    "login: 1 texts " + std::to_string(sourceTexts) + " skin 1\nstarted: 0\n"; // the login window is closed

	constexpr int rounds = 6;
	for (int round = 0; round < rounds; ++round) {
		SCOPED_TRACE("round " + std::to_string(round));
		const std::string folder = home.path("round" + std::to_string(round));
		const std::string program = folder + "/program";
		const std::string release = folder + "/release";
		fs::create_directories(program);
		int gate[2];
		ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
		for (int i = 0; i < 2; ++i) {
			children[i].output = folder + "/out" + std::to_string(i);
			Spawn(children[i], program, release, gate[0]);
		}
		close(gate[0]);
		close(gate[1]); // both go at once

		// The loser ends by itself; the winner waits at its login window until released.
		ASSERT_TRUE(WaitUntil([&] { return Ended(children[0]) || Ended(children[1]); }, 30000))
		    << "neither says it is already running";
		const int loser = Ended(children[0]) ? 0 : 1;
		const int winner = 1 - loser;
		const auto atLogin = [&] { return ReadTestFile(children[winner].output).rfind("login:", 0) == 0; };
		ASSERT_TRUE(WaitUntil([&] { return atLogin() || Ended(children[winner]); }, 30000));
		ASSERT_TRUE(atLogin()) << "both ended: " << ReadTestFile(children[0].output)
		                       << ReadTestFile(children[1].output);
		WriteTestFile(release, "");
		ASSERT_TRUE(WaitUntil([&] { return Ended(children[winner]); }, 30000));

		EXPECT_EQ(ReadTestFile(children[loser].output), alreadyRunning + "started: 0\n");
		EXPECT_EQ(ReadTestFile(children[winner].output), wholeStart);
		for (const Child &child : children) {
			EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
		}
		EXPECT_TRUE(fs::is_empty(program + "/Language/Orvane")) << "no language file is left";
	}
}

} // namespace
