// Recording and the local conference.
#include "LinphoneBackEnd.h"
#include "LinphoneShared.h"

#include <linphone/core.h>

#include <ctime>
#include <filesystem>
#include <unistd.h>

using namespace tavrel_linphone;

int LinphoneBackEnd::StartRecord(int session, const std::string &folder, const std::string &fileName)
{
	Session *s = FindSession(session);
	if (!s || folder.empty())
		return -1;
	std::error_code ec;
	std::filesystem::create_directories(folder, ec);
	std::string base = fileName.empty() ? "record" : fileName;
	// Nothing but the name itself: no folders hidden in it.
	std::replace(base.begin(), base.end(), '/', '_');
	char stamp[32];
	const std::time_t now = std::time(nullptr);
	std::tm tm{};
	localtime_r(&now, &tm);
	std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
	const std::string stem = folder + "/" + base + "_" + std::to_string(s->id) + "_" + stamp;
	std::string path = stem + ".wav";
	for (int n = 2; std::filesystem::exists(path, ec); ++n)
		path = stem + "-" + std::to_string(n) + ".wav";
	if (!s->recordTarget.empty())
		FinishRecording(*s);
	s->recordTarget = path;
	const LinphoneCallState state = linphone_call_get_state(s->call.get());
	if (state == LinphoneCallStateStreamsRunning || state == LinphoneCallStatePaused ||
	    state == LinphoneCallStatePausedByRemote) {
		linphone_call_start_recording(s->call.get());
		s->recordPending = false;
	} else {
		s->recordPending = true;
	}
	return 0;
}

int LinphoneBackEnd::StopRecord(int session)
{
	Session *s = FindSession(session);
	if (!s)
		return -1;
	s->recordPending = false;
	FinishRecording(*s);
	return 0;
}

// The stack records each call into one working file named when the call starts; every recording is moved
// from there to its own name once it stops, so none overwrites another.
void LinphoneBackEnd::FinishRecording(Session &s)
{
	if (s.recordTarget.empty())
		return;
	if (s.call)
		linphone_call_stop_recording(s.call.get());
	std::error_code ec;
	if (std::filesystem::exists(s.recordFile, ec))
		std::filesystem::rename(s.recordFile, s.recordTarget, ec);
	if (ec) {
		std::filesystem::copy_file(s.recordFile, s.recordTarget, ec);
		std::filesystem::remove(s.recordFile, ec);
	}
	s.recordTarget.clear();
}

std::string LinphoneBackEnd::NewRecordFile()
{
	static std::atomic<int> next{1};
	return dataFolder() + "/recording-" + std::to_string(::getpid()) + "-" + std::to_string(next++) + ".wav";
}

// A local conference: the stack mixes the joined calls' audio with ours. It dissolves one by itself when a
// single call is left in it, so the calls joined so far are kept here and brought into a new one on the next join.
int LinphoneBackEnd::CreateConference()
{
	if (!m_conference) {
		m_conference = true;
		m_joined.clear();
	}
	return StartConference() ? 0 : -1;
}

bool LinphoneBackEnd::StartConference()
{
	if (m_conf)
		return true;
	ConferenceParamsRef params = ConferenceParamsRef::adopt(linphone_core_create_conference_params(m_core));
	linphone_conference_params_enable_audio(params.get(), TRUE);
	linphone_conference_params_enable_video(params.get(), FALSE);
	linphone_conference_params_enable_local_participant(params.get(), TRUE);
	LinphoneConference *conference = linphone_core_create_conference_with_params(m_core, params.get());
	params.reset();
	if (!conference)
		return false;
	m_conf = ConferenceRef::addRef(conference);
	return true;
}

bool LinphoneBackEnd::AddToConference(Session &s)
{
	if (linphone_call_get_conference(s.call.get()) == m_conf.get())
		return true;
	// The stack cannot take a call in while it re-invites the peer: it joins once that is done.
	if (isChanging(linphone_call_get_state(s.call.get()))) {
		s.joinPending = true;
		return true;
	}
	s.joinPending = false;
	linphone_conference_add_participant(m_conf.get(), s.call.get()); // gives 1 when added
	return linphone_call_get_conference(s.call.get()) == m_conf.get();
}

void LinphoneBackEnd::JoinIfPending(Session &s)
{
	if (!s.joinPending)
		return;
	s.joinPending = false;
	if (m_conference && m_joined.count(s.id) && StartConference())
		AddToConference(s);
}

int LinphoneBackEnd::JoinConference(int session)
{
	Session *s = FindSession(session);
	if (!s || !m_conference || !s->answered || !StartConference())
		return -1;
	s->resumePending = false;
	s->holdPending = false;
	s->conferenceHeld = false;
	m_joined.insert(session);
	bool added = false;
	for (auto it = m_joined.begin(); it != m_joined.end();) {
		Session *joined = FindSession(*it);
		if (!joined) {
			it = m_joined.erase(it);
			continue;
		}
		if (!joined->conferenceHeld) {
			const bool in = AddToConference(*joined);
			if (joined == s)
				added = in;
		}
		++it;
	}
	if (!added)
		m_joined.erase(session);
	return added ? 0 : -1;
}

void LinphoneBackEnd::OnConferenceState(LinphoneConference *conference, int state)
{
	if (conference != m_conf.get())
		return;
	if (state == LinphoneConferenceStateTerminationPending || state == LinphoneConferenceStateTerminated ||
	    state == LinphoneConferenceStateDeleted || state == LinphoneConferenceStateCreationFailed) {
		m_conf.reset();
	}
}

int LinphoneBackEnd::DestroyConference()
{
	if (!m_conference)
		return -1;
	m_conference = false;
	std::set<int> joined;
	joined.swap(m_joined);
	// Taken out of the mix, each call is held by the stack; the one it had already taken out is held here.
	for (int id : joined)
		if (Session *s = FindSession(id); s && m_conf && linphone_call_get_conference(s->call.get()) == m_conf.get())
			linphone_core_remove_from_conference(m_core, s->call.get());
	if (m_conf) {
		const ConferenceRef conference = std::move(m_conf);
		linphone_conference_terminate(conference.get());
	}
	for (int id : joined)
		if (Session *s = FindSession(id)) {
			s->conferenceHeld = false;
			Hold(id, true);
		}
	return 0;
}
