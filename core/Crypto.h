// Stored passwords: the uppercase hex of their triple-DES cipher text, followed by eight hex digits that check
// it under the same key.
//
// The key is this installation's own: 24 random bytes made on first use in "password.key" under the user's
// configuration folder (mode 0600). A key file that exists but cannot be read whole is an error, never a
// reason to make a new key, since that would orphan every stored password. A key file others may read is made
// private before it is used.
#pragma once

#include "core/Des.h"

#include <string>

class Crypto {
public:
	virtual ~Crypto() = default;

	static constexpr size_t BufferSize = 16384;

	// False for plain text above 16384 bytes (hex left untouched) or when the key is unavailable.
	static bool Encrypt(const std::string &plain, std::string &hex);
	// False when half the length of the cipher digits exceeds 16384, the key is unavailable, or the text is not one
	// this key enciphered (a check that fails, stray characters, or deciphered bytes that cannot be a password): plain
	// is then left untouched. Stored forms without the check (written before it existed) are still read when they
	// decipher to text. Deciphers up to the first zero byte; a byte count not a multiple of 8 gives empty text
	// and true.
	static bool Decrypt(const std::string &hex, std::string &plain);

	// The installation key, made when missing (with its folders); created tells whether this call made it. False
	// when it cannot be read or made; KeyFileProblem then says why.
	static bool InstallationKey(DesKey &key, bool *created = nullptr);
	// Where the key lives: <config>/Orvane/password.key.
	static std::string KeyFilePath();
	// Moves an unusable key file (or whatever stands at its path) to <path>.damaged, replacing an older one there,
	// so that the next InstallationKey makes a new key. False, with KeyFileProblem saying why, when it cannot.
	static bool SetKeyFileAside();
	// What is wrong with the key file and what the user can do, naming the file; empty when the last look at
	// the key found nothing wrong.
	static std::string KeyFileProblem();
};
