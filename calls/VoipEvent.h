// __VOIP_EVENT: the SDK's callback receiver. It runs on the SDK's thread and does nothing there but hand each
// event to the main window as WM_USER+8000; everything else happens on the user-interface thread.
#pragma once

#include "tavrel/Tavrel.h"
#include "win/Messages.h"

#include <atomic>

constexpr UINT WM_VOIP_EVENT = WM_USER + 8000;

struct __VOIP_EVENT final : public Tavrel::AbstractCallbackDispatcher {
	// mainWindow: the handle every event is posted to; once that window is gone the posts fail and the events
	// are freed. generation tells the main window which SDK instance an event came from (lParam of the
	// message), so events of an instance that is already gone are freed without being routed.
	__VOIP_EVENT(HWND mainWindow, LPARAM generation) : m_mainWindow(mainWindow), m_generation(generation) {}

	void OnEvent(SdkEvent *event) override;
	// The main window is being destroyed (its handle still takes posts until it is gone): from now on every
	// event is freed at once, so none is left queued for a window that will not handle it.
	void StopPosting() { m_mainWindow.store(nullptr); }

	LPARAM Generation() const { return m_generation; }

	// A destroyed window drops what is still queued for it, so every posted event is remembered until the
	// window handles it. Handled: the window has the event (it frees it). FreeQueuedForGoneWindows: frees the
	// events posted to windows that are gone; call it once no receiver can post to them any more.
	static void Handled(SdkEvent *event);
	static void FreeQueuedForGoneWindows();

private:
	std::atomic<HWND> m_mainWindow;
	const LPARAM m_generation;
};
