// __VOIP_EVENT: the SDK's callback receiver. It runs on the SDK's thread and does nothing there but hand each
// event to the main window as WM_USER+8000; everything else happens on the user-interface thread.
#pragma once

#include "tavrel/Tavrel.h"
#include "win/Messages.h"

constexpr UINT WM_VOIP_EVENT = WM_USER + 8000;

struct __VOIP_EVENT final : public Tavrel::AbstractCallbackDispatcher {
	// generation tells the main window which SDK instance an event came from (lParam of the message), so events
	// of an instance that is already gone are freed without being routed.
	explicit __VOIP_EVENT(LPARAM generation) : m_generation(generation) {}

	void OnEvent(SdkEvent *event) override;

	LPARAM Generation() const { return m_generation; }

private:
	const LPARAM m_generation;
};
