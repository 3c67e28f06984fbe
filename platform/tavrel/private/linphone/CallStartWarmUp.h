// What the stack does for the first time, or afresh, when a call's streams start, done ahead: between the
// 200 OK and the ACK (or before it answers an INVITE) it parses its first SDP, which loads the SDP grammar; it
// allocates and zeroes a 1 MB echo-canceller state buffer (ortp_malloc0), which malloc maps fresh and faults in
// page by page at every call; and it makes a recorder whose character conversions load a converter module.
//
// Prepared here once signed in: the grammar is loaded, the converters stay open for the process, and a block of
// that size with its pages in memory is lent to the stack. This file defines ortp_malloc0, ortp_realloc and
// ortp_free, so the stack's calls reach these definitions (as with SipReceiveFilter.h's bctbx_recvfrom): each
// passes to the stack's own function, except a request of the block's size while the block is free, which
// gets the block, zeroed as ortp_malloc0 zeroes; freed, it is free again.
#pragma once

#include <cstddef>

namespace CallStartWarmUp {

// The size of the stack's echo-canceller state buffer.
inline constexpr size_t kEchoStateBytes = 1 << 20;

// Once per process; later calls do nothing. False when the SDP grammar could not be loaded (a call then loads it
// as before).
bool Prepare();

// Whether pointer is the lent block (for tests).
bool IsLentBlock(const void *pointer);
// Whether the stack's calls reach this file's definitions (the executable or the module exports them).
bool Active();

} // namespace CallStartWarmUp
