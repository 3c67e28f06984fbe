/*
 * Stores agent, context and access type; Close, also run by the destructor, only clears the open
 * flag.
 */
#include "win/InternetSession.h"

CInternetSession::CInternetSession(const wchar_t *agent, DWORD_PTR context, DWORD accessType, const wchar_t *,
                                   const wchar_t *, DWORD)
    : m_agent(agent), m_context(context), m_accessType(accessType)
{
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() { m_open = false; }
