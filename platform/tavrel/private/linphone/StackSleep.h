// The SDK thread's sleep between ticks, spent in the stack's own main loop (belle-sip's): its poll wakes for the
// SIP sockets and the stack's timers, so the thread sleeps until the stack has work instead of ticking, and a
// request the stack must answer is answered at once. A task from another thread ends the sleep through the
// loop's thread-safe queue.
#pragma once

#include "SdkThread.h"

struct _LinphoneCore;

class StackSleep {
public:
	// The sleeper for a started core; an empty one (the thread's own wait) when the core has no main loop.
	static SdkThread::Sleeper For(_LinphoneCore *core);
	// On the SDK thread: ends the sleep under way, if any, once the stack has done the work at hand, so that the
	// core is iterated and its events handed out at once. Cheap and harmless outside a sleep.
	static void EndCurrent();
};
