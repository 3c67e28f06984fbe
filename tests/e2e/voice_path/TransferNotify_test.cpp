// A transfer whose transferee's first NOTIFY overtakes its 202 to the REFER (they travel apart, so a loaded path
// reorders them now and then), played deterministically by sipp: every NOTIFY is answered 200 and the line shows the
// call transferred, not hung up.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "rig/KamailioRig.h"
#include "rig/RunFolder.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "uikit/SkinButton.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using W = CCallPhonesWnd;

constexpr const char *kTransferee = "dave"; // played by sipp
constexpr int kTransferWaitMs = 15000;
constexpr int kTransferredText = 30021; // the line's status once its call was handed over
const std::filesystem::path kScenarios = std::filesystem::path(__FILE__).parent_path();

// Binds a UDP socket on loopback to port 0 so the kernel picks a free port, reads that port back
// with getsockname and closes the socket; returns 0 if the socket, bind or getsockname fails.
int FreeUdpPort()
{
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof address;
	int port = 0;
	if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
	    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
		port = ntohs(address.sin_port);
	if (fd >= 0)
		close(fd);
	return port;
}

// One sipp run of a scenario against the rig, its messages traced into the folder.
class Sipp {
public:
	// Keeps a reference to the folder, so the RunFolder must outlive this Sipp.
	Sipp(const RunFolder &folder, const std::string &name) : m_folder(folder), m_name(name) {}
	// A sipp still running when the object goes, for example after a failed assertion, is killed
	// and reaped here; finished sets m_pid to -1 once it has reaped the process, so it is not
	// waited for twice.
	~Sipp()
	{
		if (m_pid > 0) {
			kill(m_pid, SIGKILL);
			waitpid(m_pid, nullptr, 0);
		}
	}

	bool start(std::vector<std::string> args)
	{
		args.insert(args.begin(), {"/usr/bin/sipp", "-sf", (kScenarios / ("sipp-" + m_name + ".xml")).string(), "-i",
		                           "127.0.0.1", "-m", "1", "-nostdin", "-timeout", "30s", "-trace_msg", "-message_file",
		                           messages(), "-trace_err", "-error_file", m_folder.file(m_name + "-errors.log")});
		m_pid = fork();
		// In the child, stdout goes to <name>.out and stderr is appended to the same file; argv
		// points into the child's copy of args, which lives until execv replaces the process. If
		// execv fails the child exits 127, and finished reports 127.
		if (m_pid == 0) {
			const std::string out = m_folder.file(m_name + ".out");
			freopen(out.c_str(), "w", stdout);
			freopen(out.c_str(), "a", stderr);
			std::vector<char *> argv;
			for (std::string &arg : args)
				argv.push_back(arg.data());
			argv.push_back(nullptr);
			execv(argv[0], argv.data());
			_exit(127);
		}
		return m_pid > 0;
	}

	// Its exit status once it ended within the time, or nothing.
	std::optional<int> finished(int timeoutMs)
	{
		int status = 0;
		// Polls without blocking until the child is reaped; on timeout the process keeps running
		// and m_pid is kept, so the destructor still kills it.
		if (!WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeoutMs))
			return std::nullopt;
		m_pid = -1;
		// A sipp ended by a signal reports -1, never a plain exit status.
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	std::string messages() const { return m_folder.file(m_name + "-messages.log"); }
	std::string transcript() const
	{
		std::ostringstream all;
		for (const std::string &file :
		     {messages(), m_folder.file(m_name + "-errors.log"), m_folder.file(m_name + ".out")})
			all << std::ifstream(file).rdbuf() << "\n";
		return all.str();
	}

private:
	const RunFolder &m_folder;
	std::string m_name;
	pid_t m_pid = -1;
};

// The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice in
// "aaa".
int Count(const std::string &text, const std::string &what)
{
	int n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		++n;
	return n;
}

