/*
 * Writes program files from a list of byte parts and checks files on disk against expected
 * contents. WriteProgramFile sums the part sizes and leaves a regular file alone when it already
 * has that size and ProgramFileHolds finds the same bytes. Otherwise it refuses directories and
 * files with no write bit, then hands one buffer to WriteFileAtomically. ProgramFileHolds streams
 * the file through PartsCursor in 64 KiB reads. ProgramFileHasDigest checks the size first, then
 * streams the bytes into a ContentDigest.
 */
#include "win/ProgramFileWriting.h"

#include "win/ContentDigest.h"
#include "win/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

size_t totalSize(std::initializer_list<std::string_view> parts)
{
	size_t size = 0;
	for (const std::string_view part : parts)
		size += part.size();
	return size;
}

// Compares the file's bytes, as they are read, with the parts in order.
class PartsCursor {
public:
	// The parts stay the caller's, alive while the cursor is.
	PartsCursor(const std::string_view *begin, const std::string_view *end) : m_part(begin), m_end(end) {}
	// Whether the next bytes of the parts are these; false past their end.
	bool Matches(const char *bytes, size_t size)
	{
		while (size > 0) {
			if (m_part == m_end)
				return false;
			// An empty part gives n of 0, compares nothing, and is stepped over by the check
			// below.
			const size_t left = m_part->size() - m_offset;
			const size_t n = std::min(left, size);
			if (std::memcmp(bytes, m_part->data() + m_offset, n) != 0)
				return false;
			bytes += n;
			size -= n;
			m_offset += n;
			if (m_offset == m_part->size()) {
				++m_part;
				m_offset = 0;
			}
		}
		return true;
	}
	bool AtEnd()
	{
		// Skips empty parts left after the last match, so the parts "ab" and "" count as ended
		// once "ab" has been read.
		while (m_part != m_end && m_offset == m_part->size()) {
			++m_part;
			m_offset = 0;
		}
		return m_part == m_end;
	}

private:
	const std::string_view *m_part;
	const std::string_view *m_end;
	size_t m_offset = 0;
};

} // namespace

bool ProgramFileHolds(const std::string &nativePath, std::initializer_list<std::string_view> parts)
{
	const int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	PartsCursor expected(parts.begin(), parts.end());
	char piece[65536];
	bool same = true;
	for (;;) {
		const ssize_t n = read(fd, piece, sizeof piece);
		// A read cut short by a signal is retried rather than taken as the end of the file or as a
		// failure.
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			// End of file is a match only if every part has been consumed; a read error always
			// counts as a mismatch.
			same = n == 0 && expected.AtEnd();
			break;
		}
		if (!expected.Matches(piece, size_t(n))) {
			same = false;
			break;
		}
	}
	close(fd);
	return same;
}

bool ProgramFileHasDigest(const std::string &nativePath, std::uint64_t size, std::uint64_t digest)
{
	const int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat info {};
	// A file that is not regular or has the wrong length is never read, and its digest is never
	// computed.
	bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::uint64_t(info.st_size) == size;
	ContentDigest read;
	char piece[65536];
	while (same) {
		const ssize_t n = ::read(fd, piece, sizeof piece);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			same = false;
			break;
		}
		if (n == 0)
			break;
		read.Add(piece, size_t(n));
	}
	close(fd);
	return same && read.Value() == digest;
}

bool WriteProgramFile(const std::string &nativePath, std::initializer_list<std::string_view> parts)
{
	if (nativePath.empty())
		return false;
	const size_t size = totalSize(parts);
	struct stat info {};
	if (stat(nativePath.c_str(), &info) == 0) {
		// A file that already holds these bytes needs no write, even when it is marked read-only.
		if (S_ISREG(info.st_mode) && size_t(info.st_size) == size && ProgramFileHolds(nativePath, parts))
			return true;
		// Only reached when the file differs. A directory, or a file with no write bit for anyone,
		// fails with errno set to EISDIR or EACCES and is not replaced.
		if (S_ISDIR(info.st_mode) || (info.st_mode & 0222) == 0) {
			errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
			return false;
		}
	}
	// A single part is written straight from the caller's buffer; several parts are first joined
	// into one string reserved to the summed size.
	if (parts.size() == 1)
		return WriteFileAtomically(nativePath, parts.begin()->data(), size, 0644);
	std::string whole;
	whole.reserve(size);
	for (const std::string_view part : parts)
		whole += part;
	return WriteFileAtomically(nativePath, whole.data(), whole.size(), 0644);
}

bool WriteProgramFile(const std::string &nativePath, const void *data, size_t size)
{
	return WriteProgramFile(nativePath, {std::string_view(static_cast<const char *>(data), size)});
}
