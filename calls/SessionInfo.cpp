#include "calls/SessionInfo.h"

#include "win/Time.h"

namespace {

// The longest start-time text kept; a longer result gives an empty text.
constexpr int MaxStartTimeText = 127;

} // namespace

void SessionInfo::StampStartTick() { m_startTick = timeGetTime(); }

void SessionInfo::StampEndTick() { m_endTick = timeGetTime(); }

void SessionInfo::StampStartTime() { m_startTime = _time64(nullptr); }

void SessionInfo::StampEndTime() { m_endTime = _time64(nullptr); }

CString SessionInfo::GetDurationText() const
{
	if (m_startTick == 0)
		return L"00:00:00";
	// Unsigned arithmetic: a wrap of the tick counter between the two stamps still gives the elapsed time.
	const DWORD elapsed = m_endTick - m_startTick;
	const unsigned seconds = elapsed / 1000;
	CString text;
	text.Format(L"%02d:%02d:%02d", int(seconds / 3600), int(seconds % 3600 / 60), int(seconds % 60));
	return text;
}

CString SessionInfo::GetStartTimeText() const
{
	CString text = CTime(m_startTime).Format(L"%Y-%m-%d %H:%M:%S %p");
	if (text.GetLength() > MaxStartTimeText)
		return CString();
	return text;
}

void SessionInfo::Reset()
{
	m_startTick = 0;
	m_endTick = 0;
	m_startTime = 0;
	m_endTime = 0;
	m_fromText.Empty();
	m_toText.Empty();
	m_callType = CALL_OUTGOING;
}