TEST(TransferNotify, ANotifyAheadOfTheReferAcceptanceIsTakenAndTheCallShowsTransferred)
{
	// The expected status text is looked up in the loaded English strings, so this must run before
	// that comparison.
	ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish());
	KamailioRig rig;
	ASSERT_TRUE(rig.start()) << rig.error();
	RunFolder folder("orvane-sipp");
	// The same port is both dave's registered contact and the port the transferee's sipp listens
	// on (-p), so the call to dave reaches that sipp.
	const int port = FreeUdpPort();
	ASSERT_GT(port, 0);
	const std::string server = "127.0.0.1:" + std::to_string(KamailioRig::kPort);
	const std::string password = KamailioRig::password(kTransferee);
	{
		Sipp registration(folder, "register");
		ASSERT_TRUE(registration.start({server, "-s", kTransferee, "-au", kTransferee, "-ap", password, "-key",
		                                "contact_port", std::to_string(port)}));
		ASSERT_EQ(registration.finished(kTransferWaitMs), 0) << registration.transcript();
	}
	Sipp transferee(folder, "notify-before-accepted");
	ASSERT_TRUE(transferee.start(
	    {"-p", std::to_string(port), "-s", kTransferee, "-mi", "127.0.0.1", "-mp", std::to_string(FreeUdpPort())}));

	ProgramState program;
	ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(program, {&DatabaseSchema::History}));
	ASSERT_NO_FATAL_FAILURE(SignInAtRig(program, rig, RigAccount("alice")));
	CCallPhonesWnd *lines = program.mainFrame->GetCallPhonesWnd();
	ASSERT_NE(lines, nullptr);
	// SetCheck alone sends no notification, so the state is flipped first and BN_CLICKED is then
	// sent as a real click would send it; an ASSERT failure here returns only from the lambda.
	const auto toggle = [&](UINT id) {
		auto *box = dynamic_cast<CSkinButton *>(lines->GetDlgItem(int(id)));
		ASSERT_NE(box, nullptr) << id;
		box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
		lines->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(box->m_hWnd));
	};
	// Rereads the whole message trace on each poll until the text has appeared at least the given
	// number of times.
	const auto traced = [&](const std::string &what, int times) {
		return WaitUntil(
		    [&] {
			    std::ostringstream text;
			    text << std::ifstream(transferee.messages()).rdbuf();
			    return Count(text.str(), what) >= times;
		    },
		    kTransferWaitMs);
	};

	lines->SetComboText(AnsiToWide(kTransferee));
	CWnd *dial = lines->GetDlgItem(int(W::IDC_BTN_DIAL));
	ASSERT_NE(dial, nullptr);
	lines->SendMessage(WM_COMMAND, MAKEWPARAM(W::IDC_BTN_DIAL, BN_CLICKED), LPARAM(dial->m_hWnd));
	ASSERT_TRUE(traced("ACK sip:", 1)) << transferee.transcript();
	// The line takes the answer (which resets the transfer box) before the transfer starts.
	ASSERT_TRUE(WaitUntil([&] { return lines->GetSession(1).m_info.m_startTick != 0; }, kTransferWaitMs));
	toggle(W::IDC_CHK_TRANSFER); // holds the call while the target is typed
	// The second ACK in the trace acknowledges the hold re-INVITE, so the call is held before the
	// target is typed.
	ASSERT_TRUE(traced("ACK sip:", 2)) << transferee.transcript();
	lines->SetComboText(L"carol");
	// Unchecking the box hands the call over to the typed target.
	toggle(W::IDC_CHK_TRANSFER);

	// Exit status 0 means sipp ran the scenario to its end.
	const std::optional<int> result = transferee.finished(kTransferWaitMs);
	EXPECT_EQ(result, 0) << "the transferee's script did not run through:\n" << transferee.transcript();
	// The transcript must hold no 491 Request Pending response.
	EXPECT_EQ(Count(transferee.transcript(), "SIP/2.0 491"), 0) << transferee.transcript();
	// The line must be freed and show the transferred status, not the hung-up one; its text is
	// printed if it never frees.
	ASSERT_TRUE(WaitUntil([&] { return lines->GetSession(1).IsFree(); }, kTransferWaitMs))
	    << Utf8FromCString(lines->GetSession(1).GetStatusText());
	EXPECT_EQ(Utf8FromCString(lines->GetSession(1).GetStatusText()),
	          Utf8FromCString(theStrings().Get(L"CALL_WND", kTransferredText)));
}

} // namespace
