// The timing and the two parties of the call on one line. Kept by the call-lines window, which decides when
// each field changes; nothing here is stored on disk.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <cstdint>

// A call's type: its direction, and for the history also whether it ever connected.
enum CallType : std::int32_t {
	CALL_INCOMING = 1,
	CALL_OUTGOING = 2,
	CALL_INCOMING_NOT_CONNECTED = 3, // rejected, missed, refused by do-not-disturb
	CALL_OUTGOING_NOT_CONNECTED = 4,
};

class SessionInfo {
public:
	SessionInfo() = default;
	virtual ~SessionInfo() = default;

	// Ticks are milliseconds of timeGetTime; times are seconds since 1970 (UTC).
	void StampStartTick();
	void StampEndTick();
	void StampStartTime();
	void StampEndTime();

	CString GetFromText() const { return m_fromText; }
	void SetFromText(const CString &text) { m_fromText = text; }
	CString GetToText() const { return m_toText; }
	void SetToText(const CString &text) { m_toText = text; }

	// "hh:mm:ss" from the start tick to the end tick; "00:00:00" for a call that never connected.
	CString GetDurationText() const;
	// The start time in local time as "%Y-%m-%d %H:%M:%S %p", always in the "C" time locale: the history
	// keeps it as a row key, which must not change with the user's locale. Empty when it cannot be formatted.
	CString GetStartTimeText() const;

	void Reset();

	DWORD m_startTick = 0; // 0: never connected
	DWORD m_endTick = 0;
	std::int64_t m_startTime = 0;
	std::int64_t m_endTime = 0;
	CString m_fromText;
	CString m_toText;
	std::int32_t m_callType = CALL_OUTGOING; // CALL_INCOMING or CALL_OUTGOING
};
