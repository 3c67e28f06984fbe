// The main window: for now the bare skin window; closing it ends the program.
#include "core/BrindleApp.h"

#include "uikit/UIWnd.h"

namespace
{
constexpr UINT IDW_MAIN = 1000;
}

bool CBrindleApp::CreateMainWindow()
{
	m_pMainFrame = new CUIWnd;
	m_pMainFrame->SetWindowID(IDW_MAIN);
	m_pMainWnd = m_pMainFrame;
	return m_pMainFrame->CreateTopLevel(128, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, nullptr, TRUE,
	                                    TRUE) != FALSE;
}
