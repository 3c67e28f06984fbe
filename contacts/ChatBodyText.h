// A received chat body as the chat window shows and stores it: bytes that are no UTF-8 become replacement
// characters, and a body with a NUL shows what comes before it followed by a mark that something was left out.
#pragma once

#include <string>

// U+FFFD, in UTF-8.
inline constexpr const char *kReplacementCharacter = "\xEF\xBF\xBD";
// " [...]" with U+2026: shown where a body's text ended at a NUL.
inline constexpr const char *kCutAtNulMark = " [\xE2\x80\xA6]";

std::string ShowableChatBody(const std::string &bytes);
