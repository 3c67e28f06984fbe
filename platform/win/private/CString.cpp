/*
 * Implements CString over a std::wstring member: ANSI conversion through the active code page,
 * comparison, slicing, searching, editing, trimming, formatting and raw buffer access. Most index
 * arguments are clamped into range, or the call yields -1 or does nothing, so none of them throws.
 * Formatting first rewrites Windows-style format strings into the C library's wide conventions,
 * then prints into a buffer that grows until the result fits.
 */
#include "win/CString.h"

#include "win/CodePage.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {
const wchar_t *const whitespace = L" \t\r\n\v\f";

// A null set matches nothing. The ch != 0 test is needed because wcschr finds the terminator when
// asked for L'\0'.
bool inSet(wchar_t ch, const wchar_t *set) { return set && std::wcschr(set, ch) && ch != 0; }
} // namespace

CString::CString(const char *ansi)
{
	if (!ansi || !*ansi)
		return;
	// A length of -1 makes the count include the terminator; zero or less means the conversion
	// failed and the string stays empty.
	const int needed = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
	if (needed <= 0)
		return;
	m_text.resize(size_t(needed));
	MultiByteToWideChar(CP_ACP, 0, ansi, -1, m_text.data(), needed);
	// Drops the counted terminator: "ab" gives needed 3, and the text is cut to 2.
	m_text.resize(size_t(needed - 1));
}

int CString::Compare(const wchar_t *other) const
{
	const int r = m_text.compare(other ? other : L"");
	return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t *other) const
{
	const wchar_t *a = m_text.c_str();
	const wchar_t *b = other ? other : L"";
	// Runs until the first difference or the shared terminator. The shorter string sorts first:
	// "ab" against "ABC" meets 0 against 'C' and gives -1.
	for (;; ++a, ++b) {
		const wint_t ca = std::towupper(wint_t(*a));
		const wint_t cb = std::towupper(wint_t(*b));
		if (ca != cb)
			return ca < cb ? -1 : 1;
		if (!*a)
			return 0;
	}
}

CString CString::Left(int count) const { return CString(m_text.substr(0, size_t(std::clamp(count, 0, GetLength())))); }

