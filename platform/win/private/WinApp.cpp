#include "win/WinApp.h"

#include "win/TestSeams.h"

#include "SessionEnd.h"

#include <QApplication>
#include <QFile>

#include <atomic>
#include <memory>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

namespace {

CWinApp *g_app = nullptr;

// The application title: string resource 57344, carried as ":/STRING/57344" (UTF-8).
CString TitleResource()
{
	QFile file(QStringLiteral(":/STRING/57344"));
	if (!file.open(QIODevice::ReadOnly))
		return CString();
	return CString(QString::fromUtf8(file.readAll()).trimmed().toStdWString());
}

} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
	g_app = this;
	m_bAutoDelete = FALSE;
	m_appName = lpszAppName ? CString(lpszAppName) : TitleResource();
	m_pszAppName = m_appName.GetString();
	if (QCoreApplication::instance())
		AttachToCurrentThread();
}

CWinApp::~CWinApp()
{
	if (g_app == this)
		g_app = nullptr;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
	m_registryKey = lpszRegistryKey ? lpszRegistryKey : L"";
	m_pszRegistryKey = m_registryKey.GetString();
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
	AttachToCurrentThread();
	// While the loop runs, the end of the session reaches the windows as messages (WinMain holds this already).
	orvane::win::SessionEndSignals sessionEnd;
	if (orvane::win::SessionHasEnded())
		return ExitInstance();
	return CWinThread::Run();
}

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::WinMain(int argc, char **argv)
{
	// The session may end at any moment of the start-up too: the signals are caught before anything else (and
	// let go before the application, which their delivery uses, goes).
	std::unique_ptr<QApplication> application;
	orvane::win::SessionEndSignals sessionEnd;
	static int s_argc;
	s_argc = argc;
	if (!QCoreApplication::instance()) {
		// Every window paints with QPainter into raster surfaces. Left to choose, the windows would be made for
		// OpenGL, and the first one would load the OpenGL driver (Mesa and LLVM, a third of the resident size).
		QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
		application = std::make_unique<QApplication>(s_argc, argv);
	}
	sessionEnd.Deliver();
	if (m_appName.IsEmpty()) {
		m_appName = TitleResource();
		m_pszAppName = m_appName.GetString();
	}
	AttachToCurrentThread();
	const int code = InitInstance() ? Run() : ExitInstance();
	// Widgets of destroyed windows are deleted from the event loop; finish that before the loop goes away.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	DetachFromCurrentThread();
	return code;
}

CWinApp *AfxGetApp() { return g_app; }

CWnd *AfxGetMainWnd()
{
	CWinThread *thread = CWinThread::Current();
	if (thread && thread->GetMainWnd())
		return thread->GetMainWnd();
	return g_app ? g_app->GetMainWnd() : nullptr;
}

LPCTSTR AfxGetAppName() { return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : L""; }

namespace {
std::atomic<bool> g_oleSucceeds{true};
}

BOOL AfxOleInit() { return g_oleSucceeds ? TRUE : FALSE; }

bool SetOleInitResultForTesting(bool succeeds) { return g_oleSucceeds.exchange(succeeds); }

std::shared_ptr<void> CatchSessionEndForTesting() { return std::make_shared<orvane::win::SessionEndSignals>(); }
