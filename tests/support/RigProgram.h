// An account of the rig as the store keeps it, for the tests of the program's own windows at the rig.
#pragma once

#include "core/UserInfo.h"

#include <string>

// The audio codec the program offers at the rig: the peer takes it, so a call through the rig rings.
inline constexpr const char *kRigAudioCodec = "G.711 uLaw";

// user at the rig's registrar on server (its second address, for one): the password enciphered as the store
// keeps it, the rig's own for that user unless one is given; display name the user name, UDP, 60 s.
UserInfo RigAccount(const std::string &user, const std::string &server = "127.0.0.1",
	const std::string &password = "");
