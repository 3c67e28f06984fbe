// Transfers whose messages a loaded path reorders now and then (they travel apart), played deterministically by sipp
// as the transferee: its first NOTIFY overtakes its 202 to the REFER (every NOTIFY is answered 200), or the REFER
// overtook the ACK of the hold and is refused 491 Request Pending (it goes again). Either way the line shows the call
// transferred, not hung up or failed.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "rig/KamailioRig.h"
#include "rig/RunFolder.h"
#include "rig/SippRun.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "uikit/SkinButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace {

using W = CCallPhonesWnd;

constexpr const char *kTransferee = "dave"; // played by sipp
constexpr int kTransferWaitMs = 15000;
constexpr int kTransferredText = 30021; // the line's status once its call was handed over
const std::filesystem::path kScenarios = std::filesystem::path(__FILE__).parent_path();

std::string Scenario(const std::string &name) { return (kScenarios / ("sipp-" + name + ".xml")).string(); }
// The voice path tests register their sipp peer the same way.
const std::string kRegisterScenario = (kScenarios.parent_path() / "voice_path" / "sipp-register.xml").string();

// Its exit status once it ended in time, or nothing.
std::optional<int> Finished(SippRun &sipp)
{
	std::optional<int> status;
	WaitUntil([&] { return (status = sipp.exited()).has_value(); }, kTransferWaitMs);
	return status;
}

struct Reordering {
	const char *name;
	const char *scenario;
	int requestPending; // the 491 answers on the wire: the transferee's own, never the program's
};

void PrintTo(const Reordering &c, std::ostream *os) { *os << c.name; }

class TransferNotify : public ::testing::TestWithParam<Reordering> {};

TEST_P(TransferNotify, TheTransferGoesThroughAndTheCallShowsTransferred)
{
	const Reordering &c = GetParam();
	ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish());
	KamailioRig rig;
	ASSERT_TRUE(rig.start()) << rig.error();
	RunFolder folder("orvane-sipp");
	const int port = SippRun::FreeUdpPort();
	ASSERT_GT(port, 0);
	const std::string server = "127.0.0.1:" + std::to_string(KamailioRig::kPort);
	const std::string password = KamailioRig::password(kTransferee);
	{
		SippRun registration(folder, kRegisterScenario, "register");
		ASSERT_TRUE(registration.start({server, "-s", kTransferee, "-au", kTransferee, "-ap", password, "-key",
		                                "contact_port", std::to_string(port)}));
		ASSERT_EQ(Finished(registration), 0) << registration.transcript();
	}
	SippRun transferee(folder, Scenario(c.scenario), c.scenario);
	ASSERT_TRUE(transferee.start({"-p", std::to_string(port), "-s", kTransferee, "-mi", "127.0.0.1", "-mp",
	                              std::to_string(SippRun::FreeUdpPort())}));

	ProgramState program;
	ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(program, {&DatabaseSchema::History}));
	ASSERT_NO_FATAL_FAILURE(SignInAtRig(program, rig, RigAccount("alice")));
	CCallPhonesWnd *lines = program.mainFrame->GetCallPhonesWnd();
	ASSERT_NE(lines, nullptr);
	const auto toggle = [&](UINT id) {
		auto *box = dynamic_cast<CSkinButton *>(lines->GetDlgItem(int(id)));
		ASSERT_NE(box, nullptr) << id;
		box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
		lines->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(box->m_hWnd));
	};
	const auto traced = [&](const std::string &what, int times) {
		return WaitUntil([&] { return transferee.count(what) >= times; }, kTransferWaitMs);
	};

	lines->SetComboText(AnsiToWide(kTransferee));
	CWnd *dial = lines->GetDlgItem(int(W::IDC_BTN_DIAL));
	ASSERT_NE(dial, nullptr);
	lines->SendMessage(WM_COMMAND, MAKEWPARAM(W::IDC_BTN_DIAL, BN_CLICKED), LPARAM(dial->m_hWnd));
	ASSERT_TRUE(traced("ACK sip:", 1)) << transferee.transcript();
	// The line takes the answer (which resets the transfer box) before the transfer starts.
	ASSERT_TRUE(WaitUntil([&] { return lines->GetSession(1).m_info.m_startTick != 0; }, kTransferWaitMs));
	toggle(W::IDC_CHK_TRANSFER); // holds the call while the target is typed
	ASSERT_TRUE(traced("ACK sip:", 2)) << transferee.transcript();
	lines->SetComboText(L"carol");
	toggle(W::IDC_CHK_TRANSFER);

	const std::optional<int> result = Finished(transferee);
	EXPECT_EQ(result, 0) << "the transferee's script did not run through:\n" << transferee.transcript();
	EXPECT_EQ(transferee.count("SIP/2.0 491"), c.requestPending) << transferee.transcript();
	ASSERT_TRUE(WaitUntil([&] { return lines->GetSession(1).IsFree(); }, kTransferWaitMs))
	    << Utf8FromCString(lines->GetSession(1).GetStatusText());
	EXPECT_EQ(Utf8FromCString(lines->GetSession(1).GetStatusText()),
	          Utf8FromCString(theStrings().Get(L"CALL_WND", kTransferredText)));
}

INSTANTIATE_TEST_SUITE_P(Reorderings, TransferNotify,
                         ::testing::Values(Reordering{"NotifyAheadOfTheReferAcceptance", "notify-before-accepted", 0},
                                           // about 3 s more: the REFER goes again 2.1 to 4 s after the refusal
                                           Reordering{"ReferRefusedRequestPendingOnce", "refer-refused-once", 1}),
                         [](const ::testing::TestParamInfo<Reordering> &info) { return std::string(info.param.name); });

} // namespace
