// What the tests of the program's own windows at the rig share: an account of the rig as the store keeps it, and the
// parts of the program's state they all choose.
#pragma once

#include "core/UserInfo.h"

#include <initializer_list>
#include <memory>
#include <string>

class KamailioRig;
class ProgramState;
class PulseRig;
namespace DatabaseSchema {
struct Table;
}

// The audio codec the program offers at the rig: the peer takes it, so a call through the rig rings.
inline constexpr const char *kRigAudioCodec = "G.711 uLaw";
// The database file, in the test's home, of a program at the rig.
inline const std::string kRigDatabase = "Data.db";

// The state a main window at the rig starts from: fresh options with the rig's codec, every modal window (a login
// window after a sign-out, a message box) closed as it opens, and, when tables are named, the database holding
// them. A failure fails the test (wrap it in ASSERT_NO_FATAL_FAILURE).
void PrepareRigProgram(ProgramState &program, std::initializer_list<const DatabaseSchema::Table *> tables = {});

// user at the rig's registrar on server (its second address, for one): the password enciphered as the store
// keeps it, the rig's own for that user unless one is given; display name the user name, UDP, 60 s.
UserInfo RigAccount(const std::string &user, const std::string &server = "127.0.0.1", const std::string &password = "");

// Saves account through the program's own code into the program database that is open, remembered (its password
// stored) with automatic login, as the login window saves it: the program signs in with it at its next start. A
// failure fails the test (wrap it in ASSERT_NO_FATAL_FAILURE).
void SaveAutoLoginAccount(UserInfo account);

// Creates the main window as start-up does, signed in as account (its sign-in timer signs in a second later), and
// waits until the call tab marked the account registered and the rig's registrar holds its contact. A failure
// fails the test (wrap it in ASSERT_NO_FATAL_FAILURE).
void SignInAtRig(ProgramState &program, const KamailioRig &rig, const UserInfo &account);

// What a suite at the rig with real voice sets up once: the program's skin and English texts, and a private sound
// server whose microphone plays microphoneHz, the sound server of this process from now on (so before the first
// core: the stack finds its sound devices when a core is made). Null, with the failure added, when it cannot start.
std::unique_ptr<PulseRig> StartVoiceSuite(double microphoneHz);
