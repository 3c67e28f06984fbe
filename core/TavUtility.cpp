/*
 * Base64 encoding in two alphabets and decoding that accepts either, code-page recoding through
 * UTF-16, ASCII case-insensitive comparison, hex conversion and the program's folder. The decoder
 * reads one table built at compile time. Both code-page directions go through one recode helper,
 * which asks each Windows conversion for its length before converting.
 */
#include "core/TavUtility.h"

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/ProgramFolder.h"

#include <array>
#include <cstring>

namespace {

constexpr char standardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char urlSafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Negative, so they never clash with a 6-bit value from 0 to 63.
constexpr int Pad = -2;
constexpr int Skip = -1;

// Maps each 7-bit code to its 6-bit value. Both alphabets share 62 and 63, and both pad marks give
// Pad. Every other code, whitespace included, gives Skip and is ignored.
constexpr std::array<int, 128> decodeTable()
{
	std::array<int, 128> table{};
	for (auto &v : table)
		v = Skip;
	for (int i = 0; i < 26; ++i) {
		table[size_t('A' + i)] = i;
		table[size_t('a' + i)] = 26 + i;
	}
	for (int i = 0; i < 10; ++i)
		table[size_t('0' + i)] = 52 + i;
	table['+'] = table['-'] = 62;
	table['/'] = table['_'] = 63;
	table['='] = table['.'] = Pad;
	return table;
}
constexpr auto base64Values = decodeTable();

// Text through UTF-16 (wide) from one code page to another; empty when the source is invalid.
std::string recode(const std::string &text, UINT from, UINT to)
{
	if (text.empty())
		return {};
	// The first call only measures; MB_ERR_INVALID_CHARS makes it fail on bytes invalid in the
	// source page, and the result is then empty.
	const int wideLength = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
	if (wideLength <= 0)
		return {};
	std::wstring wide(size_t(wideLength) + 1, L'\0');
	MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), wideLength);
	const int length = WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
	if (length <= 0)
		return {};
	std::string out(size_t(length) + 1, '\0');
	WideCharToMultiByte(to, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
	// Drops the extra slot, leaving exactly the converted bytes.
	out.resize(size_t(length));
	return out;
}

int hexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

} // namespace

std::string TavUtility::Base64Encode(const std::string &bytes, bool urlSafe)
{
	const char *alphabet = urlSafe ? urlSafeAlphabet : standardAlphabet;
	const char pad = urlSafe ? '.' : '=';
	std::string out;
	// Four characters per started group of three, so 4 bytes reserve 8.
	out.reserve((bytes.size() + 2) / 3 * 4);
	for (size_t i = 0; i < bytes.size(); i += 3) {
		const size_t left = bytes.size() - i;
		const unsigned b0 = static_cast<unsigned char>(bytes[i]);
		const unsigned b1 = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
		const unsigned b2 = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
		out += alphabet[b0 >> 2];
		out += alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
		// A last group of one byte gives two characters and two pads; a last group of two bytes
		// gives three characters and one pad.
		out += left > 1 ? alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : pad;
		out += left > 2 ? alphabet[b2 & 0x3F] : pad;
	}
	return out;
}

std::string TavUtility::Base64Decode(const std::string &text)
{
	if (text.size() > MaxBase64Input)
		return {};
	std::string out;
	out.reserve(text.size() / 4 * 3 + 3);
	unsigned accumulator = 0;
	int pending = 0;
	for (size_t i = 0; i < text.size(); ++i) {
		const int value = base64Values[static_cast<unsigned char>(text[i]) & 0x7F];
		if (value == Skip)
			continue;
		if (value == Pad) {
			// Two pending values carry one byte and three carry two, wherever the pad stands.
			if (pending == 2) {
				// Two values hold 12 bits, and shifting by 12 puts the byte at the top. For
				// example, 19 and 16 give 1232, then 5046272, and its top byte is 77.
				accumulator <<= 12;
				out += char((accumulator >> 16) & 0xFF);
			} else if (pending == 3) {
				accumulator <<= 6;
				out += char((accumulator >> 16) & 0xFF);
				out += char((accumulator >> 8) & 0xFF);
			}
			// Decoding ends at the first pad; anything after it is ignored.
			return out;
		}
		accumulator = (accumulator << 6) | unsigned(value);
		// Four values make 24 bits, emitted as three bytes with the highest first.
		if (++pending == 4) {
			out += char((accumulator >> 16) & 0xFF);
			out += char((accumulator >> 8) & 0xFF);
			out += char(accumulator & 0xFF);
			accumulator = 0;
			pending = 0;
		}
	}
	return out;
}

