/*
 * Each request stores the value the window set, where there is one, and appends a named entry to
 * trace. Tests can then check both the final state and the order of requests, and TraceOf narrows
 * that log to chosen names.
 */
#include "support/CallLinesHostStandIn.h"

#include "core/TextConversions.h"

#include <algorithm>

namespace {

// Flags print as 1 or 0, so entries read like "SetRegistered(1)".
std::string Flag(bool value) { return value ? "1" : "0"; }

} // namespace

// Lets a failed comparison of history entries print them readably.
std::ostream &operator<<(std::ostream &out, const HistoryEntry &entry)
{
	return out << "{\"" << entry.text << "\", \"" << entry.uri << "\", \"" << entry.number << "\", " << entry.type
	           << "}";
}

void CallLinesHostStandIn::SetRegistered(bool value)
{
	registered = value;
	trace.push_back("SetRegistered(" + Flag(value) + ")");
}

void CallLinesHostStandIn::SetStatusText(const CString &text)
{
	status = text;
	trace.push_back("SetStatusText(" + Utf8FromCString(text) + ")");
}

void CallLinesHostStandIn::ReloadContactsAndHistory() { trace.push_back("ReloadContactsAndHistory"); }

// The trace entry is added before the hook runs, so the hook sees this request already recorded.
bool CallLinesHostStandIn::OnSignOutAfterRegistrationFailure()
{
	trace.push_back("OnSignOutAfterRegistrationFailure");
	if (onSignOut)
		onSignOut();
	// The user did not sign in again.
	return false;
}

void CallLinesHostStandIn::SetPresencePopupsOn(bool on)
{
	presencePopupsOn = on;
	trace.push_back("SetPresencePopupsOn(" + Flag(on) + ")");
}

// Sounds go to their own list rather than to trace; a null name is kept as "<null>".
void CallLinesHostStandIn::PlayWaveFile(const char *name) { sounds.push_back(name ? name : "<null>"); }

void CallLinesHostStandIn::EnableToolbarHangUp(bool enable)
{
	toolbarHangUp = enable;
	trace.push_back("EnableToolbarHangUp(" + Flag(enable) + ")");
}

void CallLinesHostStandIn::BringToFront() { trace.push_back("BringToFront"); }

void CallLinesHostStandIn::ShowCallPhonesTab() { trace.push_back("ShowCallPhonesTab"); }

void CallLinesHostStandIn::StartLocalVideo() { trace.push_back("StartLocalVideo"); }

bool CallLinesHostStandIn::SendVideo(bool on)
{
	trace.push_back("SendVideo(" + Flag(on) + ")");
	// No video window exists to send from.
	return false;
}

void CallLinesHostStandIn::SetSendVideoButton(bool sending)
{
	trace.push_back("SetSendVideoButton(" + Flag(sending) + ")");
}

void CallLinesHostStandIn::AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
                                           int callType)
{
	trace.push_back("AddHistoryEntry");
	// The hook receives the stored copy, after it was appended.
	history.push_back({text, uri, number, callType});
	if (onHistory)
		onHistory(history.back());
}

std::vector<std::string> CallLinesHostStandIn::TraceOf(std::initializer_list<std::string_view> names) const
{
	std::vector<std::string> kept;
	for (const std::string &entry : trace) {
		// "SetRegistered(1)" yields "SetRegistered". With no "(", find returns npos and substr
		// keeps the whole entry, such as "BringToFront".
		const std::string_view name = std::string_view(entry).substr(0, entry.find('('));
		if (std::find(names.begin(), names.end(), name) != names.end())
			kept.push_back(entry);
	}
	return kept;
}
