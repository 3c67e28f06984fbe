/*
 * Implements MultiByteToWideChar and WideCharToMultiByte for two code pages, UTF-8 and
 * Windows-1252, with CP_ACP resolving to a process-wide ANSI code page that starts as UTF-8 and
 * only SetAnsiCodePage changes. Each call converts code point by code point, one wchar_t per code
 * point, then deliver applies the Win32 buffer rules: a zero capacity asks for the size, a short
 * buffer fails. A length of -1 counts and converts the terminating null too.
 */
#include "win/CodePage.h"

#include <array>
#include <atomic>
#include <string>

namespace {

// Atomic so GetACP and conversions on any thread see the code page SetAnsiCodePage chose.
std::atomic<UINT> ansiCodePage{CP_UTF8};

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value.
constexpr std::array<char32_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

UINT resolve(UINT codePage) { return codePage == CP_ACP ? ansiCodePage.load() : codePage; }

bool isValidScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Decodes one UTF-8 sequence at text[i]; advances i. Returns false for an invalid or truncated sequence,
// having consumed the longest invalid prefix (at least one byte), as Windows does.
bool decodeUtf8(const unsigned char *text, size_t length, size_t &i, char32_t &out)
{
	const unsigned char lead = text[i];
	if (lead < 0x80) {
		out = lead;
		++i;
		return true;
	}
	int extra;
	char32_t minimum;
	// Leads C0 and C1 could only give overlong two-byte forms and F5 upward values past U+10FFFF,
	// so they fall to the one-byte failure below.
	if (lead >= 0xC2 && lead <= 0xDF) {
		extra = 1;
		minimum = 0x80;
		out = lead & 0x1F;
	} else if (lead >= 0xE0 && lead <= 0xEF) {
		extra = 2;
		minimum = 0x800;
		out = lead & 0x0F;
	} else if (lead >= 0xF0 && lead <= 0xF4) {
		extra = 3;
		minimum = 0x10000;
		out = lead & 0x07;
	} else {
		++i;
		return false;
	}
	size_t j = i + 1;
	for (int k = 0; k < extra; ++k, ++j) {
		// A missing or wrong continuation stops before it, so that byte is decoded afresh: C3 41
		// gives one failure for C3, then 'A'.
		if (j >= length || (text[j] & 0xC0) != 0x80) {
			i = j;
			return false;
		}
		out = (out << 6) | (text[j] & 0x3F);
	}
	i = j;
	// Overlong and surrogate results fail after consuming the whole sequence: E0 80 80 builds 0,
	// below the 0x800 minimum, and three bytes are consumed.
	return out >= minimum && isValidScalar(out);
}

void appendUtf8(std::string &out, char32_t c)
{
	if (c < 0x80) {
		out += char(c);
	} else if (c < 0x800) {
		out += char(0xC0 | (c >> 6));
		out += char(0x80 | (c & 0x3F));
	} else if (c < 0x10000) {
		out += char(0xE0 | (c >> 12));
		out += char(0x80 | ((c >> 6) & 0x3F));
		out += char(0x80 | (c & 0x3F));
	} else {
		out += char(0xF0 | (c >> 18));
		out += char(0x80 | ((c >> 12) & 0x3F));
		out += char(0x80 | ((c >> 6) & 0x3F));
		out += char(0x80 | (c & 0x3F));
	}
}

// Code points below 0x80 and from 0xA0 to 0xFF are their own byte; one found at index k of the
// table gives 0x80 + k, and -1 means no byte exists.
int encode1252(char32_t c)
{
	if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
		return int(c);
	for (size_t k = 0; k < cp1252High.size(); ++k)
		if (cp1252High[k] == c)
			return int(0x80 + k);
	return -1;
}

// Copies a converted result into the caller's buffer with the Win32 size rules.
template <typename Char, typename String> int deliver(const String &converted, Char *buffer, int capacity)
{
	const int needed = int(converted.size());
	// Nothing is written at capacity zero, even when a buffer is given.
	if (capacity == 0)
		return needed;
	if (!buffer || capacity < needed) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	for (int k = 0; k < needed; ++k)
		buffer[k] = Char(converted[size_t(k)]);
	return needed;
}

} // namespace

UINT GetACP() { return ansiCodePage.load(); }

bool SetAnsiCodePage(UINT codePage)
{
	if (codePage != CP_UTF8 && codePage != CP_WINDOWS_1252)
		return false;
	ansiCodePage = codePage;
	return true;
}

// Rejects a null input, a length of zero or below -1, a negative capacity and other code pages.
// Invalid UTF-8 becomes U+FFFD per invalid prefix unless MB_ERR_INVALID_CHARS asks for failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char *text, int length, wchar_t *wide, int wideCapacity)
{
	codePage = resolve(codePage);
	if (!text || length == 0 || length < -1 || wideCapacity < 0 ||
	    (codePage != CP_UTF8 && codePage != CP_WINDOWS_1252)) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	// With -1 the terminator is included, so "ab" needs 3 characters.
	const size_t count = length == -1 ? std::char_traits<char>::length(text) + 1 : size_t(length);
	const auto *bytes = reinterpret_cast<const unsigned char *>(text);
	std::u32string converted;
	converted.reserve(count);
	if (codePage == CP_WINDOWS_1252) {
		for (size_t i = 0; i < count; ++i)
			converted += bytes[i] >= 0x80 && bytes[i] < 0xA0 ? cp1252High[bytes[i] - 0x80] : char32_t(bytes[i]);
	} else {
		for (size_t i = 0; i < count;) {
			char32_t c;
			if (!decodeUtf8(bytes, count, i, c)) {
				if (flags & MB_ERR_INVALID_CHARS) {
					SetLastError(ERROR_NO_UNICODE_TRANSLATION);
					return 0;
				}
				c = 0xFFFD;
			}
			converted += c;
		}
	}
	return deliver(converted, wide, wideCapacity);
}

// For UTF-8, defaultChar and usedDefaultChar must be null; a value in the surrogate range or past
// U+10FFFF becomes U+FFFD or fails under WC_ERR_INVALID_CHARS. For Windows-1252 an unmappable
// character becomes defaultChar's first byte or '?', and sets usedDefaultChar.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t *wide, int length, char *text, int capacity,
                        const char *defaultChar, BOOL *usedDefaultChar)
{
	codePage = resolve(codePage);
	if (!wide || length == 0 || length < -1 || capacity < 0 || (codePage != CP_UTF8 && codePage != CP_WINDOWS_1252) ||
	    (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	const size_t count = length == -1 ? std::char_traits<wchar_t>::length(wide) + 1 : size_t(length);
	std::string converted;
	converted.reserve(count);
	if (usedDefaultChar)
		*usedDefaultChar = FALSE;
	for (size_t i = 0; i < count; ++i) {
		char32_t c = char32_t(wide[i]);
		if (codePage == CP_UTF8) {
			if (!isValidScalar(c)) {
				if (flags & WC_ERR_INVALID_CHARS) {
					SetLastError(ERROR_NO_UNICODE_TRANSLATION);
					return 0;
				}
				c = 0xFFFD;
			}
			appendUtf8(converted, c);
		} else {
			const int byte = encode1252(c);
			if (byte < 0) {
				converted += defaultChar ? *defaultChar : '?';
				if (usedDefaultChar)
					*usedDefaultChar = TRUE;
			} else {
				converted += char(byte);
			}
		}
	}
	return deliver(converted, text, capacity);
}
