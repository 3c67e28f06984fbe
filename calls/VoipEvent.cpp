#include "calls/VoipEvent.h"

#include "win/Wnd.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Posted and not yet handled: the event and the window it was posted to. Whoever takes an event out frees it.
std::mutex g_queuedMutex;
std::unordered_map<SdkEvent *, HWND> g_queued;

void Remember(SdkEvent *event, HWND window)
{
	std::lock_guard lock(g_queuedMutex);
	g_queued[event] = window;
}

bool Forget(SdkEvent *event)
{
	std::lock_guard lock(g_queuedMutex);
	return g_queued.erase(event) != 0;
}

} // namespace

void __VOIP_EVENT::OnEvent(SdkEvent *event)
{
	if (!event)
		return;
	// Only the handle is used here: the window object belongs to the user-interface thread, and posting to a
	// handle whose window has gone fails instead of reaching it.
	const HWND window = m_mainWindow.load();
	Remember(event, window);
	if (!::PostMessage(window, WM_VOIP_EVENT, WPARAM(event), m_generation) && Forget(event))
		Tavrel_delCallbackParameters(event);
}

void __VOIP_EVENT::Handled(SdkEvent *event) { Forget(event); }

void __VOIP_EVENT::FreeQueuedForGoneWindows()
{
	std::vector<SdkEvent *> gone;
	{
		std::lock_guard lock(g_queuedMutex);
		for (auto it = g_queued.begin(); it != g_queued.end();) {
			if (::IsWindow(it->second)) {
				++it;
				continue;
			}
			gone.push_back(it->first);
			it = g_queued.erase(it);
		}
	}
	for (SdkEvent *event : gone)
		Tavrel_delCallbackParameters(event);
}
