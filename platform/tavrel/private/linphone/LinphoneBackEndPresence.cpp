// Out-of-dialog messages and presence.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"

#include <linphone/core.h>

using namespace tavrel_linphone;

// Exported by liblinphone, outside its headers: sends the model to the watchers of one friend only (the core's
// set_presence_model sends it to every watcher).
extern "C" void linphone_friend_notify(LinphoneFriend *fr, LinphonePresenceModel *model);

// --- messages and presence -----------------------------------------------------------------------------------

int LinphoneBackEnd::SendMessage(const std::string &to, const std::string &body)
{
	if (!m_account || to.empty())
		return -1;
	LinphoneChatRoom *room = nullptr; // lent
	{
		const AddressRef peer =
		    AddressRef::adopt(linphone_factory_create_address(linphone_factory_get(), ToUri(to).c_str()));
		if (!peer)
			return -1;
		const ChatRoomParamsRef params =
		    ChatRoomParamsRef::adopt(linphone_core_create_default_chat_room_params(m_core));
		linphone_chat_room_params_set_backend(params.get(), LinphoneChatRoomBackendBasic);
		linphone_chat_room_params_enable_group(params.get(), FALSE);
		linphone_chat_room_params_enable_encryption(params.get(), FALSE);
		const ListRef participants = ListRef::adopt(bctbx_list_append(nullptr, peer.get()));
		const LinphoneAddress *local =
		    linphone_account_params_get_identity_address(linphone_account_get_params(m_account.get()));
		room = linphone_core_create_chat_room_6(m_core, params.get(), local, participants.get());
	}
	if (!room)
		return -1;
	const ChatMessageRef message =
	    ChatMessageRef::adopt(linphone_chat_room_create_message_from_utf8(room, body.c_str()));
	if (!message)
		return -1;
	linphone_chat_message_send(message.get());
	return 0;
}

void LinphoneBackEnd::OnMessage(const std::string &from, const std::string &name, const std::string &body)
{
	TavrelEventFields f;
	f.type = TAVREL_RECEIVED_MESSAGE;
	f.remoteUri = from;
	f.displayName = name;
	f.messageBody = body;
	Raise(f);
}

int LinphoneBackEnd::AskSubscribe(const std::string &uri)
{
	// The length limits are checked here, so the caller hears of an address the stack cannot take; the stack's own
	// parser is asked on its thread when the watch starts.
	if (uri.empty() || !FitsStackLimits(uri))
		return -1;
	if (m_plan.Ask(uri))
		m_thread.Wake();
	return 0;
}

void LinphoneBackEnd::StartDueWatches()
{
	for (const std::string &asked : m_plan.Due(std::chrono::steady_clock::now()))
		if (!StartWatch(asked))
			m_plan.Answered(asked); // nothing went out: nothing to wait for
}

void LinphoneBackEnd::NoteAnsweredWatches()
{
	const auto now = std::chrono::steady_clock::now();
	for (const std::string &asked : m_plan.Unanswered()) {
		const auto known = m_watchedByUri.find(withoutScheme(ToUri(asked)));
		if (known == m_watchedByUri.end()) {
			m_plan.Answered(asked);
			continue;
		}
		LinphoneFriend *fr = known->second;
		const LinphoneSubscriptionState state = linphone_friend_get_subscription_state(fr);
		// The state of a restarted watch still reads what ended the last one until the new answer comes: the
		// answer is the stack's presence report (a refusal reports closed).
		const auto watched = m_watchedUris.find(fr);
		if (state != LinphoneSubscriptionActive && (watched == m_watchedUris.end() || !watched->second.answered))
			continue;
		m_plan.Answered(asked);
		// A refusal is dealt with as it comes, a few at a time with the starts, rather than the whole list's
		// at the next sweep.
		if (state == LinphoneSubscriptionTerminated || state == LinphoneSubscriptionError)
			StopFailedWatch(fr, asked, now);
	}
}

void LinphoneBackEnd::StopFailedWatch(LinphoneFriend *fr, const std::string &asked,
                                      std::chrono::steady_clock::time_point now)
{
	// The stack would ask again at its own fixed period: the plan's back-off decides instead.
	linphone_friend_edit(fr);
	linphone_friend_enable_subscribes(fr, FALSE);
	linphone_friend_done(fr);
	if (auto watched = m_watchedUris.find(fr); watched != m_watchedUris.end() && watched->second.listed) {
		watched->second.listed = false;
		linphone_friend_list_remove_friend(m_watched.get(), fr);
	}
	m_plan.Failed(asked, now);
}

