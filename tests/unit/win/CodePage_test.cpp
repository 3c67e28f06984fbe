/*
 * Tests the code-page conversion functions and CString against the Windows behaviour they are
 * expected to match. The toWide and toNarrow helpers use the two-call pattern: the first call,
 * with no buffer, returns the length needed, and the second fills a string of exactly that length.
 * Tests that switch the ANSI code page do so through an AnsiCodePage object. Its destructor always
 * sets CP_UTF8, not the page that was active before, so UTF-8 is what the next test finds.
 */
#include "win/CString.h"
#include "win/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring toWide(UINT cp, const std::string &text, DWORD flags = 0)
{
	// A zero length from this call, whether from empty input or a refused conversion, gives an
	// empty string without a second call. The flags go to both calls, so MB_ERR_INVALID_CHARS
	// turns bad input into an empty result.
	const int n = MultiByteToWideChar(cp, flags, text.data(), int(text.size()), nullptr, 0);
	std::wstring out(size_t(n), L'\0');
	if (n > 0)
		MultiByteToWideChar(cp, flags, text.data(), int(text.size()), out.data(), n);
	return out;
}

std::string toNarrow(UINT cp, const std::wstring &text, BOOL *usedDefault = nullptr)
{
	// usedDefault is written by both calls, so the caller sees what the filling call reported.
	const int n = WideCharToMultiByte(cp, 0, text.data(), int(text.size()), nullptr, 0, nullptr, usedDefault);
	std::string out(size_t(n), '\0');
	if (n > 0)
		WideCharToMultiByte(cp, 0, text.data(), int(text.size()), out.data(), n, nullptr, usedDefault);
	return out;
}

struct AnsiCodePage {
	// Sets the page for the object's lifetime; the destructor goes back to CP_UTF8 whatever page
	// was set before.
	explicit AnsiCodePage(UINT cp) { SetAnsiCodePage(cp); }
	~AnsiCodePage() { SetAnsiCodePage(CP_UTF8); }
};

} // namespace

TEST(CodePage, Utf8RoundTripsEveryPlane)
{
	// The last character lies beyond U+FFFF, so in UTF-16 it is a surrogate pair and the round
	// trip checks pair handling as well as two- and three-byte sequences.
	const std::wstring text = L"Gr\u00FC\u00DFe \u4F60\u597D \U0001F600";
	const std::string utf8 = toNarrow(CP_UTF8, text);
	// The literal is split so that the hex escape before "e" ends there; "e" is a hex digit and
	// would otherwise be read into the escape.
	EXPECT_EQ(utf8, "Gr\xC3\xBC\xC3\x9F"
	                "e \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80");
	EXPECT_EQ(toWide(CP_UTF8, utf8), text);
}

TEST(CodePage, InvalidUtf8IsReplacedOrRefused)
{
	// The input mixes plain ASCII with byte runs that are not valid UTF-8.
	const std::string bad = "a\xC3(b\xED\xA0\x80";
	// Only as many expected characters as the conversion produced are compared, so the number of
	// replacement characters for the invalid tail is not pinned; the next check pins the first
	// four.
	EXPECT_EQ(toWide(CP_UTF8, bad),
	          std::wstring(L"a\uFFFD(b\uFFFD\uFFFD\uFFFD").substr(0, toWide(CP_UTF8, bad).size()));
	EXPECT_EQ(toWide(CP_UTF8, bad).substr(0, 4), L"a\uFFFD(b");
	// Cleared first so that a stale error code cannot satisfy the check below.
	SetLastError(0);
	EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad.data(), int(bad.size()), nullptr, 0), 0);
	EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, ZeroTerminatedLengthCountsTheTerminator)
{
	wchar_t buffer[8];
	// A length of -1 means the input is NUL-terminated, and the count includes the terminator:
	// "abc" gives 4.
	EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, buffer, 8), 4);
	EXPECT_EQ(std::wstring(buffer), L"abc");
	SetLastError(0);
	// Ten letters plus the terminator need 11 wide characters but the buffer holds 8, so the call
	// returns 0 instead of truncating.
	EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdefghij", -1, buffer, 8), 0);
	EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePage, Windows1252ShowsTheDocumentedLoss)
{
	AnsiCodePage cp(CP_WINDOWS_1252);
	EXPECT_EQ(GetACP(), CP_WINDOWS_1252);
	BOOL usedDefault = FALSE;
	// Every character here has a single byte in Windows-1252, so no default character is used.
	EXPECT_EQ(toNarrow(CP_ACP, L"caf\u00E9 \u20AC", &usedDefault), "caf\xE9 \x80");
	EXPECT_FALSE(usedDefault);
	// The two CJK characters have no byte in this page, and each becomes the default '?'. The
	// literal is split so that the two question marks and '!' are not read as a trigraph.
	EXPECT_EQ(toNarrow(CP_ACP, L"\u4F60\u597D!", &usedDefault), "?"
	                                                            "?!");
	EXPECT_TRUE(usedDefault);
	// Byte 0x81 has no assigned character in the page, yet it still converts, here to U+0081,
	// rather than failing.
	EXPECT_EQ(toWide(CP_ACP, "caf\xE9 \x80\x81"), L"caf\u00E9 \u20AC\u0081");
}

