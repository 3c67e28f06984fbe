#include "core/Crypto.h"

#include "core/TavUtility.h"
#include "win/Files.h"
#include "win/PrivateFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/random.h>
#include <vector>

namespace {

std::mutex keyLock;
// The key last read, valid while the same file is at the same path.
std::string cachedPath;
FileIdentity cachedFile;
DesKey cachedKey{};
std::string keyProblem;

constexpr size_t CheckBytes = 4;
constexpr size_t CheckDigits = CheckBytes * 2;

std::string describeProblem(const std::string &path, const std::string &what)
{
	return "The password key file " + path + " " + what +
	       ". Stored passwords cannot be read or saved with it. Restore the file from a backup, or move it "
	       "away and start the program again to make a new key (stored passwords are then cleared and asked for "
	       "once).";
}

std::string withCause(const char *what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// Reads the key without following a link, after making it private when others may read it: a key others could
// read would let them read every stored password.
bool readKey(const std::string &path, DesKey &key, std::string &problem)
{
	std::string contents;
	switch (ReadPrivateFile(path, key.size(), contents)) {
	case PrivateRead::MadePrivate:
		std::fprintf(stderr, "Orvane: %s was readable by other users; its mode is now 0600.\n", path.c_str());
		[[fallthrough]];
	case PrivateRead::Read:
		std::copy(contents.begin(), contents.end(), key.begin());
		return true;
	case PrivateRead::CannotOpen:
		problem = describeProblem(path, withCause("cannot be opened"));
		return false;
	case PrivateRead::NotAFile:
		problem = describeProblem(path, "is not a file");
		return false;
	case PrivateRead::CannotRead:
		problem = describeProblem(path, withCause("cannot be read"));
		return false;
	case PrivateRead::WrongSize:
		problem = describeProblem(path, "holds " + std::to_string(contents.size()) + " bytes instead of " +
		                                    std::to_string(key.size()));
		return false;
	case PrivateRead::CannotMakePrivate:
		problem = describeProblem(path, withCause("is readable by other users and cannot be made private"));
		return false;
	}
	return false;
}

bool randomBytes(std::uint8_t *out, size_t count)
{
	while (count > 0) {
		const ssize_t n = getrandom(out, count, 0);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		out += n;
		count -= size_t(n);
	}
	return true;
}

// Makes a new key in a private file, so two instances starting together end up with the same key: the loser of
// the race reads the winner's file.
bool createKey(const std::string &folder, const std::string &path, DesKey &key, bool &created, std::string &problem)
{
	CreatePrivateFolders(folder);
	DesKey fresh{};
	if (!randomBytes(fresh.data(), fresh.size())) {
		problem = describeProblem(path, "cannot be made (no random bytes)");
		return false;
	}
	switch (WriteNewPrivateFile(path, fresh.data(), fresh.size())) {
	case FirstWrite::Written:
		key = fresh;
		created = true;
		return true;
	case FirstWrite::AlreadyThere:
		return readKey(path, key, problem);
	case FirstWrite::Failed:
		break;
	}
	problem = describeProblem(path, withCause("cannot be made"));
	return false;
}

// The check of a cipher text: a CBC-MAC under a key derived from the password key, over the block count and
// the cipher blocks, cut to its first bytes. It tells text enciphered under this key from anything else.
void checkValue(const DesKey &key, const std::uint8_t *cipher, size_t length, std::uint8_t out[CheckBytes])
{
	DesKey macKey = key;
	for (std::uint8_t &byte : macKey)
		byte ^= 0x5C;
	const Des des(macKey);
	std::uint8_t state[8] = {};
	const std::uint64_t blocks = length / 8;
	for (int i = 0; i < 8; ++i)
		state[i] = std::uint8_t(blocks >> (56 - 8 * i));
	auto step = [&] {
		std::uint8_t next[8];
		long produced = 0;
		des.Encrypt(state, 8, next, produced);
		std::memcpy(state, next, 8);
	};
	step();
	for (size_t at = 0; at < length; at += 8) {
		for (int i = 0; i < 8; ++i)
			state[i] ^= cipher[at + size_t(i)];
		step();
	}
	std::memcpy(out, state, CheckBytes);
}

bool allHex(const std::string &text) { return text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos; }

// Deciphered bytes a password stored without a check can be: UTF-8 text without control characters, then only
// the zero padding. Anything else came from another key.
bool looksLikeText(const std::uint8_t *bytes, size_t count, size_t length)
{
	for (size_t i = length; i < count; ++i)
		if (bytes[i] != 0)
			return false;
	for (size_t i = 0; i < length;) {
		const std::uint8_t lead = bytes[i];
		if (lead < 0x20 || lead == 0x7F)
			return false;
		size_t follow = 0;
		if (lead >= 0x80) {
			if (lead >= 0xC2 && lead <= 0xDF)
				follow = 1;
			else if (lead >= 0xE0 && lead <= 0xEF)
				follow = 2;
			else if (lead >= 0xF0 && lead <= 0xF4)
				follow = 3;
			else
				return false;
		}
		if (i + follow >= length && follow > 0)
			return false;
		for (size_t k = 1; k <= follow; ++k)
			if ((bytes[i + k] & 0xC0) != 0x80)
				return false;
		i += follow + 1;
	}
	return true;
}

} // namespace

std::string Crypto::KeyFilePath() { return UserConfigFolder() + "/Orvane/password.key"; }

std::string Crypto::KeyFileProblem()
{
	std::lock_guard lock(keyLock);
	return keyProblem;
}

bool Crypto::SetKeyFileAside()
{
	const std::string path = KeyFilePath();
	const std::string aside = path + ".damaged";
	std::lock_guard lock(keyLock);
	cachedPath.clear();
	// An older damaged file in the way goes (a folder there only when empty).
	if (std::remove(aside.c_str()) != 0 && errno != ENOENT) {
		keyProblem = describeProblem(path, withCause(("cannot be moved to " + aside).c_str()));
		return false;
	}
	if (std::rename(path.c_str(), aside.c_str()) != 0) {
		keyProblem = describeProblem(path, withCause(("cannot be moved to " + aside).c_str()));
		return false;
	}
	keyProblem.clear();
	return true;
}

bool Crypto::InstallationKey(DesKey &key, bool *created)
{
	const std::string path = KeyFilePath();
	bool made = false;
	if (created)
		*created = false;
	std::lock_guard lock(keyLock);
	FileIdentity file;
	const FileLookup found = LookUpFile(path, file);
	if (found == FileLookup::Found && path == cachedPath && file == cachedFile) {
		key = cachedKey;
		return true;
	}
	std::string problem;
	bool ok;
	if (found == FileLookup::Found) {
		ok = readKey(path, key, problem);
	} else if (found == FileLookup::Missing) {
		ok = createKey(UserConfigFolder() + "/Orvane", path, key, made, problem);
	} else {
		problem = describeProblem(path, withCause("cannot be looked at"));
		ok = false;
	}
	keyProblem = problem;
	cachedPath.clear();
	if (ok && LookUpFile(path, file) == FileLookup::Found) {
		cachedPath = path;
		cachedFile = file;
		cachedKey = key;
	}
	if (created)
		*created = made;
	return ok;
}

bool Crypto::Encrypt(const std::string &plain, std::string &hex)
{
	if (plain.size() > BufferSize)
		return false;
	DesKey key;
	if (!InstallationKey(key))
		return false;
	if (plain.empty()) {
		hex.clear();
		return true;
	}
	std::vector<std::uint8_t> cipher(BufferSize + 8, 0);
	long produced = 0;
	Des(key).Encrypt(reinterpret_cast<const std::uint8_t *>(plain.data()), long(plain.size()), cipher.data(), produced);
	std::uint8_t check[CheckBytes];
	checkValue(key, cipher.data(), size_t(produced), check);
	TavUtility utility;
	hex = utility.BytesToHex(cipher.data(), size_t(produced)) + utility.BytesToHex(check, CheckBytes);
	return true;
}

bool Crypto::Decrypt(const std::string &hex, std::string &plain)
{
	const bool checked = hex.size() % 16 == CheckDigits && hex.size() > CheckDigits;
	if ((checked ? hex.size() - CheckDigits : hex.size()) / 2 > BufferSize)
		return false;
	DesKey key;
	if (!InstallationKey(key))
		return false;
	if (!allHex(hex))
		return false;
	const std::string cipherHex = checked ? hex.substr(0, hex.size() - CheckDigits) : hex;
	TavUtility utility;
	std::vector<std::uint8_t> bytes(BufferSize, 0);
	size_t count = bytes.size();
	utility.HexToBytes(cipherHex, bytes.data(), count);
	if (count % 8 != 0 || count == 0) {
		// Nothing whole to decipher: no text at all.
		plain.clear();
		return true;
	}
	if (checked) {
		std::uint8_t stored[CheckBytes] = {};
		size_t storedCount = CheckBytes;
		utility.HexToBytes(hex.substr(hex.size() - CheckDigits), stored, storedCount);
		std::uint8_t expected[CheckBytes];
		checkValue(key, bytes.data(), count, expected);
		if (storedCount != CheckBytes || std::memcmp(stored, expected, CheckBytes) != 0)
			return false;
	}
	std::vector<std::uint8_t> deciphered(BufferSize, 0);
	long produced = 0;
	Des(key).Decrypt(bytes.data(), long(count), deciphered.data(), produced);
	// Up to the first zero byte or the end of what was deciphered, whichever comes first.
	size_t length = 0;
	while (length < size_t(produced) && deciphered[length] != 0)
		++length;
	if (!checked && !looksLikeText(deciphered.data(), size_t(produced), length))
		return false;
	plain.assign(reinterpret_cast<const char *>(deciphered.data()), length);
	return true;
}
