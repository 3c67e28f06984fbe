/*
 * CWinThread is emulated on std::thread and Qt event loops. A thread-local pointer names the
 * thread object attached to the calling thread. Attaching wires the thread's queue callbacks
 * (pre-translation, thread messages and quit) to that object, and detaching clears them.
 * CreateThread starts a detached thread that builds its own queue, attaches, reports its id and
 * waits to be resumed, then runs InitInstance followed by Run or ExitInstance. AfxBeginThread
 * builds either a runtime-class thread or a worker whose procedure is its whole body.
 */
#include "win/WinThread.h"

#include "win/Thread.h"
#include "win/private/ThreadQueue.h"

#include <QEventLoop>

#include <future>
#include <memory>
#include <thread>

using orvane::win::ThreadQueue;

ORVANE_IMPLEMENT_RUNTIMECLASS(CWinThread, nullptr, nullptr)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Null on a thread with no attached object.
thread_local CWinThread *t_thread = nullptr;

// AfxBeginThread's worker form: the procedure is the whole thread.
class CWorkerThread : public CWinThread {
public:
	CWorkerThread(AFX_THREADPROC proc, LPVOID param) : m_proc(proc), m_param(param) {}
	BOOL InitInstance() override { return TRUE; }
	int Run() override { return int(m_proc(m_param)); }

private:
	AFX_THREADPROC m_proc;
	LPVOID m_param;
};

} // namespace

CWinThread::~CWinThread()
{
	// The thread-local pointer and the queue callbacks are cleared so they never reach a deleted
	// object.
	if (t_thread == this)
		DetachFromCurrentThread();
}

CWinThread *CWinThread::Current() { return t_thread; }

void CWinThread::AttachToCurrentThread()
{
	t_thread = this;
	m_nThreadID = GetCurrentThreadId();
	ThreadQueue *queue = ThreadQueue::Current();
	// Without a queue, only the thread-local pointer is set.
	if (!queue)
		return;
	queue->preTranslate = [this](MSG &msg) { return PreTranslateMessage(&msg) != FALSE; };
	queue->threadMessage = [this](MSG &msg) { DispatchThreadMessage(msg); };
	// The code is recorded even when no loop is running; a running loop exits with it.
	queue->quit = [this](int code) {
		m_exitCode = code;
		if (m_loop)
			m_loop->exit(code);
	};
}

void CWinThread::DetachFromCurrentThread()
{
	if (t_thread != this)
		return;
	t_thread = nullptr;
	if (ThreadQueue *queue = ThreadQueue::Current()) {
		queue->preTranslate = nullptr;
		queue->threadMessage = nullptr;
		queue->quit = nullptr;
	}
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, void *)
{
	if (m_hThread)
		return FALSE;
	m_resume = !(dwCreateFlags & CREATE_SUSPENDED);
	// The object's address serves as a non-null handle and as a started flag, so a second call
	// fails.
	m_hThread = reinterpret_cast<HANDLE>(this);
	std::promise<DWORD> started;
	std::future<DWORD> id = started.get_future();
	// started is captured by reference, which holds because this call waits on its future below.
	std::thread([this, &started] {
		ThreadQueue queue(GetCurrentThreadId());
		AttachToCurrentThread();
		started.set_value(m_nThreadID);
		// A thread created with CREATE_SUSPENDED blocks here until ResumeThread sets the flag.
		m_resume.wait(false);
		ThreadMain();
	}).detach();
	id.wait(); // the object may be gone already when the thread ended at once; use nothing of it here
	return TRUE;
}

void CWinThread::ThreadMain()
{
	const int code = InitInstance() ? Run() : ExitInstance();
	m_exitCode = code;
	DetachFromCurrentThread();
	// Deletion comes after detaching, so nothing touches the object afterwards.
	if (m_bAutoDelete)
		Delete();
}

DWORD CWinThread::ResumeThread()
{
	// Returns 1 if the thread was waiting to start, else 0.
	const bool wasSuspended = !m_resume.exchange(true);
	m_resume.notify_all();
	return wasSuspended ? 1 : 0;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
	return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run()
{
	QEventLoop loop;
	m_loop = &loop;
	// exec returns the code the quit callback passed to exit.
	const int code = loop.exec();
	m_loop = nullptr;
	m_exitCode = code;
	return ExitInstance();
}

int CWinThread::ExitInstance() { return m_exitCode; }

BOOL CWinThread::PreTranslateMessage(MSG *pMsg)
{
	if (!pMsg || !pMsg->hwnd)
		return FALSE;
	CWnd *mainWnd = GetMainWnd();
	const HWND mainHandle = mainWnd ? mainWnd->m_hWnd : nullptr;
	if (CWnd::WalkPreTranslateTree(mainHandle, pMsg))
		return TRUE;
	// Messages of other top-level windows get a last look from the main window, but not those of a window in
	// a modal run: that window's keys are its own.
	if (mainHandle && IsWindow(mainHandle)) {
		CWnd *target = CWnd::FromHandle(pMsg->hwnd);
		CWnd *top = target ? target->GetTopLevelParent() : nullptr;
		if (top && top != mainWnd && !top->IsModal())
			return mainWnd->PreTranslateMessage(pMsg);
	}
	return FALSE;
}

void CWinThread::Delete() { delete this; }

void CWinThread::DispatchThreadMessage(MSG &msg)
{
	// Only thread-message entries of this class's message map are considered; a message without
	// one is dropped.
	const AFX_MSGMAP_ENTRY *entry = AfxFindMessageEntry(GetMessageMap(), AfxMapKind::ThreadMessage, msg.message, 0, 0);
	if (!entry)
		return;
	// Exceptions thrown by handlers are swallowed here and do not reach the event loop.
	try {
		entry->pfn(this, msg.message, msg.wParam, msg.lParam, 0);
	} catch (...) {
	}
}

CWinThread *AfxBeginThread(const CRuntimeClass *pThreadClass, int, UINT nStackSize, DWORD dwCreateFlags,
                           void *lpSecurityAttrs)
{
	if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
		return nullptr;
	CCmdTarget *object = pThreadClass->CreateObject();
	auto *thread = dynamic_cast<CWinThread *>(object);
	// The created object is not a CWinThread, so it is deleted and no thread starts.
	if (!thread) {
		delete object;
		return nullptr;
	}
	if (!thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
		delete thread;
		return nullptr;
	}
	return thread;
}

CWinThread *AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT nStackSize, DWORD dwCreateFlags,
                           void *lpSecurityAttrs)
{
	if (!pfnThreadProc)
		return nullptr;
	auto *thread = new CWorkerThread(pfnThreadProc, pParam);
	if (!thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
		delete thread;
		return nullptr;
	}
	return thread;
}