CString CString::Right(int count) const
{
	count = std::clamp(count, 0, GetLength());
	return CString(m_text.substr(size_t(GetLength() - count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
	first = std::clamp(first, 0, GetLength());
	// Mid(1, 10) on "abcd" keeps first at 1 and clamps count to 3, giving "bcd".
	count = std::clamp(count, 0, GetLength() - first);
	return CString(m_text.substr(size_t(first), size_t(count)));
}

CString CString::SpanIncluding(const wchar_t *set) const
{
	size_t n = 0;
	while (n < m_text.size() && inSet(m_text[n], set))
		++n;
	return CString(m_text.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t *set) const
{
	size_t n = 0;
	while (n < m_text.size() && !inSet(m_text[n], set))
		++n;
	return CString(m_text.substr(0, n));
}

CString CString::Tokenize(const wchar_t *delimiters, int &start) const
{
	// A start of -1 marks the end; callers loop until Tokenize sets it.
	if (start < 0 || start >= GetLength()) {
		start = -1;
		return CString();
	}
	size_t from = size_t(start);
	while (from < m_text.size() && inSet(m_text[from], delimiters))
		++from;
	if (from >= m_text.size()) {
		start = -1;
		return CString();
	}
	size_t to = from;
	while (to < m_text.size() && !inSet(m_text[to], delimiters))
		++to;
	// Start moves past the delimiter that ended the token. For "a,,b" with ",", start 0 gives "a"
	// and start 2, the next call skips the comma and gives "b" with start 4, and the call after
	// that sets -1.
	start = int(std::min(to + 1, m_text.size()));
	return CString(m_text.substr(from, to - from));
}

int CString::Find(wchar_t ch, int start) const
{
	// A start equal to the length is allowed and simply finds nothing.
	if (start < 0 || start > GetLength())
		return -1;
	const size_t at = m_text.find(ch, size_t(start));
	return at == std::wstring::npos ? -1 : int(at);
}

int CString::Find(const wchar_t *text, int start) const
{
	if (!text || start < 0 || start > GetLength())
		return -1;
	const size_t at = m_text.find(text, size_t(start));
	return at == std::wstring::npos ? -1 : int(at);
}

int CString::ReverseFind(wchar_t ch) const
{
	const size_t at = m_text.rfind(ch);
	return at == std::wstring::npos ? -1 : int(at);
}

int CString::FindOneOf(const wchar_t *set) const
{
	if (!set)
		return -1;
	const size_t at = m_text.find_first_of(set);
	return at == std::wstring::npos ? -1 : int(at);
}

int CString::Replace(wchar_t from, wchar_t to)
{
	int count = 0;
	for (auto &ch : m_text)
		if (ch == from) {
			ch = to;
			++count;
		}
	return count;
}

int CString::Replace(const wchar_t *from, const wchar_t *to)
{
	if (!from || !*from)
		return 0;
	const std::wstring needle(from);
	const std::wstring replacement(to ? to : L"");
	int count = 0;
	// The search resumes after the inserted replacement, so a replacement that contains the needle
	// is not matched again: replacing "a" by "aa" in "aa" gives "aaaa" and a count of 2.
	for (size_t at = m_text.find(needle); at != std::wstring::npos; at = m_text.find(needle, at + replacement.size())) {
		m_text.replace(at, needle.size(), replacement);
		++count;
	}
	return count;
}

int CString::Remove(wchar_t ch)
{
	const size_t before = m_text.size();
	m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
	return int(before - m_text.size());
}

int CString::Insert(int index, const wchar_t *text)
{
	m_text.insert(size_t(std::clamp(index, 0, GetLength())), text ? text : L"");
	return GetLength();
}

int CString::Insert(int index, wchar_t ch)
{
	m_text.insert(m_text.begin() + std::clamp(index, 0, GetLength()), ch);
	return GetLength();
}

int CString::Delete(int index, int count)
{
	// An out-of-range index deletes nothing; a count running past the end is cut short by erase.
	if (index >= 0 && index < GetLength() && count > 0)
		m_text.erase(size_t(index), size_t(count));
	return GetLength();
}

CString &CString::MakeUpper()
{
	for (auto &ch : m_text)
		ch = wchar_t(std::towupper(wint_t(ch)));
	return *this;
}

CString &CString::MakeLower()
{
	for (auto &ch : m_text)
		ch = wchar_t(std::towlower(wint_t(ch)));
	return *this;
}

CString &CString::Trim() { return TrimRight(whitespace).TrimLeft(whitespace); }
CString &CString::Trim(const wchar_t *set) { return TrimRight(set).TrimLeft(set); }
CString &CString::TrimLeft() { return TrimLeft(whitespace); }
CString &CString::TrimRight() { return TrimRight(whitespace); }

CString &CString::TrimLeft(const wchar_t *set)
{
	size_t n = 0;
	while (n < m_text.size() && inSet(m_text[n], set))
		++n;
	m_text.erase(0, n);
	return *this;
}

CString &CString::TrimRight(const wchar_t *set)
{
	size_t n = m_text.size();
	while (n > 0 && inSet(m_text[n - 1], set))
		--n;
	m_text.resize(n);
	return *this;
}

std::wstring TranslateWindowsFormat(const wchar_t *format)
{
	std::wstring out;
	if (!format)
		return out;
	for (const wchar_t *p = format; *p;) {
		if (*p != L'%') {
			out += *p++;
			continue;
		}
		out += *p++;
		if (*p == L'%') {
			out += *p++;
			continue;
		}
		// flags, width, precision
		while (*p && std::wcschr(L"-+ #0123456789.*", *p))
			out += *p++;
		// length modifiers, with Windows' I64 / I32 / I spelled the C way
		bool wide = false, narrow = false;
		for (;;) {
			if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
				out += L"ll";
				p += 3;
			} else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
				p += 3;
			} else if (*p == L'I') {
				out += L"z";
				++p;
			} else if (*p == L'l' || *p == L'w') {
				if (*p == L'l' && p[1] == L'l') {
					out += L"ll";
					p += 2;
					continue;
				}
				wide = true;
				++p;
			} else if (*p == L'h') {
				if (p[1] == L'h') {
					out += L"hh";
					p += 2;
					continue;
				}
				narrow = true;
				++p;
			} else if (*p == L'L' || *p == L'z' || *p == L'j' || *p == L't') {
				out += *p++;
			} else {
				break;
			}
		}
		const wchar_t conv = *p;
		// A format ending inside a specification stops here, with the partial specification
		// already copied.
		if (!conv)
			break;
		++p;
		switch (conv) {
		case L's':
		case L'c':
			out += narrow ? L"" : L"l";
			out += conv;
			break;
		case L'S':
		case L'C':
			out += wide ? L"l" : L"";
			out += wchar_t(std::towlower(wint_t(conv)));
			break;
		default:
			// An l or h collected earlier is put back for integer conversions: "%ld" stays "%ld"
			// and "%hd" stays "%hd".
			if (wide && std::wcschr(L"diouxXn", conv))
				out += L"l";
			if (narrow && std::wcschr(L"diouxXn", conv))
				out += L"h";
			out += conv;
		}
	}
	return out;
}

void CString::Format(const wchar_t *format, ...)
{
	va_list args;
	va_start(args, format);
	FormatV(format, args);
	va_end(args);
}

void CString::AppendFormat(const wchar_t *format, ...)
{
	va_list args;
	va_start(args, format);
	AppendFormatV(format, args);
	va_end(args);
}

void CString::FormatV(const wchar_t *format, va_list args)
{
	m_text.clear();
	AppendFormatV(format, args);
}

void CString::AppendFormatV(const wchar_t *format, va_list args)
{
	const std::wstring translated = TranslateWindowsFormat(format);
	std::vector<wchar_t> buffer(256);
	for (;;) {
		va_list copy;
		va_copy(copy, args);
		// Each attempt uses a fresh copy because vswprintf consumes the argument list.
		const int written = std::vswprintf(buffer.data(), buffer.size(), translated.c_str(), copy);
		va_end(copy);
		if (written >= 0) {
			m_text.append(buffer.data(), size_t(written));
			return;
		}
		// vswprintf gives -1 both for a short buffer and for an encoding error: stop growing at some point.
		if (buffer.size() >= (1u << 24))
			return;
		// Sizes go 256, 1024 and so on up to 1 << 24 characters; past that the call returns and
		// the text is left unchanged.
		buffer.resize(buffer.size() * 4);
	}
}

wchar_t *CString::GetBuffer(int minLength)
{
	// Only grows the text, never shrinks it; the pointer stays valid until the string next
	// changes.
	if (minLength > GetLength())
		m_text.resize(size_t(minLength));
	return m_text.data();
}

wchar_t *CString::GetBufferSetLength(int length)
{
	m_text.resize(size_t(length < 0 ? 0 : length));
	return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
	// ReleaseBuffer(-1) keeps the text up to the first null written into the buffer; a release can
	// only shorten the string.
	if (newLength < 0)
		newLength = int(std::wcslen(m_text.c_str()));
	m_text.resize(size_t(std::min(newLength, GetLength())));
}
