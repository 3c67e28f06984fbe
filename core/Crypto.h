// Stored passwords: the uppercase hex of their triple-DES cipher text.
//
// The key is this installation's own: 24 random bytes made on first use in "password.key" under the user's
// configuration folder (mode 0600). A key file that exists but cannot be read whole is an error, never a
// reason to make a new key, since that would orphan every stored password.
#pragma once

#include "core/Des.h"

#include <string>

class Crypto {
public:
	virtual ~Crypto() = default;

	static constexpr size_t BufferSize = 16384;

	// False for plain text above 16384 bytes (hex left untouched) or when the key is unavailable.
	static bool Encrypt(const std::string &plain, std::string &hex);
	// False when half the hex length exceeds 16384 (plain left untouched) or the key is unavailable.
	// Deciphers up to the first zero byte; a byte count not a multiple of 8 gives empty text and true.
	static bool Decrypt(const std::string &hex, std::string &plain);

	// The installation key, made when missing. False when it cannot be read or made.
	static bool InstallationKey(DesKey &key);
	// Where the key lives: <config>/Orvane/password.key.
	static std::string KeyFilePath();
};
