#include "core/Crypto.h"

#include "core/TavUtility.h"
#include "win/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex keyLock;
std::string cachedPath;
DesKey cachedKey{};

bool readKey(const std::string &path, DesKey &key)
{
	std::string contents;
	if (!ReadWholeFile(path, contents) || contents.size() != key.size())
		return false;
	std::copy(contents.begin(), contents.end(), key.begin());
	return true;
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

// Writes a new key to a private temporary file and links it into place, so two instances starting together
// end up with the same key: the loser of the race reads the winner's file.
bool createKey(const std::string &folder, const std::string &path, DesKey &key)
{
	mkdir(folder.c_str(), 0700);
	DesKey fresh{};
	if (!randomBytes(fresh.data(), fresh.size()))
		return false;
	std::string temporary = path + ".XXXXXX";
	const int fd = mkstemp(temporary.data());
	if (fd < 0)
		return false;
	bool ok = fchmod(fd, 0600) == 0 && write(fd, fresh.data(), fresh.size()) == ssize_t(fresh.size()) && fsync(fd) == 0;
	ok = close(fd) == 0 && ok;
	const bool linked = ok && link(temporary.c_str(), path.c_str()) == 0;
	const int linkError = errno;
	unlink(temporary.c_str());
	if (linked) {
		key = fresh;
		return true;
	}
	return ok && linkError == EEXIST && readKey(path, key);
}

} // namespace

std::string Crypto::KeyFilePath() { return UserConfigFolder() + "/Orvane/password.key"; }

bool Crypto::InstallationKey(DesKey &key)
{
	const std::string path = KeyFilePath();
	std::lock_guard lock(keyLock);
	if (path == cachedPath) {
		key = cachedKey;
		return true;
	}
	struct stat info {};
	bool ok;
	if (lstat(path.c_str(), &info) == 0)
		ok = readKey(path, key);
	else if (errno == ENOENT)
		ok = createKey(UserConfigFolder() + "/Orvane", path, key);
	else
		ok = false;
	if (ok) {
		cachedPath = path;
		cachedKey = key;
	}
	return ok;
}

bool Crypto::Encrypt(const std::string &plain, std::string &hex)
{
	if (plain.size() > BufferSize)
		return false;
	DesKey key;
	if (!InstallationKey(key))
		return false;
	std::vector<std::uint8_t> cipher(BufferSize + 8, 0);
	long produced = 0;
	Des(key).Encrypt(reinterpret_cast<const std::uint8_t *>(plain.data()), long(plain.size()), cipher.data(), produced);
	hex = TavUtility().BytesToHex(cipher.data(), size_t(produced));
	return true;
}

bool Crypto::Decrypt(const std::string &hex, std::string &plain)
{
	if (hex.size() / 2 > BufferSize)
		return false;
	DesKey key;
	if (!InstallationKey(key))
		return false;
	std::vector<std::uint8_t> bytes(BufferSize, 0);
	size_t count = bytes.size();
	TavUtility().HexToBytes(hex, bytes.data(), count);
	std::vector<std::uint8_t> deciphered(BufferSize, 0);
	long produced = 0;
	Des(key).Decrypt(bytes.data(), long(count), deciphered.data(), produced);
	// Up to the first zero byte or the end of what was deciphered, whichever comes first.
	size_t length = 0;
	while (length < size_t(produced) && deciphered[length] != 0)
		++length;
	plain.assign(reinterpret_cast<const char *>(deciphered.data()), length);
	return true;
}
