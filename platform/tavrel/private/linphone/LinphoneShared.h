// What the parts of the liblinphone back end share: text from the stack's strings and addresses, the SDK
// layer's own log lines, the data folder, the codec table, the status words and the id counters.
#pragma once

#include <linphone/core.h>
#include <linphone/logging.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace tavrel_linphone {

inline std::string text(const char *s) { return s ? s : ""; }

// "sip:bob@127.0.0.1:5071" -> "bob@127.0.0.1:5071": the form the program's addresses take after "sip:".
inline std::string withoutScheme(const std::string &uri)
{
	if (uri.rfind("sip:", 0) == 0)
		return uri.substr(4);
	if (uri.rfind("sips:", 0) == 0)
		return uri.substr(5);
	return uri;
}

inline std::string addressText(const LinphoneAddress *address)
{
	if (!address)
		return "";
	char *s = linphone_address_as_string_uri_only(address);
	std::string out = withoutScheme(text(s));
	bctbx_free(s);
	return out;
}

inline std::string displayName(const LinphoneAddress *address)
{
	return address ? text(linphone_address_get_display_name(address)) : "";
}

// A line of the SDK layer's own in the stack's log.
inline void logLine(BctbxLogLevel level, const std::string &line) { bctbx_log("tavrel", level, "%s", line.c_str()); }

inline std::atomic<int> g_nextSession{1};
inline std::atomic<int> g_nextRefer{1};
inline std::atomic<int> g_nextSubscribe{1};

// Dynamic payload types by their usual numbers; static ones carry their number.
struct CodecName {
	int payload;
	const char *mime;
	int rate;
};
inline constexpr CodecName kCodecs[] = {
	{0, "PCMU", 8000}, {3, "GSM", 8000}, {8, "PCMA", 8000}, {9, "G722", 8000}, {18, "G729", 8000},
	{97, "iLBC", 8000}, {98, "AMR", 8000}, {99, "AMR-WB", 16000}, {100, "speex", 8000},
	{102, "speex", 16000}, {121, "G7221", 16000}, {34, "H263", 90000}, {115, "H263-1998", 90000},
	{125, "H264", 90000}, {96, "VP8", 90000},
};

inline std::string dataFolder()
{
	const char *xdg = std::getenv("XDG_DATA_HOME");
	std::string base = xdg && *xdg ? xdg : text(std::getenv("HOME")) + "/.local/share";
	return base + "/Orvane/tavrel";
}

// A re-INVITE is under way: the stack refuses to pause or to take the call into a conference meanwhile.
inline bool isChanging(LinphoneCallState state)
{
	return state == LinphoneCallStatePausing || state == LinphoneCallStateResuming ||
		state == LinphoneCallStateUpdating || state == LinphoneCallStateUpdatedByRemote;
}

inline constexpr const char *kStatusWords[] = {"Available", "Busy", "Away", "Be right back", "In call"};

} // namespace tavrel_linphone
