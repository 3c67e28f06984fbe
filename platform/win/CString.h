// CString: the program's wide string, with the MFC operations the program uses.
//
// Format and AppendFormat take Windows format strings: in a wide format %s and %c mean wide arguments and
// %S and %C narrow ones, as on Windows (the C library on Linux reads them the other way round).
#pragma once

#include "win/WinTypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
	CString() = default;
	CString(const wchar_t *text) : m_text(text ? text : L"") {}
	CString(const wchar_t *text, int length)
	    : m_text(text ? std::wstring(text, size_t(length < 0 ? 0 : length)) : std::wstring())
	{
	}
	CString(wchar_t ch, int repeat = 1) : m_text(size_t(repeat < 0 ? 0 : repeat), ch) {}
	CString(std::wstring text) : m_text(std::move(text)) {}
	CString(std::wstring_view text) : m_text(text) {}
	// Narrow text is taken in the ANSI code page, as MFC's CStringW does.
	explicit CString(const char *ansi);
	explicit CString(const std::string &ansi) : CString(ansi.c_str()) {}

	int GetLength() const { return int(m_text.size()); }
	bool IsEmpty() const { return m_text.empty(); }
	void Empty() { m_text.clear(); }
	wchar_t GetAt(int index) const { return m_text.at(size_t(index)); }
	void SetAt(int index, wchar_t ch) { m_text.at(size_t(index)) = ch; }
	wchar_t operator[](int index) const { return GetAt(index); }
	const wchar_t *GetString() const { return m_text.c_str(); }
	operator const wchar_t *() const { return m_text.c_str(); }
	const std::wstring &str() const { return m_text; }

	CString &operator=(const wchar_t *text)
	{
		m_text = text ? text : L"";
		return *this;
	}
	CString &operator=(wchar_t ch)
	{
		m_text.assign(1, ch);
		return *this;
	}
	CString &operator+=(const CString &other)
	{
		m_text += other.m_text;
		return *this;
	}
	CString &operator+=(const wchar_t *text)
	{
		if (text)
			m_text += text;
		return *this;
	}
	CString &operator+=(wchar_t ch)
	{
		m_text += ch;
		return *this;
	}
	void Append(const wchar_t *text, int length) { m_text.append(text, size_t(length)); }
	void AppendChar(wchar_t ch) { m_text += ch; }

	int Compare(const wchar_t *other) const;
	// Case-insensitive comparison (Unicode simple case folding through towupper).
	int CompareNoCase(const wchar_t *other) const;

	CString Left(int count) const;
	CString Right(int count) const;
	CString Mid(int first) const;
	CString Mid(int first, int count) const;
	CString SpanIncluding(const wchar_t *set) const;
	CString SpanExcluding(const wchar_t *set) const;
	// Returns the next token after start (skipping leading delimiters) and moves start past it; -1 at the end.
	CString Tokenize(const wchar_t *delimiters, int &start) const;

	int Find(wchar_t ch, int start = 0) const;
	int Find(const wchar_t *text, int start = 0) const;
	int ReverseFind(wchar_t ch) const;
	int FindOneOf(const wchar_t *set) const;

	int Replace(wchar_t from, wchar_t to);
	int Replace(const wchar_t *from, const wchar_t *to);
	int Remove(wchar_t ch);
	int Insert(int index, const wchar_t *text);
	int Insert(int index, wchar_t ch);
	int Delete(int index, int count = 1);

	CString &MakeUpper();
	CString &MakeLower();
	CString &Trim();
	CString &Trim(const wchar_t *set);
	CString &TrimLeft();
	CString &TrimLeft(const wchar_t *set);
	CString &TrimRight();
	CString &TrimRight(const wchar_t *set);

	void Format(const wchar_t *format, ...);
	void AppendFormat(const wchar_t *format, ...);
	void FormatV(const wchar_t *format, va_list args);
	void AppendFormatV(const wchar_t *format, va_list args);

	// The MFC buffer protocol: write at most length characters, then ReleaseBuffer (-1: up to the first zero).
	wchar_t *GetBuffer(int minLength = 0);
	wchar_t *GetBufferSetLength(int length);
	void ReleaseBuffer(int newLength = -1);

	friend bool operator==(const CString &a, const CString &b) { return a.m_text == b.m_text; }
	friend bool operator==(const CString &a, const wchar_t *b) { return a.m_text == (b ? b : L""); }
	friend bool operator<(const CString &a, const CString &b) { return a.m_text < b.m_text; }
	friend CString operator+(const CString &a, const CString &b) { return CString(a.m_text + b.m_text); }
	friend CString operator+(const CString &a, const wchar_t *b) { return CString(a.m_text + (b ? b : L"")); }
	friend CString operator+(const wchar_t *a, const CString &b) { return CString((a ? a : L"") + b.m_text); }
	friend CString operator+(const CString &a, wchar_t b) { return CString(a.m_text + b); }
	friend CString operator+(wchar_t a, const CString &b) { return CString(a + b.m_text); }

private:
	std::wstring m_text;
};

// Rewrites a Windows wide format string for the C library's vswprintf (exposed for tests).
std::wstring TranslateWindowsFormat(const wchar_t *format);
