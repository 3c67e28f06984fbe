// The stack's PulseAudio output writes each call's sound from its media thread without holding the sound
// library's main-loop lock (it takes the lock only to ask how much may be written), racing the library's own
// thread over one packet queue: now and then the library aborts the whole program ("Assertion 'q->front'
// failed ... pa_queue_push()"), most often when a call ends. This file defines the few stream functions the
// stack calls that way, so the program's definitions are the ones it reaches (the executable exports them):
// each takes the lock of the stream's main loop around the library's own function, unless the caller is that
// loop's thread, which holds it already. The lock is recursive, so callers that hold it are unaffected.
#pragma once

class PulseLocking {
public:
	// Whether the stack's calls reach these definitions (the executable exports them).
	static bool Active();
	// Stream writes and reads so far that came from outside their main loop's thread, in the whole process.
	static int GuardedCalls();
	// Stream calls so far whose threaded main loop was not known, so they ran without its lock.
	static int CallsWithoutLoop();
};
