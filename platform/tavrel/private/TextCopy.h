// Copying the SDK's texts into a caller's buffer, the one way both back ends and the event object do it.
#pragma once

#include <string>

namespace TavrelText {

// Copies at most size - 1 bytes without splitting a UTF-8 sequence and terminates the buffer when size > 0;
// gives the bytes copied.
int Copy(const std::string &text, char *buffer, int size);
// A device name for the Tavrel_get*DeviceName functions: -1 without a buffer, otherwise copied as above and 0.
int CopyName(const std::string &name, char *buffer, int size);

} // namespace TavrelText
