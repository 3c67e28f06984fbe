#include "calls/VoipEvent.h"

#include "calls/MainFrame.h"
#include "win/Wnd.h"

void __VOIP_EVENT::OnEvent(SdkEvent *event)
{
	if (!event)
		return;
	// Only the handle is read here: the window object belongs to the user-interface thread.
	HWND mainWindow = CMainFrame::MainWindowHandle();
	if (!mainWindow || !::PostMessage(mainWindow, WM_VOIP_EVENT, WPARAM(event), m_generation))
		Tavrel_delCallbackParameters(event);
}
