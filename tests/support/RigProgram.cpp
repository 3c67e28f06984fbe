/*
 * Holds helpers that build a rig account, save it for automatic login, prepare the program state,
 * sign in against the rig and start a voice suite's sound server. SignInAtRig waits first for the
 * frame to report registration, then for the registrar to hold the account's contact.
 */
#include "support/RigProgram.h"

#include "calls/MainFrame.h"
#include "core/Crypto.h"
#include "core/ProgramObjects.h"
#include "core/app/BrindleApp.h"
#include "rig/KamailioRig.h"
#include "rig/PulseRig.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A loaded machine may take this long to bring the SDK up and register.
constexpr int kRegisterTimeoutMs = 15000;
constexpr std::chrono::seconds kContactTimeout{5};

} // namespace

UserInfo RigAccount(const std::string &user, const std::string &server, const std::string &password)
{
	UserInfo account;
	account.UserName = user;
	account.AuthName = user;
	// An empty password falls back to the rig's own password for that user. A failed encryption
	// only marks the test failed; the account is still returned.
	EXPECT_TRUE(Crypto::Encrypt(password.empty() ? KamailioRig::password(user) : password, account.Password));
	account.ProxyServer = server;
	account.ProxyPort = KamailioRig::kPort;
	account.displayName = user;
	account.Transport = 0;
	account.RegVal = 60;
	return account;
}

void SaveAutoLoginAccount(UserInfo account)
{
	account.autoLogin = 1;
	account.XMPPUserName = "true"; // remembered: the password is stored
	account.SIPUri = account.AccountKey();
	theUser() = account;
	ASSERT_TRUE(theApp().SaveAccount());
}

void PrepareRigProgram(ProgramState &program, std::initializer_list<const DatabaseSchema::Table *> tables)
{
	ASSERT_NO_FATAL_FAILURE(program.FreshOptions({kRigAudioCodec}));
	program.CloseEveryModalRun();
	// With no tables named, no database is opened at all.
	if (tables.size() != 0) {
		ASSERT_NO_FATAL_FAILURE(program.OpenDatabase(kRigDatabase, tables));
	}
}

void SignInAtRig(ProgramState &program, const KamailioRig &rig, const UserInfo &account)
{
	theUser() = account;
	ASSERT_TRUE(program.CreateMainFrame(ProgramState::SignInTimer::Runs));
	CMainFrame *frame = program.mainFrame.get();
	ASSERT_NE(frame, nullptr);
	ASSERT_TRUE(WaitUntil([&] { return frame->IsRegistered() != 0; }, kRegisterTimeoutMs)) << rig.log();
	ASSERT_TRUE(rig.waitForContacts(account.UserName, 1, kContactTimeout)) << rig.log();
}

std::unique_ptr<PulseRig> StartVoiceSuite(double microphoneHz)
{
	LoadProgramSkinAndEnglish();
	// The ASSERTs inside LoadProgramSkinAndEnglish only return from that function, so the fatal
	// failure is checked here before any sound server starts.
	if (::testing::Test::HasFatalFailure())
		return nullptr;
	auto pulse = std::make_unique<PulseRig>(microphoneHz);
	if (!pulse->start()) {
		ADD_FAILURE() << pulse->error();
		return nullptr;
	}
	// This process switches to the private sound server only after a successful start.
	pulse->useInThisProcess();
	return pulse;
}
