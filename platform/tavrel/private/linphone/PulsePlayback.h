// The stack asks the sound server to hold 20 ms of a call's playback and writes to it from its media ticker every
// 10 ms. A server held back for a few tens of milliseconds (a loaded machine) drains that before the next write:
// each underflow is silence in the peer's voice, and what the stack could not write meanwhile piles up until its
// flow control drops it. This file defines the playback connect the stack calls, so the program's definition is
// the one the stack reaches (the executable exports it), and asks the server to hold more.
#pragma once

class PulsePlayback {
public:
	// What the program asks the server to hold, in milliseconds of sound: it outlasts the server being held back
	// 40 ms in every 500, and adds about 40 ms to the delay of the peer's voice.
	static constexpr int kTargetMs = 80;
	// Whether the stack's connects reach this definition (the executable exports it).
	static bool Active();
	// Playback streams connected so far with the program's target, in the whole process.
	static int Connected();
};
