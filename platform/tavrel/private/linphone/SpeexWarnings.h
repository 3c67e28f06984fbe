// The stack's echo canceller (libspeexdsp) writes its warnings ("The echo canceller started acting funny and got
// slapped (reset)", "Had to discard a playback frame") straight to standard error, past every log handler of
// the stack. The terminal is the user's: the executable defines the fortified fprintf that library calls (and
// exports it), and what that library writes to standard error goes to the sink, the SDK log, instead. Every
// other caller's text goes on to the C library unchanged.
#pragma once

class SpeexWarnings {
public:
	using Sink = void (*)(const char *text);
	// Where the library's lines go from now on (without their line end); before a sink is set they are dropped.
	static void SetSink(Sink sink);
	// Whether the library's calls reach this definition (the executable exports it).
	static bool Active();
};
