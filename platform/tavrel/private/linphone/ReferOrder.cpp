/*
 * Tracks REFERs per Call-ID in two sets under one mutex: those awaiting a final answer and those
 * answered 491. Sent adds a dialog to the awaiting set and clears any earlier 491 mark. HoldBack
 * inspects every received datagram: a final answer to a REFER ends the wait, and a 491 is
 * recorded. A refer NOTIFY on an awaiting dialog is held back. TakeRequestPending reads and clears
 * the 491 mark, and Forget drops both.
 */
#include "ReferOrder.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace {

std::mutex g_mutex;
// std::less<> allows lookups by string_view without building a std::string.
std::set<std::string, std::less<>> g_awaiting; // Call-IDs of dialogs whose REFER has no final answer yet
std::set<std::string, std::less<>> g_pending;  // Call-IDs of dialogs whose REFER was answered 491
// Only the status-line prefix is compared, so any reason phrase after the code matches.
constexpr std::string_view kRequestPending = "SIP/2.0 491";

bool SameName(std::string_view a, std::string_view b)
{
	// Header names compare case-insensitively, so "call-id" matches "Call-ID".
	return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
		       return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
	       });
}

std::string_view Trim(std::string_view text)
{
	while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
		text.remove_prefix(1);
	while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
		text.remove_suffix(1);
	return text;
}

// The value of a header, by its full or compact name; empty when absent.
std::string_view Header(std::string_view message, std::string_view name, std::string_view compact)
{
	// Scanning starts after the first newline, which skips the request or status line; a line that
	// is empty after trimming marks the start of the body and stops the search.
	size_t at = message.find('\n');
	while (at != std::string_view::npos && at + 1 < message.size()) {
		const size_t end = message.find('\n', at + 1);
		// When no further newline follows, npos makes the substring run to the end of the message.
		const std::string_view line = message.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
		if (Trim(line).empty())
			break; // the body starts
		if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
			const std::string_view field = Trim(line.substr(0, colon));
			if (SameName(field, name) || SameName(field, compact))
				return Trim(line.substr(colon + 1));
		}
		at = end;
	}
	return {};
}

// "refer" in "refer;id=7".
std::string_view Token(std::string_view value) { return Trim(value.substr(0, value.find(';'))); }

} // namespace

void ReferOrder::Sent(const std::string &callId)
{
	// An empty Call-ID is never recorded, so datagrams without the header cannot match.
	if (callId.empty())
		return;
	std::lock_guard lock(g_mutex);
	g_awaiting.insert(callId);
	g_pending.erase(callId);
}

void ReferOrder::Forget(const std::string &callId)
{
	std::lock_guard lock(g_mutex);
	g_awaiting.erase(callId);
	g_pending.erase(callId);
}

bool ReferOrder::TakeRequestPending(const std::string &callId)
{
	std::lock_guard lock(g_mutex);
	return g_pending.erase(callId) > 0;
}

bool ReferOrder::HoldBack(std::string_view datagram)
{
	std::lock_guard lock(g_mutex);
	if (g_awaiting.empty())
		return false;
	const std::string_view callId = Header(datagram, "Call-ID", "i");
	const auto awaiting = g_awaiting.find(callId);
	if (awaiting == g_awaiting.end())
		return false;
	if (datagram.rfind("SIP/2.0 ", 0) == 0) {
		// "SIP/2.0 202 Accepted" with "CSeq: 2 REFER": a final answer ends the wait.
		const std::string_view cseq = Header(datagram, "CSeq", "");
		// For "2 REFER" this yields "REFER"; a CSeq without a space yields an empty method, which
		// matches nothing.
		const std::string_view method = Trim(cseq.substr(std::min(cseq.size(), cseq.find(' '))));
		// Index 8 is the first digit of the status code: "SIP/2.0 202" has '2' there. Provisional
		// 1xx answers therefore keep the wait, while 2xx to 6xx end it.
		if (SameName(method, "REFER") && datagram.size() > 8 && datagram[8] >= '2') {
			if (datagram.rfind(kRequestPending, 0) == 0)
				g_pending.emplace(*awaiting);
			g_awaiting.erase(awaiting);
		}
		return false;
	}
	// A request on an awaiting dialog is held back only when it is a NOTIFY whose Event token is
	// "refer", whatever parameters follow.
	return datagram.rfind("NOTIFY ", 0) == 0 && SameName(Token(Header(datagram, "Event", "o")), "refer");
}
