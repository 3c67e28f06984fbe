// MFC's internet session, as far as the program uses it: it is opened and closed and never fetches anything.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;

class CInternetSession {
public:
	explicit CInternetSession(const wchar_t *agent = nullptr, DWORD_PTR context = 1,
	                          DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, const wchar_t *proxyName = nullptr,
	                          const wchar_t *proxyBypass = nullptr, DWORD flags = 0);
	virtual ~CInternetSession();
	CInternetSession(const CInternetSession &) = delete;
	CInternetSession &operator=(const CInternetSession &) = delete;

	// Closing twice is harmless.
	virtual void Close();
	bool IsOpen() const { return m_open; }
	DWORD_PTR GetContext() const { return m_context; }
	const CString &GetAgent() const { return m_agent; }
	DWORD GetAccessType() const { return m_accessType; }

private:
	CString m_agent;
	DWORD_PTR m_context;
	DWORD m_accessType;
	bool m_open = true;
};
