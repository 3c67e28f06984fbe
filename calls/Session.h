// The state of one telephone line of the call-lines window: its call (SessionInfo), its flags, the texts its
// three labels and the number box show while it is the active line, and its running call time.
#pragma once

#include "calls/SessionInfo.h"

#include "win/CString.h"

#include <cstdint>

class Session {
public:
	Session() = default;
	virtual ~Session() = default;

	bool IsActive() const { return m_inCall; }
	void SetActive(bool inCall) { m_inCall = inCall; }
	bool IsIncoming() const { return m_ringing; }
	void SetIncoming(bool ringing) { m_ringing = ringing; }
	bool IsHeld() const { return m_held; }
	void SetHeld(bool held) { m_held = held; }
	bool IsSendingVideo() const { return m_sendingVideo; }
	void SetSendingVideo(bool sending) { m_sendingVideo = sending; }
	int GetSessionId() const { return m_sessionId; }
	void SetSessionId(int id) { m_sessionId = id; }
	// Free: neither in call nor ringing.
	bool IsFree() const { return !m_inCall && !m_ringing; }

	CString GetPartyText() const { return m_partyText; }
	void SetPartyText(const CString &text) { m_partyText = text; }
	CString GetStatusText() const { return m_statusText; }
	void SetStatusText(const CString &text) { m_statusText = text; }
	CString GetTimeText() const { return m_timeText; }
	void SetTimeText(const CString &text) { m_timeText = text; }
	CString GetDialText() const { return m_dialText; }
	void SetDialText(const CString &text) { m_dialText = text; }

	// One tick of the line's one-second timer: the call time goes one second on, becomes the time text and is
	// returned (the "Call time" text, a blank, then hh:mm:ss).
	CString AdvanceCallTimer();

	// Back to a free line. The four texts stay: a line keeps showing its last texts until they are replaced.
	void Reset();

	SessionInfo m_info;
	bool m_transferAccepted = false;
	std::int32_t m_referringSession = -1;
	std::int32_t m_sessionId = 0;
	bool m_video = false;
	CString m_partyText;
	CString m_statusText;
	CString m_timeText;
	bool m_inCall = false;
	bool m_ringing = false;
	bool m_held = false;
	CString m_dialText;
	// Seconds units, seconds tens, minutes units, minutes tens, hours units, hours tens.
	std::int32_t m_callTime[6] = {};
	bool m_sendingVideo = false;
};
