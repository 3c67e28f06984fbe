// The main window: created once the account is known; its own creation goes on to the tabs and the sign-in.
#include "core/BrindleApp.h"

#include "calls/MainFrame.h"

bool CBrindleApp::CreateMainWindow()
{
	m_pMainFrame = new CMainFrame;
	m_pMainWnd = m_pMainFrame;
	return m_pMainFrame->CreateTopLevel(128, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, TRUE,
	                                    TRUE) != FALSE;
}
