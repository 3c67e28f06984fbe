// Keeps a transfer's reports in the order they were sent. After our REFER the peer answers 202 and reports the
// transfer's progress in NOTIFY requests; the two travel apart, so now and then the first NOTIFY arrives ahead of
// the 202. The stack answers that NOTIFY 491 (it takes the dialog as busy with the REFER), the peer then drops its
// reports, and the transfer that went through ends here as a call hung up by the other side. Over UDP the peer
// sends an unanswered NOTIFY again within half a second: a NOTIFY on a dialog whose REFER awaits its answer is held
// back from the stack, and its repetition comes after the 202.
// The REFER itself can overtake the ACK of the hold before it (the proxy forwards them apart): the peer, still
// waiting for that ACK, answers it 491 Request Pending. The stack reports only that the transfer failed, so the
// answer is noted here for the layer to send the REFER again.
#pragma once

#include <string>
#include <string_view>

class ReferOrder {
public:
	// A REFER goes out on the dialog of this Call-ID.
	static void Sent(const std::string &callId);
	// The call is over: nothing of it is held back any more.
	static void Forget(const std::string &callId);
	// For each datagram received: notes the final answers to REFERs, and says whether this one is a NOTIFY to hold
	// back.
	static bool HoldBack(std::string_view datagram);
	// Whether the last REFER on this dialog was answered 491 Request Pending; forgets it.
	static bool TakeRequestPending(const std::string &callId);
};
