// Creating or replacing one of the program's own files, as CreateFile with CREATE_ALWAYS and WriteFile do.
#pragma once

#include <cstddef>
#include <string>

// A file that already holds the bytes is left as it is (true). A file marked read-only (no write permission in
// its mode) is refused, as Windows refuses it even to an administrator; otherwise the bytes go to a temporary file
// beside the path that is renamed into place, so a second instance reading at the same moment never sees half a file.
// False when the file was not written, with errno saying why.
bool WriteProgramFile(const std::string &nativePath, const void *data, size_t size);
