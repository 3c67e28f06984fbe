// CWinThread: a thread with its own message queue. A user-interface thread runs InitInstance, then (when that
// succeeds) its message loop until WM_QUIT, then ExitInstance; with m_bAutoDelete it deletes itself at the end.
// Messages posted to it (PostThreadMessage) reach PreTranslateMessage and its ON_THREAD_MESSAGE entries.
// Windows cannot live on such a thread (Qt widgets belong to the user-interface thread).
#pragma once

#include "win/CmdTarget.h"
#include "win/RuntimeClass.h"
#include "win/Wnd.h"

#include <atomic>

class QEventLoop;

class CWinThread : public CCmdTarget {
	DECLARE_DYNAMIC(CWinThread)
public:
	CWinThread() = default;
	~CWinThread() override;

	CWnd *m_pMainWnd = nullptr;
	BOOL m_bAutoDelete = TRUE;
	DWORD m_nThreadID = 0;
	HANDLE m_hThread = nullptr; // marks a started thread; not a waitable handle

	// Starts the thread; returns once its queue accepts messages. CREATE_SUSPENDED waits for ResumeThread.
	BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, void *lpSecurityAttrs = nullptr);
	DWORD ResumeThread();
	BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

	virtual BOOL InitInstance();
	// The message loop; returns ExitInstance's result.
	virtual int Run();
	// The WM_QUIT exit code.
	virtual int ExitInstance();
	// Walks the target window and its parents up to the main window; then, outside modal runs, gives the
	// main window a last look at messages of other top-level windows.
	virtual BOOL PreTranslateMessage(MSG *pMsg);
	virtual CWnd *GetMainWnd() { return m_pMainWnd; }
	virtual void Delete();

	// The thread object of the calling thread (the application object on the user-interface thread).
	static CWinThread *Current();

protected:
	// Runs the ON_THREAD_MESSAGE entry of a message posted to the thread.
	void DispatchThreadMessage(MSG &msg);
	// Connects this object to the calling thread's message queue.
	void AttachToCurrentThread();
	void DetachFromCurrentThread();

	int m_exitCode = 0;
	QEventLoop *m_loop = nullptr;

	DECLARE_MESSAGE_MAP()

private:
	void ThreadMain();
	std::atomic<bool> m_resume{true};
};

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr int THREAD_PRIORITY_NORMAL = 0;
using AFX_THREADPROC = UINT (*)(LPVOID);

// A user-interface thread of a dynamically creatable class derived from CWinThread; nullptr if it cannot be
// created or started.
CWinThread *AfxBeginThread(const CRuntimeClass *pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, void *lpSecurityAttrs = nullptr);
// A worker thread running pfnThreadProc(pParam); it has no message loop of its own.
CWinThread *AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, void *lpSecurityAttrs = nullptr);
