/*
 * Two helpers serve all four conversions, one per direction, with the code page as an argument. A
 * null, empty or unconvertible input gives empty text.
 */
#include "core/TextConversions.h"

#include "win/CodePage.h"

namespace {

std::string narrowFrom(UINT codePage, const wchar_t *wide)
{
	if (!wide || !*wide)
		return {};
	// Length -1 makes the count include the terminator, which the resize after conversion removes.
	const int needed = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
	if (needed <= 0)
		return {};
	std::string out(size_t(needed), '\0');
	WideCharToMultiByte(codePage, 0, wide, -1, out.data(), needed, nullptr, nullptr);
	out.resize(size_t(needed - 1));
	return out;
}

CString wideFrom(UINT codePage, const char *text)
{
	if (!text || !*text)
		return {};
	const int needed = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
	if (needed <= 0)
		return {};
	std::wstring out(size_t(needed), L'\0');
	MultiByteToWideChar(codePage, 0, text, -1, out.data(), needed);
	out.resize(size_t(needed - 1));
	return CString(std::move(out));
}

} // namespace

std::string WideToAnsi(const wchar_t *wide) { return narrowFrom(CP_ACP, wide); }
CString AnsiToWide(const char *ansi) { return wideFrom(CP_ACP, ansi); }
CString CStringFromUtf8(const char *utf8) { return wideFrom(CP_UTF8, utf8); }
std::string Utf8FromCString(const wchar_t *wide) { return narrowFrom(CP_UTF8, wide); }
