#include "SessionEnd.h"

#include "WindowRegistry.h"

#include "win/WinApp.h"
#include "win/Wnd.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace orvane::win {

namespace {

// The handler only writes to the pipe (async-signal-safe); the user-interface thread reads it.
int g_pipe[2] = {-1, -1};
struct sigaction g_previousTerm;
struct sigaction g_previousInt;

void OnSignal(int)
{
	const char mark = 1;
	const ssize_t written = write(g_pipe[1], &mark, 1);
	(void)written;
}

bool g_ended = false;

void EndSession()
{
	g_ended = true;
	// The main window first, then every other top-level window, as they are now.
	std::vector<HWND> windows;
	if (CWnd *main = AfxGetMainWnd(); main && main->GetSafeHwnd())
		windows.push_back(main->GetSafeHwnd());
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		const HWND hWnd = WindowRegistry::FindWidget(widget);
		if (hWnd && std::find(windows.begin(), windows.end(), hWnd) == windows.end())
			windows.push_back(hWnd);
	}
	for (HWND hWnd : windows)
		if (IsWindow(hWnd))
			::SendMessage(hWnd, WM_QUERYENDSESSION, 0, 0);
	for (HWND hWnd : windows)
		if (IsWindow(hWnd))
			::SendMessage(hWnd, WM_ENDSESSION, TRUE, 0);
	// The session ends whatever the windows did: nothing may wait for a user any more.
	for (HWND hWnd : windows)
		if (CWnd *window = WindowRegistry::Find(hWnd); window && window->IsModal())
			window->EndDialog(IDCANCEL);
	// The toolkit's own dialogs (message boxes, file dialogs) have no window handle: they are rejected.
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
			dialog->reject();
	PostQuitMessage(0);
}

} // namespace

namespace {
QSocketNotifier *g_notifier = nullptr;
}

SessionEndSignals::SessionEndSignals()
{
	if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
		return;
	m_owner = true;
	g_ended = false;
	struct sigaction action = {};
	action.sa_handler = OnSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	sigaction(SIGTERM, &action, &g_previousTerm);
	sigaction(SIGINT, &action, &g_previousInt);
	Deliver();
}

void SessionEndSignals::Deliver()
{
	if (g_notifier || g_pipe[0] < 0 || !QCoreApplication::instance())
		return;
	g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
	QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
		char marks[16];
		bool signalled = false;
		while (read(g_pipe[0], marks, sizeof marks) > 0)
			signalled = true;
		if (signalled)
			EndSession();
	});
}

SessionEndSignals::~SessionEndSignals()
{
	if (!m_owner)
		return;
	sigaction(SIGTERM, &g_previousTerm, nullptr);
	sigaction(SIGINT, &g_previousInt, nullptr);
	delete g_notifier;
	g_notifier = nullptr;
	close(g_pipe[0]);
	close(g_pipe[1]);
	g_pipe[0] = g_pipe[1] = -1;
	g_ended = false;
}

bool SessionHasEnded() { return g_ended; }

} // namespace orvane::win
