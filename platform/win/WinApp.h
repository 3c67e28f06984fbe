// CWinApp: the application object, the thread object of the user-interface thread. Run is the Qt event loop;
// it ends with WM_QUIT, which destroying the main window (m_pMainWnd) posts. While it runs, SIGTERM and SIGINT
// end the session: the top-level windows get WM_QUERYENDSESSION and WM_ENDSESSION, then the loop quits.
#pragma once

#include "win/CString.h"
#include "win/WinThread.h"

class CWinApp : public CWinThread {
	DECLARE_DYNAMIC(CWinApp)
public:
	// Without a name the application is named by its title string (57344) when resources carry it.
	explicit CWinApp(LPCTSTR lpszAppName = nullptr);
	~CWinApp() override;

	LPCTSTR m_pszAppName = nullptr;
	LPCTSTR m_pszRegistryKey = nullptr;
	// Recorded only: the program keeps nothing under the framework's key.
	void SetRegistryKey(LPCTSTR lpszRegistryKey);

	BOOL InitInstance() override;
	int Run() override;
	int ExitInstance() override;

	// The program's start: a Qt application when none exists yet, InitInstance, then Run (or ExitInstance
	// when InitInstance fails). Returns the exit code.
	int WinMain(int argc, char **argv);

protected:
	DECLARE_MESSAGE_MAP()

private:
	CString m_appName;
	CString m_registryKey;
};

CWinApp *AfxGetApp();
CWnd *AfxGetMainWnd();
LPCTSTR AfxGetAppName();
// OLE needs no set-up here; it succeeds (a test may make it fail, win/TestSeams.h).
BOOL AfxOleInit();
