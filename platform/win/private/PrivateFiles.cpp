/*
 * File helpers that keep files to their owner: files are created 0600 and folders 0700.
 * WriteNewPrivateFile writes a temporary file and hard-links it into place, so the first writer
 * wins. ReadPrivateFile checks the file's size and tightens loose permissions. CreatePrivateFile
 * refuses any path that already exists.
 */
#include "win/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t PrivateFileMode = 0600;
constexpr mode_t PrivateFolderMode = 0700;
// Permission bits for the owner, and for the group and others.
constexpr mode_t OwnerMask = 0700;
constexpr mode_t OthersMask = 077;

// Closes the descriptor without letting close() replace the errno of what failed before.
void closeKeepingError(int fd)
{
	const int error = errno;
	close(fd);
	errno = error;
}

} // namespace

FileLookup LookUpFile(const std::string &path, FileIdentity &identity)
{
	struct stat info {};
	// lstat does not follow a final symbolic link, so the identity is that of the link itself.
	// Only ENOENT counts as Missing.
	if (lstat(path.c_str(), &info) != 0)
		return errno == ENOENT ? FileLookup::Missing : FileLookup::Failed;
	identity.device = info.st_dev;
	identity.inode = info.st_ino;
	return FileLookup::Found;
}

bool CreatePrivateFolders(const std::string &path)
{
	// Each prefix ending before a separator is a folder above; a leading separator names the root.
	for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		// mkdir failures are ignored, and an existing folder keeps its mode; only the final stat
		// decides. For /a/b the loop makes /a, then /a/b.
		mkdir(path.substr(0, slash).c_str(), PrivateFolderMode);
		if (slash == std::string::npos)
			break;
	}
	struct stat info {};
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CreatePrivateTemporaryFolder(const std::string &parent, const std::string &prefix)
{
	std::string folder = parent + "/" + prefix + "XXXXXX";
	// mkdtemp replaces the six X's and creates the folder with mode 0700. An empty string means
	// failure.
	if (!mkdtemp(folder.data()))
		return {};
	return folder;
}

FirstWrite WriteNewPrivateFile(const std::string &path, const void *data, size_t size)
{
	std::string temporary = path + ".XXXXXX";
	const int fd = mkstemp(temporary.data());
	if (fd < 0)
		return FirstWrite::Failed;
	// The data is written in full and synced before link makes it visible at the path.
	bool ok = fchmod(fd, PrivateFileMode) == 0 && write(fd, data, size) == ssize_t(size) && fsync(fd) == 0;
	ok = close(fd) == 0 && ok;
	// link() never replaces what is at the path, which is what makes the first writer win.
	const bool linked = ok && link(temporary.c_str(), path.c_str()) == 0;
	// The failing step's errno survives the unlink, so EEXIST from link can be told apart from
	// other errors.
	const int error = errno;
	unlink(temporary.c_str());
	errno = error;
	if (linked)
		return FirstWrite::Written;
	return ok && error == EEXIST ? FirstWrite::AlreadyThere : FirstWrite::Failed;
}

PrivateRead ReadPrivateFile(const std::string &path, size_t size, std::string &contents)
{
	contents.clear();
	// O_NOFOLLOW makes a symbolic link at the path fail to open, which is reported as CannotOpen.
	const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return PrivateRead::CannotOpen;
	struct stat info {};
	if (fstat(fd, &info) != 0) {
		closeKeepingError(fd);
		return PrivateRead::CannotRead;
	}
	if (!S_ISREG(info.st_mode)) {
		close(fd);
		return PrivateRead::NotAFile;
	}
	char buffer[64];
	for (;;) {
		const ssize_t n = read(fd, buffer, sizeof buffer);
		if (n == 0)
			break;
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			closeKeepingError(fd);
			contents.clear();
			return PrivateRead::CannotRead;
		}
		contents.append(buffer, size_t(n));
	}
	PrivateRead result = PrivateRead::Read;
	// A wrong size is reported before permissions are checked, so such a file keeps its mode.
	if (contents.size() != size)
		result = PrivateRead::WrongSize;
	else if ((info.st_mode & OthersMask) != 0)
		result = fchmod(fd, PrivateFileMode) == 0 ? PrivateRead::MadePrivate : PrivateRead::CannotMakePrivate;
	if (result == PrivateRead::CannotMakePrivate)
		closeKeepingError(fd);
	else
		close(fd);
	return result;
}

std::FILE *CreatePrivateFile(const std::string &path)
{
	// O_EXCL fails on anything already at the path, even a dangling link. Mode 0600, less any
	// umask bits, applies at creation.
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateFileMode);
	if (fd < 0)
		return nullptr;
	std::FILE *file = fdopen(fd, "wb");
	if (!file)
		closeKeepingError(fd);
	return file;
}

bool MakeFilePrivate(const std::string &path)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, PrivateFileMode);
	if (fd < 0)
		return false;
	struct stat info {};
	// Only a regular file owned by the effective user loses its group and other bits. The result
	// is true whenever the path could be opened.
	if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & OthersMask) != 0 && info.st_uid == geteuid())
		fchmod(fd, info.st_mode & OwnerMask);
	close(fd);
	return true;
}