TEST(CodePage, Utf8RefusesDefaultCharArguments)
{
	BOOL used = FALSE;
	char out[8];
	SetLastError(0);
	// For CP_UTF8 a non-null used-default pointer makes the call fail, even for plain ASCII input.
	EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", 1, out, 8, nullptr, &used), 0);
	EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CString, FormatTakesWindowsConversions)
{
	CString s;
	// The conversions are Windows-style: in a wide format, %s and %c take wide arguments, %S and
	// %C take narrow ones, and %I64d takes a 64-bit integer.
	s.Format(L"%s=%d [%S] %c%C %I64d %%", L"w\u00FC", 42, "narrow", L'x', 'y', 1234567890123LL);
	EXPECT_EQ(s, L"w\u00FC=42 [narrow] xy 1234567890123 %");
	s.Format(L"%02d:%02d:%02d", 1, 2, 3);
	EXPECT_EQ(s, L"01:02:03");
	// %ls and %hs give the width explicitly, so they do not depend on the width of the format
	// string.
	s.AppendFormat(L"-%ls-%hs", L"a", "b");
	EXPECT_EQ(s, L"01:02:03-a-b");
}

TEST(CString, EditingOperations)
{
	CString s(L"  sip:Alice@Example.com  ");
	s.Trim();
	EXPECT_EQ(s, L"sip:Alice@Example.com");
	// Indices are zero-based: '@' follows the nine characters "sip:Alice".
	EXPECT_EQ(s.Find(L'@'), 9);
	EXPECT_EQ(s.Left(3), L"sip");
	EXPECT_EQ(s.Mid(4, 5), L"Alice");
	// A start past the end gives an empty string rather than failing.
	EXPECT_EQ(s.Mid(30), L"");
	EXPECT_EQ(s.Right(3), L"com");
	EXPECT_EQ(s.CompareNoCase(L"SIP:alice@example.COM"), 0);
	// Replace returns the number of replacements made.
	EXPECT_EQ(s.Replace(L"Example", L"ex"), 1);
	EXPECT_EQ(s, L"sip:Alice@ex.com");
	CString number(L"1 2\t3");
	number.Remove(L' ');
	number.Remove(L'\t');
	EXPECT_EQ(number, L"123");
	int pos = 0;
	CString list(L"a;;b;c");
	// Adjacent delimiters give no empty token. After the last token, Tokenize returns an empty
	// string and sets pos to -1.
	EXPECT_EQ(list.Tokenize(L";", pos), L"a");
	EXPECT_EQ(list.Tokenize(L";", pos), L"b");
	EXPECT_EQ(list.Tokenize(L";", pos), L"c");
	EXPECT_TRUE(list.Tokenize(L";", pos).IsEmpty());
	EXPECT_EQ(pos, -1);
}

TEST(CString, BufferProtocol)
{
	CString s;
	wchar_t *buffer = s.GetBuffer(16);
	wcscpy(buffer, L"hello");
	// With no length given, ReleaseBuffer recounts up to the NUL that wcscpy wrote, which makes
	// the length 5.
	s.ReleaseBuffer();
	EXPECT_EQ(s.GetLength(), 5);
	EXPECT_EQ(s, L"hello");
}

TEST(CString, NarrowConstructionUsesTheAnsiCodePage)
{
	// Under the UTF-8 page left by the destructor, the narrow constructor decodes UTF-8. The
	// literal is split so that the hex escape ends before "e".
	EXPECT_EQ(CString("Gr\xC3\xBC\xC3\x9F"
	                  "e"),
	          L"Gr\u00FC\u00DFe");
	AnsiCodePage cp(CP_WINDOWS_1252);
	// Under Windows-1252, single bytes give the same two letters that took two bytes each under
	// UTF-8.
	EXPECT_EQ(CString("Gr\xFC\xDF"
	                  "e"),
	          L"Gr\u00FC\u00DFe");
}
