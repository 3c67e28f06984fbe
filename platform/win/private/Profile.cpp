#include "win/Profile.h"

#include "win/CodePage.h"
#include "win/Files.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <string_view>

namespace {

bool sameNoCase(std::wstring_view a, std::wstring_view b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i)
		if (std::towupper(wint_t(a[i])) != std::towupper(wint_t(b[i])))
			return false;
	return true;
}

std::wstring_view trim(std::wstring_view text)
{
	const auto blank = [](wchar_t ch) {
		return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\v' || ch == L'\f';
	};
	while (!text.empty() && blank(text.front()))
		text.remove_prefix(1);
	while (!text.empty() && blank(text.back()))
		text.remove_suffix(1);
	return text;
}

bool readProfile(const wchar_t *fileName, std::wstring &text)
{
	std::string bytes;
	if (!fileName || !*fileName || !ReadWholeFile(ResolvePathIgnoringCase(NativePath(fileName)), bytes))
		return false;
	if (const size_t zero = bytes.find('\0'); zero != std::string::npos)
		bytes.resize(zero);
	size_t start = 0;
	if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
		start = 3;
	if (bytes.size() == start) {
		text.clear();
		return true;
	}
	const int length = int(bytes.size() - start);
	const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, nullptr, 0);
	text.assign(size_t(needed > 0 ? needed : 0), L'\0');
	if (needed > 0)
		MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, text.data(), needed);
	return true;
}

// The value of key in section; false when either is missing.
bool findValue(const std::wstring &text, std::wstring_view section, std::wstring_view key, std::wstring_view &value)
{
	bool inSection = false;
	bool sectionSeen = false;
	size_t position = 0;
	while (position <= text.size()) {
		size_t end = text.find(L'\n', position);
		if (end == std::wstring::npos)
			end = text.size();
		const std::wstring_view line = trim(std::wstring_view(text).substr(position, end - position));
		position = end + 1;
		if (line.empty() || line.front() == L';')
			continue;
		if (line.front() == L'[') {
			if (inSection)
				return false;
			const size_t close = line.find(L']');
			const std::wstring_view name =
			    trim(line.substr(1, close == std::wstring_view::npos ? line.size() - 1 : close - 1));
			inSection = !sectionSeen && sameNoCase(name, section);
			sectionSeen = sectionSeen || inSection;
			continue;
		}
		if (!inSection)
			continue;
		const size_t equals = line.find(L'=');
		if (equals == std::wstring_view::npos || !sameNoCase(trim(line.substr(0, equals)), key))
			continue;
		value = trim(line.substr(equals + 1));
		if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
			value = value.substr(1, value.size() - 2);
		return true;
	}
	return false;
}

DWORD copyOut(std::wstring_view value, wchar_t *buffer, DWORD size)
{
	const size_t n = std::min<size_t>(value.size(), size - 1);
	value.copy(buffer, n);
	buffer[n] = 0;
	return DWORD(n);
}

} // namespace

DWORD GetPrivateProfileStringW(const wchar_t *section, const wchar_t *key, const wchar_t *defaultValue, wchar_t *buffer,
                               DWORD size, const wchar_t *fileName)
{
	if (!buffer || size == 0)
		return 0;
	buffer[0] = 0;
	const std::wstring_view fallback = trim(defaultValue ? defaultValue : L"");
	if (!section || !key)
		return 0;
	std::wstring text;
	std::wstring_view value;
	if (!readProfile(fileName, text) || !findValue(text, section, key, value))
		return copyOut(fallback, buffer, size);
	return copyOut(value, buffer, size);
}
