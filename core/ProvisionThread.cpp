/*
 * Registers dynamic creation and an empty message map; InitInstance returning TRUE keeps the
 * thread in its message loop holding its session.
 */
#include "core/ProvisionThread.h"

IMPLEMENT_DYNCREATE(CProvisionThread, CWinThread)

BEGIN_MESSAGE_MAP(CProvisionThread, CWinThread)
END_MESSAGE_MAP()

CProvisionThread::CProvisionThread()
    : m_session(ProvisionAgentText, 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)
{
}

CProvisionThread::~CProvisionThread() = default;

BOOL CProvisionThread::InitInstance() { return TRUE; }

int CProvisionThread::ExitInstance() { return CWinThread::ExitInstance(); }
