// The worker thread the main window keeps running from its creation to its exit. It only holds an idle internet
// session and runs its message loop until WM_QUIT; it acts on no message and shares no data with other threads.
// Started with AfxBeginThread(RUNTIME_CLASS(CProvisionThread)), it deletes itself when it ends.
#pragma once

#include "win/InternetSession.h"
#include "win/WinThread.h"

class CProvisionThread : public CWinThread {
	DECLARE_DYNCREATE(CProvisionThread)
public:
	CProvisionThread();
	~CProvisionThread() override;

	BOOL InitInstance() override;
	int ExitInstance() override;

	const CInternetSession &Session() const { return m_session; }

protected:
	DECLARE_MESSAGE_MAP()

private:
	CInternetSession m_session;
};

// The agent text the thread's session announces.
inline constexpr const wchar_t *ProvisionAgentText =
    L"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; "
    L".NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; InfoPath.2)";
