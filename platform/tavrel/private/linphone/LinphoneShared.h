// What the parts of the liblinphone back end share: text from the stack's strings and addresses, the SDK
// layer's own log lines, the data folder, the codec table, the status words and the id counters.
#pragma once

#include <linphone/core.h>
#include <linphone/logging.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>

namespace tavrel_linphone {

// The Ref of the kinds the back end only ever gets from a *_create_*: never defined, so an addRef() on one of
// them does not link.
template <class T> T *notLent(T *);

// One reference to a stack object, given back (Unref) when it goes. The stack hands out two kinds of pointer:
// adopt() takes over a reference the caller already owns (what the *_create_* functions give), addRef() takes a
// new one on an object the stack only lends (a callback's argument, what linphone_core_invite* gives).

template <class T, void (*Unref)(T *), T *(*Ref)(T *) = notLent<T>> class LinphoneRef {
public:
	LinphoneRef() = default;
	static LinphoneRef adopt(T *object) { return LinphoneRef(object); }
	static LinphoneRef addRef(T *object) { return LinphoneRef(object ? Ref(object) : nullptr); }
	LinphoneRef(LinphoneRef &&other) noexcept : m_object(other.release()) {}
	LinphoneRef &operator=(LinphoneRef &&other) noexcept
	{
		if (this != &other) {
			reset();
			m_object = other.release();
		}
		return *this;
	}
	LinphoneRef(const LinphoneRef &) = delete;
	LinphoneRef &operator=(const LinphoneRef &) = delete;
	~LinphoneRef() { reset(); }

	T *get() const { return m_object; }
	explicit operator bool() const { return m_object != nullptr; }
	// The caller owns the reference from now on.
	T *release() { return std::exchange(m_object, nullptr); }
	// Gives the reference back now, not when this goes.
	void reset()
	{
		if (T *object = std::exchange(m_object, nullptr))
			Unref(object);
	}

private:
	explicit LinphoneRef(T *object) : m_object(object) {}
	T *m_object = nullptr;
};

inline void freeList(bctbx_list_t *list) { bctbx_list_free(list); }
// The payload types the stack lists are new objects each time, whatever its header says.
inline void freePayloadTypes(bctbx_list_t *list)
{
	bctbx_list_free_with_data(list, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));
}
inline void unrefPresenceModel(LinphonePresenceModel *model) { linphone_presence_model_unref(model); }

using CallRef = LinphoneRef<LinphoneCall, linphone_call_unref, linphone_call_ref>;
using CallParamsRef = LinphoneRef<LinphoneCallParams, linphone_call_params_unref>;
using AddressRef = LinphoneRef<LinphoneAddress, linphone_address_unref>;
using AccountRef = LinphoneRef<LinphoneAccount, linphone_account_unref>;
using AccountParamsRef = LinphoneRef<LinphoneAccountParams, linphone_account_params_unref>;
using AuthInfoRef = LinphoneRef<LinphoneAuthInfo, linphone_auth_info_unref>;
using NatPolicyRef = LinphoneRef<LinphoneNatPolicy, linphone_nat_policy_unref>;
using TransportsRef = LinphoneRef<LinphoneTransports, linphone_transports_unref>;
using ConfigRef = LinphoneRef<LinphoneConfig, linphone_config_unref>;
using CoreCbsRef = LinphoneRef<LinphoneCoreCbs, linphone_core_cbs_unref>;
using FriendRef = LinphoneRef<LinphoneFriend, linphone_friend_unref, linphone_friend_ref>;
using FriendListRef = LinphoneRef<LinphoneFriendList, linphone_friend_list_unref>;
using EventRef = LinphoneRef<LinphoneEvent, linphone_event_unref, linphone_event_ref>;
using ConferenceRef = LinphoneRef<LinphoneConference, linphone_conference_unref, linphone_conference_ref>;
using ConferenceParamsRef = LinphoneRef<LinphoneConferenceParams, linphone_conference_params_unref>;
using ChatRoomParamsRef = LinphoneRef<LinphoneChatRoomParams, linphone_chat_room_params_unref>;
using ChatMessageRef = LinphoneRef<LinphoneChatMessage, linphone_chat_message_unref>;
using PresenceModelRef = LinphoneRef<LinphonePresenceModel, unrefPresenceModel>;
using ListRef = LinphoneRef<bctbx_list_t, freeList>; // the list only: its items belong to someone else
using PayloadTypeListRef = LinphoneRef<bctbx_list_t, freePayloadTypes>;

inline std::string text(const char *s) { return s ? s : ""; }

// The Call-ID of the call's dialog ("" before the stack has one).
inline std::string CallId(LinphoneCall *call)
{
	LinphoneCallLog *log = call ? linphone_call_get_call_log(call) : nullptr;
	return text(log ? linphone_call_log_get_call_id(log) : nullptr);
}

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
    {0, "PCMU", 8000},     {3, "GSM", 8000},    {8, "PCMA", 8000},         {9, "G722", 8000},    {18, "G729", 8000},
    {97, "iLBC", 8000},    {98, "AMR", 8000},   {99, "AMR-WB", 16000},     {100, "speex", 8000}, {102, "speex", 16000},
    {121, "G7221", 16000}, {34, "H263", 90000}, {115, "H263-1998", 90000}, {125, "H264", 90000}, {96, "VP8", 90000},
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