bool LinphoneBackEnd::StartWatch(const std::string &asked)
{
	const bool byProgram = m_plan.TakeAsked(asked);
	const std::string full = ToUri(asked);
	// A known friend's address was taken when it was made.
	if (auto known = m_watchedByUri.find(withoutScheme(full)); known != m_watchedByUri.end()) {
		LinphoneFriend *fr = known->second;
		Watched &watched = m_watchedUris[fr];
		// Asked by the program (not a retry): it shows the contact afresh, so the next report is handed over.
		if (byProgram)
			watched.reported = 0;
		if (!watched.listed) {
			// Back into the list with its subscription on: the stack subscribes as for a new friend.
			watched.listed = true;
			watched.answered = false;
			linphone_friend_enable_subscribes(fr, TRUE);
			linphone_friend_list_add_friend(m_watched.get(), fr);
			return true;
		}
		const LinphoneSubscriptionState state = linphone_friend_get_subscription_state(fr);
		// One watch per contact: a running one (or one on its way) is not asked again.
		if (linphone_friend_subscribes_enabled(fr) && state != LinphoneSubscriptionTerminated &&
		    state != LinphoneSubscriptionError)
			return false;
		watched.answered = false;
		linphone_friend_edit(fr);
		linphone_friend_enable_subscribes(fr, FALSE);
		linphone_friend_done(fr);
		linphone_friend_edit(fr);
		linphone_friend_enable_subscribes(fr, TRUE);
		linphone_friend_done(fr);
		return true;
	}
	// Parsed once: the stack's parser is a good part of what a watch costs.
	if (!FitsStackLimits(full))
		return false;
	const AddressRef address = AddressRef::adopt(linphone_factory_create_address(linphone_factory_get(), full.c_str()));
	if (!address)
		return false;
	FriendRef made = FriendRef::adopt(linphone_core_create_friend(m_core));
	if (!made || linphone_friend_set_address(made.get(), address.get()) != 0)
		return false;
	LinphoneFriend *fr = made.get();
	linphone_friend_set_inc_subscribe_policy(fr, LinphoneSPWait);
	linphone_friend_enable_subscribes(fr, TRUE);
	linphone_friend_list_add_friend(m_watched.get(), fr);
	m_watchedByUri[withoutScheme(full)] = fr;
	Watched &watched = m_watchedUris[fr];
	watched.fr = std::move(made);
	watched.uri = withoutScheme(full);
	watched.asked = asked;
	return true;
}

void LinphoneBackEnd::CheckWatches()
{
	constexpr std::chrono::seconds kCheckPeriod{5};
	const auto now = std::chrono::steady_clock::now();
	if (now < m_nextWatchCheck)
		return;
	m_nextWatchCheck = now + kCheckPeriod;
	for (auto &[fr, watched] : m_watchedUris) {
		if (!linphone_friend_subscribes_enabled(fr))
			continue; // waiting for its retry
		const LinphoneSubscriptionState state = linphone_friend_get_subscription_state(fr);
		if (state != LinphoneSubscriptionActive && !watched.answered)
			continue; // restarted and not answered yet: the state is the last watch's
		if (state == LinphoneSubscriptionActive) {
			m_plan.Succeeded(watched.asked);
		} else if (state == LinphoneSubscriptionTerminated || state == LinphoneSubscriptionError) {
			StopFailedWatch(fr, watched.asked, now);
		}
	}
}

void LinphoneBackEnd::OnPresence(LinphoneFriend *fr)
{
	auto it = m_watchedUris.find(fr);
	if (it == m_watchedUris.end())
		return;
	Watched &watched = it->second;
	watched.answered = true;
	const LinphonePresenceModel *model = linphone_friend_get_presence_model(fr);
	TavrelEventFields f;
	f.remoteUri = it->second.uri;
	const bool online = model && linphone_presence_model_get_basic_status(model) == LinphonePresenceBasicStatusOpen;
	std::string status;
	if (model) {
		LinphonePresenceNote *note = linphone_presence_model_get_note(model, nullptr);
		if (note)
			status = text(linphone_presence_note_get_content(note));
		if (status.empty()) {
			LinphonePresenceActivity *activity = linphone_presence_model_get_activity(model);
			const LinphonePresenceActivityType type =
			    activity ? linphone_presence_activity_get_type(activity) : LinphonePresenceActivityUnknown;
			status = type == LinphonePresenceActivityBusy         ? "Busy"
			         : type == LinphonePresenceActivityAway       ? "Away"
			         : type == LinphonePresenceActivityOnThePhone ? "In call"
			         : online                                     ? "Available"
			                                                      : "Offline";
		}
	}
	f.type = online ? TAVREL_PRESENCE_ONLINE : TAVREL_PRESENCE_OFFLINE;
	f.statusText = online ? status : "Offline";
	// Each refusal of a contact that is not signed in (at every retry) would tell the program "offline" again,
	// and a whole list of them would keep its window busy: only a change is handed over.
	const int reported = online ? 1 : 2;
	if ((reported == 2 && watched.reported != 1) || (reported == watched.reported && status == watched.reportedStatus))
		return;
	watched.reported = reported;
	watched.reportedStatus = online ? status : std::string();
	Raise(f);
}

