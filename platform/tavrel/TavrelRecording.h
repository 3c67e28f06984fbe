// The recording back end of the SDK, for tests of the windows: every Tavrel_* call is logged with its arguments,
// results come from what the test set, and the test raises events to the dispatcher of the current instance.
// Link orvane_platform_testing to use it.
#pragma once

#include "tavrel/Tavrel.h"

#include <string>
#include <vector>

namespace TavrelRecording {

struct Call {
	std::string function;           // "Tavrel_call"
	TAVREL_HANDLE handle = nullptr; // the handle passed (null for the two functions that take none)
	std::vector<std::string> args;  // every argument after the handle, as text: ints in decimal, texts as given,
	                                // window handles as "hwnd:<hex>" or "0", output buffers as "buf:<size>"
	// "Tavrel_call(100, 1, 1)"
	std::string Text() const;
};

// Forgets every call, result, device and instance (the next handle is still a new one).
void Reset();

std::vector<Call> Calls();
std::vector<std::string> CallTexts();
// Only the calls of one function, in order.
std::vector<Call> CallsOf(const std::string &function);
// The Tavrel_prepare calls, kept apart from the others: getting ready changes nothing a test of a sequence sees.
std::vector<Call> Preparations();
void ClearCalls();

// Every later call of function gives result (for Tavrel_call and Tavrel_acceptRefer it replaces the new session
// id; for Tavrel_initialize it is the error code, with a 0 handle).
void SetResult(const std::string &function, int result);
// The next call of function gives result, before any SetResult value; several queue up.
void PushResult(const std::string &function, int result);
// Tavrel_initialize gives a handle and also errorCode (a failure that still hands out a handle).
void SetInitializeErrorWithHandle(int errorCode);

// Device lists the device functions give (UTF-8 names). Cameras: unique id and name.
void SetPlayoutDevices(const std::vector<std::string> &names);
void SetRecordingDevices(const std::vector<std::string> &names);
void SetVideoCaptureDevices(const std::vector<std::pair<std::string, std::string>> &idAndName);
// The codecs Tavrel_isCodecAvailable gives 0 for, as (video flag, payload number); every other one gives 1.
void SetMissingCodecs(const std::vector<std::pair<int, int>> &videoAndPayload);

// The current instance (null when none) and its dispatcher.
TAVREL_HANDLE CurrentHandle();
// Hands a new event with these fields to the current dispatcher on the calling thread; false (and no event
// left behind) when there is no instance.
bool RaiseEvent(const TavrelEventFields &fields);
// The same from a thread of its own, as the real SDK does; returns once the dispatcher returned.
bool RaiseEventFromThread(const TavrelEventFields &fields);

} // namespace TavrelRecording
