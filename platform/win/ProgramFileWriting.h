// Creating or replacing one of the program's own files, as CreateFile with CREATE_ALWAYS and WriteFile do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A file that already holds the bytes is left as it is (true). A file marked read-only (no write permission in
// its mode) is refused, as Windows refuses it even to an administrator; otherwise the bytes go to a temporary file
// beside the path that is renamed into place, so a second instance reading at the same moment never sees half a file.
// False when the file was not written, with errno saying why.
bool WriteProgramFile(const std::string &nativePath, const void *data, size_t size);
// The same for a file made of these parts one after the other (a header and a body held apart).
bool WriteProgramFile(const std::string &nativePath, std::initializer_list<std::string_view> parts);

// Whether the file at nativePath holds exactly these bytes (read piece by piece, not copied whole).
bool ProgramFileHolds(const std::string &nativePath, std::initializer_list<std::string_view> parts);
// Whether the file at nativePath is size bytes long and its bytes give this ContentDigest value.
bool ProgramFileHasDigest(const std::string &nativePath, std::uint64_t size, std::uint64_t digest);
