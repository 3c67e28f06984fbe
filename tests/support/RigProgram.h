// What the tests of the program's own windows at the rig share: the program's skin and English texts, loaded
// once per test program, and an account of the rig as the store keeps it.
#pragma once

#include "core/UserInfo.h"

#include <string>

// Extracts the skin beside the test program and loads it and the English texts; a failure fails the test
// (wrap it in ASSERT_NO_FATAL_FAILURE where the set-up goes on after it).
void LoadProgramSkinAndEnglish();

// user at the rig's registrar on server (its second address, for one): the password enciphered as the store
// keeps it, the rig's own for that user unless one is given; display name the user name, UDP, 60 s.
UserInfo RigAccount(const std::string &user, const std::string &server = "127.0.0.1",
	const std::string &password = "");
