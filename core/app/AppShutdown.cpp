#include "core/app/BrindleApp.h"

#include "tavrel/Tavrel.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"

int CBrindleApp::ExitInstance()
{
	if (m_pMainFrame) {
		// The framework must not keep a pointer to the object that goes here.
		if (m_pMainWnd == m_pMainFrame)
			m_pMainWnd = nullptr;
		delete m_pMainFrame;
		m_pMainFrame = nullptr;
	}
	LibUIDK::ReleaseSkin();
	// The stack got ready on a thread of its own must be done before the process takes its libraries down.
	Tavrel_awaitPrepared();
	return CWinApp::ExitInstance();
}