std::string TavUtility::Utf8ToAnsi(const std::string &utf8) { return recode(utf8, CP_UTF8, CP_ACP); }
std::string TavUtility::AnsiToUtf8(const std::string &ansi) { return recode(ansi, CP_ACP, CP_UTF8); }

int TavUtility::CompareNoCase(const std::string &a, const std::string &b)
{
	const size_t n = std::min(a.size(), b.size());
	for (size_t i = 0; i < n; ++i) {
		unsigned char ca = static_cast<unsigned char>(a[i]);
		unsigned char cb = static_cast<unsigned char>(b[i]);
		// Only ASCII a to z are folded; other bytes compare by unsigned value, so "abc" against
		// "ABD" gives -1.
		if (ca >= 'a' && ca <= 'z')
			ca = ca - 'a' + 'A';
		if (cb >= 'a' && cb <= 'z')
			cb = cb - 'a' + 'A';
		if (ca != cb)
			return ca < cb ? -1 : 1;
	}
	if (a.size() == b.size())
		return 0;
	return a.size() < b.size() ? -1 : 1;
}

std::string TavUtility::BytesToHex(const unsigned char *bytes, size_t count)
{
	static constexpr char digits[] = "0123456789ABCDEF";
	std::string out;
	// A null pointer gives an empty string whatever count says.
	if (!bytes)
		return out;
	out.reserve(count * 2);
	for (size_t i = 0; i < count; ++i) {
		out += digits[bytes[i] >> 4];
		out += digits[bytes[i] & 0x0F];
	}
	return out;
}

void TavUtility::HexToBytes(const std::string &text, unsigned char *buffer, size_t &count)
{
	// A null buffer means no capacity, so nothing is written and count becomes 0.
	const size_t capacity = buffer ? count : 0;
	size_t written = 0;
	for (size_t i = 0; i < text.size() && written < capacity; i += 2, ++written) {
		const int high = hexDigit(text[i]);
		if (high < 0)
			continue; // the byte stays as the caller cleared it, and still counts
		// A lone last digit is stored as itself: "ABC" into two bytes gives 0xAB, then 0x0C.
		const int low = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
		buffer[written] = static_cast<unsigned char>(low < 0 ? high : high * 16 + low);
	}
	count = written;
}

// The program's folder is GetProgramFolderW's: beside the program file, or the user's own for an installed program.
void TavUtility::GetAppDirectory(std::string &result, int noTrailingSeparator)
{
	const std::wstring folder = GetProgramFolderW();
	// Room for four bytes per wide character. A failed conversion returns 0 and leaves the text
	// empty, so only the separator may remain.
	std::string full(folder.size() * 4 + 1, '\0');
	const int n = folder.empty() ? 0
	                             : WideCharToMultiByte(CP_ACP, 0, folder.c_str(), int(folder.size()), full.data(),
	                                                   int(full.size()), nullptr, nullptr);
	full.resize(size_t(n > 0 ? n : 0));
	// Any value but 1, including 0 and 2, appends the separator.
	if (noTrailingSeparator != 1)
		full += '/';
	result = full;
}

std::wstring TavUtility::GetAppDirectory() { return GetProgramFolderW() + L'/'; }
