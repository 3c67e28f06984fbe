// What the tests of the program's own windows at the rig share: the program's skin and English texts, loaded
// once per test program, and an account of the rig as the store keeps it.
#pragma once

#include "core/UserInfo.h"

#include <string>

// Extracts the skin beside the test program and loads it and the English texts; a failure fails the test
// (wrap it in ASSERT_NO_FATAL_FAILURE where the set-up goes on after it).
void LoadProgramSkinAndEnglish();

// The state a signed-in main window at the rig starts from: fresh options with G.711 enabled (so a call
// through the rig rings), every modal window (a login window after a sign-out, a message box) closed as it
// opens, and the database at databasePath with its History table.
void PrepareProgramState(const std::string &databasePath);

// user at the rig's registrar on server (its second address, for one): the password enciphered as the store
// keeps it, the rig's own for that user unless one is given; display name the user name, UDP, 60 s.
UserInfo RigAccount(const std::string &user, const std::string &server = "127.0.0.1",
	const std::string &password = "");
