/*
 * Advances a line's call time one second per call with digit-by-digit carries, and returns a line
 * to free.
 */
#include "calls/Session.h"

#include "core/ProgramObjects.h"
#include "localisation/LanguageStrings.h"

namespace {

// Indexes into m_callTime, in the order the header lists its digits.
enum Digit { SecondsUnits, SecondsTens, MinutesUnits, MinutesTens, HoursUnits, HoursTens };

} // namespace

CString Session::AdvanceCallTimer()
{
	std::int32_t *d = m_callTime;
	// Each carry feeds the next check. For example, 00:09:59 becomes 10 seconds units, then 6
	// seconds tens, then 10 minutes units, then 1 minutes tens, giving 00:10:00.
	if (++d[SecondsUnits] > 9) {
		d[SecondsTens] += 1;
		d[SecondsUnits] = 0;
	}
	if (d[SecondsTens] >= 6) {
		d[MinutesUnits] += 1;
		d[SecondsTens] = 0;
		d[SecondsUnits] = 0;
	}
	if (d[MinutesUnits] > 9) {
		d[MinutesTens] += 1;
		d[MinutesUnits] = 0;
	}
	if (d[MinutesTens] >= 6) {
		d[HoursUnits] += 1;
		d[MinutesTens] = 0;
		d[MinutesUnits] = 0;
	}
	if (d[HoursUnits] > 9) {
		d[HoursTens] += 1;
		d[HoursUnits] = 0;
	}
	// The tens of hours print as a whole number, so a call past 99 hours reads 100:00:00 and on.
	CString text = theStrings().Get(L"CALL_WND", 30046);
	text.AppendFormat(L" %d%d:%d%d:%d%d", int(d[HoursTens]), int(d[HoursUnits]), int(d[MinutesTens]),
	                  int(d[MinutesUnits]), int(d[SecondsTens]), int(d[SecondsUnits]));
	// Stored so GetTimeText returns the latest tick.
	m_timeText = text;
	return text;
}

void Session::Reset()
{
	m_sessionId = 0;
	m_inCall = false;
	m_ringing = false;
	m_held = false;
	for (std::int32_t &digit : m_callTime)
		digit = 0;
	m_video = false;
	m_sendingVideo = false;
	// -1 marks that no session is referring this line.
	m_referringSession = -1;
	m_transferAccepted = false;
	m_info.Reset();
}
