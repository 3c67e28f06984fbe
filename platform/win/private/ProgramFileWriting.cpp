#include "win/ProgramFileWriting.h"

#include "win/Files.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool WriteProgramFile(const std::string &nativePath, const void *data, size_t size)
{
	if (nativePath.empty())
		return false;
	struct stat info {};
	if (stat(nativePath.c_str(), &info) == 0) {
		// A file that already holds these bytes needs no write, even when it is marked read-only.
		std::string current;
		if (S_ISREG(info.st_mode) && size_t(info.st_size) == size && ReadWholeFile(nativePath, current) &&
		    current.size() == size && (size == 0 || std::memcmp(current.data(), data, size) == 0))
			return true;
		if (S_ISDIR(info.st_mode) || (info.st_mode & 0222) == 0) {
			errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
			return false;
		}
	}
	return WriteFileAtomically(nativePath, data, size, 0644);
}
