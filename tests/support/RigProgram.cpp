#include "support/RigProgram.h"

#include "core/Crypto.h"
#include "rig/KamailioRig.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

UserInfo RigAccount(const std::string &user, const std::string &server, const std::string &password)
{
	UserInfo account;
	account.UserName = user;
	account.AuthName = user;
	EXPECT_TRUE(Crypto::Encrypt(password.empty() ? KamailioRig::password(user) : password, account.Password));
	account.ProxyServer = server;
	account.ProxyPort = KamailioRig::kPort;
	account.displayName = user;
	account.Transport = 0;
	account.RegVal = 60;
	return account;
}

void PrepareRigProgram(ProgramState &program, std::initializer_list<const DatabaseSchema::Table *> tables)
{
	ASSERT_NO_FATAL_FAILURE(program.FreshOptions({kRigAudioCodec}));
	program.CloseEveryModalRun();
	if (tables.size() != 0) {
		ASSERT_NO_FATAL_FAILURE(program.OpenDatabase(kRigDatabase, tables));
	}
}
