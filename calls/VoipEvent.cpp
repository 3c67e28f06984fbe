#include "calls/VoipEvent.h"

#include "win/Wnd.h"

void __VOIP_EVENT::OnEvent(SdkEvent *event)
{
	if (!event)
		return;
	// Only the handle is used here: the window object belongs to the user-interface thread, and posting to a
	// handle whose window has gone fails instead of reaching it.
	if (!::PostMessage(m_mainWindow.load(), WM_VOIP_EVENT, WPARAM(event), m_generation))
		Tavrel_delCallbackParameters(event);
}
