// Base64 in two alphabets, UTF-8 and ANSI, case-insensitive comparison, hex, and the program's folder (the one
// place that knows it).
#pragma once

#include <cstddef>
#include <string>

class TavUtility {
public:
	virtual ~TavUtility() = default;

	// urlSafe: "-" and "_" for 62 and 63 with "." as the pad; otherwise "+", "/" and "=".
	std::string Base64Encode(const std::string &bytes, bool urlSafe);
	// Accepts both alphabets and both pads; empty for input above 102400 bytes.
	std::string Base64Decode(const std::string &text);
	// Empty when the input is not valid in its encoding.
	std::string Utf8ToAnsi(const std::string &utf8);
	std::string AnsiToUtf8(const std::string &ansi);
	// -1, 0 or 1, comparing ASCII upper case byte by byte; a prefix is smaller.
	int CompareNoCase(const std::string &a, const std::string &b);
	std::string BytesToHex(const unsigned char *bytes, size_t count);
	// count: the buffer's capacity in, the bytes written out.
	void HexToBytes(const std::string &text, unsigned char *buffer, size_t &count);
	// The program's folder in the ANSI code page; a separator is appended unless noTrailingSeparator is 1.
	void GetAppDirectory(std::string &result, int noTrailingSeparator);
	// The program's folder in wide characters, ending in a separator; empty when the program's path is unknown.
	static std::wstring GetAppDirectory();

	static constexpr size_t MaxBase64Input = 102400;
};
