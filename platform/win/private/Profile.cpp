#include "win/Profile.h"

#include "win/CodePage.h"
#include "win/Files.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

std::wstring upper(std::wstring_view text)
{
	std::wstring out(text);
	for (wchar_t &ch : out)
		ch = wchar_t(std::towupper(wint_t(ch)));
	return out;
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

bool readBytes(const wchar_t *fileName, std::string &bytes)
{
	if (!fileName || !*fileName || !ReadWholeFile(ResolvePathIgnoringCase(NativePath(fileName)), bytes))
		return false;
	if (const size_t zero = bytes.find('\0'); zero != std::string::npos)
		bytes.resize(zero);
	return true;
}

std::wstring decode(const std::string &bytes)
{
	const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
	if (bytes.size() == start)
		return {};
	const int length = int(bytes.size() - start);
	const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, nullptr, 0);
	std::wstring text(size_t(needed > 0 ? needed : 0), L'\0');
	if (needed > 0)
		MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, text.data(), needed);
	return text;
}

// One file's values by upper-cased section and key: the first section of a name and, inside it, the first key of
// a name; later ones are never found.
class ParsedProfile {
public:
	explicit ParsedProfile(std::string bytes) : m_bytes(std::move(bytes)), m_text(decode(m_bytes)) { index(); }

	const std::string &bytes() const { return m_bytes; }

	bool find(std::wstring_view section, std::wstring_view key, std::wstring_view &value) const
	{
		const auto inSection = m_values.find(upper(section));
		if (inSection == m_values.end())
			return false;
		const auto found = inSection->second.find(upper(key));
		if (found == inSection->second.end())
			return false;
		value = found->second;
		return true;
	}

private:
	void index()
	{
		std::unordered_map<std::wstring, std::wstring_view> *current = nullptr;
		size_t position = 0;
		while (position <= m_text.size()) {
			size_t end = m_text.find(L'\n', position);
			if (end == std::wstring::npos)
				end = m_text.size();
			const std::wstring_view line = trim(std::wstring_view(m_text).substr(position, end - position));
			position = end + 1;
			if (line.empty() || line.front() == L';')
				continue;
			if (line.front() == L'[') {
				const size_t close = line.find(L']');
				const std::wstring name =
				    upper(trim(line.substr(1, close == std::wstring_view::npos ? line.size() - 1 : close - 1)));
				const auto [entry, added] = m_values.try_emplace(name);
				current = added ? &entry->second : nullptr;
				continue;
			}
			const size_t equals = line.find(L'=');
			if (!current || equals == std::wstring_view::npos)
				continue;
			std::wstring_view value = trim(line.substr(equals + 1));
			if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
				value = value.substr(1, value.size() - 2);
			current->try_emplace(upper(trim(line.substr(0, equals))), value);
		}
	}

	std::string m_bytes;
	std::wstring m_text; // the values point into it
	std::unordered_map<std::wstring, std::unordered_map<std::wstring, std::wstring_view>> m_values;
};

// The file read last, kept parsed: a loader asks for hundreds of keys of one file in a row, and decoding and
// scanning the whole file at each was most of a start's language load. The bytes are still read at every call
// and compared, so a file changed in between is never answered from the old copy.
std::mutex g_lastMutex;
std::unique_ptr<ParsedProfile> g_last;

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
	std::string bytes;
	if (!readBytes(fileName, bytes))
		return copyOut(fallback, buffer, size);
	std::lock_guard lock(g_lastMutex);
	if (!g_last || g_last->bytes() != bytes)
		g_last = std::make_unique<ParsedProfile>(std::move(bytes));
	std::wstring_view value;
	if (!g_last->find(section, key, value))
		return copyOut(fallback, buffer, size);
	return copyOut(value, buffer, size);
}
