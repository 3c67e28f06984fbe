#include "win/ProgramFileWriting.h"

#include "win/Files.h"

#include <sys/stat.h>

bool WriteProgramFile(const std::string &nativePath, const void *data, size_t size)
{
	if (nativePath.empty())
		return false;
	struct stat info {
	};
	if (stat(nativePath.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || (info.st_mode & 0222) == 0))
		return false;
	return WriteFileAtomically(nativePath, data, size, 0644);
}
