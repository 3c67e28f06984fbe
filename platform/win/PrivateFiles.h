// Files and folders only the user may use: the password key, the database and the deciphered language texts.
//
// Conventions every function keeps:
// - Paths are the file system's UTF-8 bytes (NativePath gives them from a wide path).
// - "Private": nobody but the owner may use it (mode 0600 for a file, 0700 for a folder, as far as the umask
//   lets a new one have them).
// - A function that fails leaves errno saying why, so the caller can name the cause to the user.
// - Nothing here follows a symbolic link in the last component of a path, except MakeFilePrivate, which
//   prepares the path the database engine then opens (and follows) itself.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Which file a path names, without following a link there: two lookups that give equal identities saw the same
// file, so what was read from it then still holds.
struct FileIdentity {
	unsigned long long device = 0;
	unsigned long long inode = 0;
	bool operator==(const FileIdentity &) const = default;
};
enum class FileLookup {
	Found,   // identity holds the file's (or link's) identity
	Missing, // nothing is at the path
	Failed,  // the path could not be looked at (errno says why)
};
FileLookup LookUpFile(const std::string &path, FileIdentity &identity);

// Makes the folder and every missing folder above it, each new one private. Folders already there are left as
// they are. True when the folder exists afterwards.
bool CreatePrivateFolders(const std::string &path);

// A new private folder under parent, named prefix followed by six random characters, so no other process can
// have made or be using it. Its path, or empty when it could not be made.
std::string CreatePrivateTemporaryFolder(const std::string &parent, const std::string &prefix);

enum class FirstWrite {
	Written,      // the file is at the path, whole and on disk
	AlreadyThere, // something was at the path already and is left untouched: another writer won
	Failed,       // nothing was written (errno says why)
};
// Puts a new private file holding the bytes at path, never replacing anything there. The bytes go to a private
// temporary file beside the path, flushed to disk, which is then linked into place: of several writers racing for
// one path exactly one gets Written, and the others (AlreadyThere) find its whole file, never a part of it. No
// temporary file is left behind.
FirstWrite WriteNewPrivateFile(const std::string &path, const void *data, size_t size);

enum class PrivateRead {
	Read,              // contents holds the file, which was private already
	MadePrivate,       // contents holds the file, whose mode let others in and is now 0600
	CannotOpen,        // errno says why (ELOOP: the path names a link)
	NotAFile,          // a folder, device or the like
	CannotRead,        // errno says why
	WrongSize,         // contents holds the file, which is not size bytes long; its mode is left as it is
	CannotMakePrivate, // contents holds the file, which others may use and whose mode could not be changed (errno)
};
// Reads a private file of exactly size bytes. It is opened without following a link, and its mode is tightened
// through the same descriptor it was read from, so a file put in its place meanwhile is never changed.
PrivateRead ReadPrivateFile(const std::string &path, size_t size, std::string &contents);

// Creates a new private file at path, open for writing bytes; the caller closes it with fclose. Null when
// anything is at the path already (errno EEXIST), even a link that leads nowhere, or it cannot be made.
std::FILE *CreatePrivateFile(const std::string &path);

// Makes the file at path private before it is used: creates it empty with mode 0600 when missing; an existing
// regular file of the user's that others may use keeps only its owner's permissions. Anything else is left as
// it is. False when the path could not be opened, a folder for one (errno says why).
bool MakeFilePrivate(const std::string &path);