void LinphoneBackEnd::OnSubscriptionRequest(LinphoneFriend *fr, const char *url)
{
	const int id = g_nextSubscribe++;
	// Held until the user decides; the stack has answered 200 but sends nothing yet.
	m_watchers[id] = FriendRef::addRef(fr);
	linphone_friend_enable_subscribes(fr, FALSE);
	TavrelEventFields f;
	f.type = TAVREL_PRESENCE_SUBSCRIBE;
	f.subscribeId = id;
	const LinphoneAddress *address = linphone_friend_get_address(fr);
	f.remoteUri = address ? addressText(address) : withoutScheme(text(url));
	f.displayName = displayName(address);
	Raise(f);
}

int LinphoneBackEnd::AcceptSubscribe(int subscribeId)
{
	auto it = m_watchers.find(subscribeId);
	if (it == m_watchers.end())
		return -1;
	LinphoneFriend *fr = it->second.get();
	if (m_accepted.insert(subscribeId).second) {
		linphone_friend_list_add_friend(linphone_core_get_default_friend_list(m_core), fr);
		// The stack does not always notify a watcher it takes in; the status published before tells it now, and
		// tells it alone (the status did not change for the others).
		if (m_publishedState != 0)
			if (const PresenceModelRef model = MakePresenceModel(m_publishedStatus, m_publishedState == 1))
				linphone_friend_notify(fr, model.get());
	}
	return 0;
}

int LinphoneBackEnd::RejectSubscribe(int subscribeId)
{
	auto it = m_watchers.find(subscribeId);
	if (it == m_watchers.end())
		return -1;
	LinphoneFriend *fr = it->second.get();
	linphone_core_reject_subscriber(m_core, fr);
	linphone_friend_enable_subscribes(fr, FALSE);
	linphone_friend_edit(fr);
	linphone_friend_done(fr);
	m_watchers.erase(it); // gives the watcher back
	m_accepted.erase(subscribeId);
	return 0;
}

int LinphoneBackEnd::PublishStatus(const std::string &status, bool online)
{
	// The same status again would only notify every watcher once more.
	const int state = online ? 1 : 2;
	if (state == m_publishedState && (!online || status == m_publishedStatus))
		return 0;
	m_publishedState = state;
	m_publishedStatus = status;
	const PresenceModelRef model = MakePresenceModel(status, online);
	if (model)
		linphone_core_set_presence_model(m_core, model.get());
	return 0;
}

PresenceModelRef LinphoneBackEnd::MakePresenceModel(const std::string &status, bool online) const
{
	PresenceModelRef model;
	if (!online) {
		model = PresenceModelRef::adopt(linphone_core_create_presence_model(m_core));
		linphone_presence_model_set_basic_status(model.get(), LinphonePresenceBasicStatusClosed);
	} else {
		LinphonePresenceActivityType type = LinphonePresenceActivityOther;
		if (status == kStatusWords[1])
			type = LinphonePresenceActivityBusy;
		else if (status == kStatusWords[2] || status == kStatusWords[3])
			type = LinphonePresenceActivityAway;
		else if (status == kStatusWords[4])
			type = LinphonePresenceActivityOnThePhone;
		model = PresenceModelRef::adopt(type == LinphonePresenceActivityOther
		                                    ? linphone_core_create_presence_model(m_core)
		                                    : linphone_core_create_presence_model_with_activity_and_note(
		                                          m_core, type, nullptr, status.c_str(), nullptr));
		// An activity already means open; setting the status again would drop the note.
		if (type == LinphonePresenceActivityOther) {
			linphone_presence_model_set_basic_status(model.get(), LinphonePresenceBasicStatusOpen);
			linphone_presence_model_add_note(model.get(), status.c_str(), nullptr);
		}
	}
	return model;
}
