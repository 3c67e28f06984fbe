// The line records: the duration and start-time texts, the running call time, reset, and the conference list.
#include "calls/Conference.h"
#include "calls/Session.h"
#include "calls/SessionInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "win/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Converts through UTF-8 so gtest compares and prints plain std::string values rather than CString
// ones.
std::string Narrow(const CString &text) { return Utf8FromCString(text); }

class SessionsTest : public ::testing::Test {
protected:
	// Runs once for the whole suite: the English strings must be loaded before any test, because
	// every running call time text begins with the string checked here.
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(LoadLanguageStrings(CStringFromUtf8(ORVANE_SOURCE_DIR "/resources/language/SP_ENG.ini")));
		ASSERT_EQ(Narrow(theStrings().Get(L"CALL_WND", 30046)), "Call time");
	}
	// Tests install clocks that capture their own local variable by reference; clearing them here
	// keeps a later test from calling a lambda whose variable no longer exists.
	void TearDown() override
	{
		SetTickClockForTesting({});
		SetWallClockForTesting({});
	}
};

// One row of the duration table: the tick clock reads start when the start is stamped and end when
// the end is stamped, both in milliseconds, and text is the expected duration.
struct DurationCase {
	const char *name;
	std::uint32_t start;
	std::uint32_t end;
	const char *text;
};

class DurationText : public SessionsTest, public ::testing::WithParamInterface<DurationCase> {};

// Both stamps read the stubbed tick clock, so the test chooses the exact readings.
TEST_P(DurationText, FromTheTwoTicks)
{
	const DurationCase &c = GetParam();
	std::uint64_t now = c.start;
	SetTickClockForTesting([&now] { return now; });
	SessionInfo info;
	info.StampStartTick();
	now = c.end;
	info.StampEndTick();
	// The stamps hold the raw clock readings, so in the wrap rows the end stamp is smaller than
	// the start stamp.
	EXPECT_EQ(info.m_startTick, c.start);
	EXPECT_EQ(info.m_endTick, c.end);
	EXPECT_EQ(Narrow(info.GetDurationText()), c.text);
}

// A zero start tick reads 00:00:00 whatever the end. Part seconds are dropped, so 999 ms gives
// zero, and 3725000 ms is 1 h 2 min 5 s. The difference is taken in 32 bits: 1000 minus
// (0xFFFFFFFF - 999) wraps to 2000 ms. 9000 minus 10000 wraps to 4294966296 ms, which is 1193 h 2
// min 46 s. Hours grow past two digits, as 360000000 ms gives 100:00:00.
INSTANTIATE_TEST_SUITE_P(Cases, DurationText,
                         ::testing::Values(DurationCase{"NeverConnected", 0, 3725000, "00:00:00"},
                                           DurationCase{"NeverConnectedNoEnd", 0, 0, "00:00:00"},
                                           DurationCase{"UnderASecond", 5000, 5999, "00:00:00"},
                                           DurationCase{"OneSecond", 5000, 6000, "00:00:01"},
                                           DurationCase{"HourMinutesSeconds", 1000, 1000 + 3725000, "01:02:05"},
                                           DurationCase{"ClockWrap", 0xFFFFFFFFu - 999u, 1000, "00:00:02"},
                                           DurationCase{"EndBeforeStartWrapsToo", 10000, 9000, "1193:02:46"},
                                           DurationCase{"Exactly100Hours", 1, 1 + 360000000u, "100:00:00"},
                                           DurationCase{"Over100Hours", 7, 7 + 3u * 360000000u + 59000u, "300:00:59"},
                                           DurationCase{"JustUnderAMinute", 100, 100 + 59999, "00:00:59"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The clock moves on to 100000 after the end stamp, yet the text still reads 3 s (4000 - 1000 ms),
// so the duration is worked out from the two stamps alone.
TEST_F(SessionsTest, DurationUsesTheStampsNotTheClockNow)
{
	std::uint64_t now = 1000;
	SetTickClockForTesting([&now] { return now; });
	SessionInfo info;
	info.StampStartTick();
	now = 4000;
	info.StampEndTick();
	now = 100000;
	EXPECT_EQ(Narrow(info.GetDurationText()), "00:00:03");
}

class StartTimeText : public SessionsTest {
protected:
	// Keeps whether TZ was set at all as well as its value, because the cases overwrite it with
	// setenv.
	void SetUp() override
	{
		const char *tz = std::getenv("TZ");
		m_savedTz = tz ? std::string(tz) : std::string();
		m_hadTz = tz != nullptr;
	}
	// Puts TZ back, or removes it if it was unset, and calls tzset so later tests convert with the
	// original zone; the base TearDown must still run because this override replaces it.
	void TearDown() override
	{
		if (m_hadTz)
			setenv("TZ", m_savedTz.c_str(), 1);
		else
			unsetenv("TZ");
		tzset();
		SessionsTest::TearDown();
	}
	// POSIX TZ strings count the offset westward, so "UTC0" is UTC, "JST-9" is nine hours ahead of
	// it and "EST5" five hours behind.
	static void UseZone(const char *zone)
	{
		setenv("TZ", zone, 1);
		tzset();
	}

private:
	std::string m_savedTz;
	bool m_hadTz = false;
};

TEST_F(StartTimeText, LocalTimeWithTheMeridiem)
{
	// 1765800000 in UTC0 is 12:00:00 PM and one second earlier is 11:59:59 AM; in JST-9 the same
	// instant reads 21:00:00 PM, so the hour stays in 24-hour form with the meridiem added after
	// it.
	struct Case {
		const char *zone;
		std::int64_t seconds;
		const char *text;
	} cases[] = {
	    {"UTC0", 1765800000, "2025-12-15 12:00:00 PM"},
	    {"UTC0", 1765799999, "2025-12-15 11:59:59 AM"},
	    {"JST-9", 1765800000, "2025-12-15 21:00:00 PM"},
	    {"EST5", 1765800000, "2025-12-15 07:00:00 AM"},
	    // Never stamped: formatted like any other value.
	    {"UTC0", 0, "1970-01-01 00:00:00 AM"},
	    {"EST5", 0, "1969-12-31 19:00:00 PM"},
	};
	for (const Case &c : cases) {
		UseZone(c.zone);
		SessionInfo info;
		info.m_startTime = c.seconds;
		EXPECT_EQ(Narrow(info.GetStartTimeText()), c.text) << c.zone << " " << c.seconds;
	}
}

// The two wall clock stamps are taken 75 s apart, and the text is built from the start stamp
// alone.
TEST_F(StartTimeText, StampsTheWallClock)
{
	UseZone("UTC0");
	std::int64_t now = 1765800000;
	SetWallClockForTesting([&now] { return now; });
	SessionInfo info;
	info.StampStartTime();
	now += 75;
	info.StampEndTime();
	EXPECT_EQ(info.m_startTime, 1765800000);
	EXPECT_EQ(info.m_endTime, 1765800075);
	EXPECT_EQ(Narrow(info.GetStartTimeText()), "2025-12-15 12:00:00 PM");
}

// INT64_MAX cannot be turned into a local calendar time, and the text then comes back empty.
TEST_F(StartTimeText, UnconvertibleTimeGivesAnEmptyText)
{
	UseZone("UTC0");
	SessionInfo info;
	info.m_startTime = INT64_MAX;
	EXPECT_EQ(Narrow(info.GetStartTimeText()), "");
}

// A new SessionInfo and one after Reset must agree: every stamp is zero, both party texts are
// empty and the call type is outgoing, so a reused record carries nothing from the previous call.
TEST_F(SessionsTest, SessionInfoResetAndConstruction)
{
	SessionInfo fresh;
	EXPECT_EQ(fresh.m_callType, CALL_OUTGOING);
	EXPECT_EQ(fresh.m_startTick, 0u);
	EXPECT_EQ(fresh.m_startTime, 0);

	SessionInfo info;
	info.m_startTick = 5;
	info.m_endTick = 6;
	info.m_startTime = 7;
	info.m_endTime = 8;
	info.SetFromText(L"sip:100@127.0.0.1");
	info.SetToText(L"200");
	info.m_callType = CALL_INCOMING;
	info.Reset();
	EXPECT_EQ(info.m_startTick, 0u);
	EXPECT_EQ(info.m_endTick, 0u);
	EXPECT_EQ(info.m_startTime, 0);
	EXPECT_EQ(info.m_endTime, 0);
	EXPECT_TRUE(info.GetFromText().IsEmpty());
	EXPECT_TRUE(info.GetToText().IsEmpty());
	EXPECT_EQ(info.m_callType, CALL_OUTGOING);
	EXPECT_EQ(Narrow(info.GetDurationText()), "00:00:00");
}

// Calls AdvanceCallTimer ticks times, where each call counts one second, and returns the text of
// the last call; with zero ticks it returns an empty CString.
CString Advance(Session &session, int ticks)
{
	CString text;
	for (int i = 0; i < ticks; ++i)
		text = session.AdvanceCallTimer();
	return text;
}

// 3661 ticks are 1 h 1 min 1 s, and 360001 + 3600 = 363601 ticks are 101 h 0 min 1 s, so hours
// widen past two digits; GetTimeText must hold the same text as the last advance.
TEST_F(SessionsTest, RunningCallTime)
{
	struct Case {
		int ticks;
		const char *text;
	} cases[] = {
	    {1, "Call time 00:00:01"},       {9, "Call time 00:00:09"},
	    {10, "Call time 00:00:10"},      {59, "Call time 00:00:59"},
	    {60, "Call time 00:01:00"},      {61, "Call time 00:01:01"},
	    {600, "Call time 00:10:00"},     {3599, "Call time 00:59:59"},
	    {3600, "Call time 01:00:00"},    {3661, "Call time 01:01:01"},
	    {36000, "Call time 10:00:00"},   {359999, "Call time 99:59:59"},
	    {360000, "Call time 100:00:00"}, {360001 + 3600, "Call time 101:00:01"},
	};
	for (const Case &c : cases) {
		Session session;
		const CString text = Advance(session, c.ticks);
		EXPECT_EQ(Narrow(text), c.text) << c.ticks;
		EXPECT_EQ(Narrow(session.GetTimeText()), c.text) << c.ticks;
	}
}

// Reset sets the count back to zero: the 125 earlier ticks do not show, and the first tick after
// Reset reads one second.
TEST_F(SessionsTest, CallTimeCountsTicksFromTheReset)
{
	Session session;
	Advance(session, 125);
	session.Reset();
	EXPECT_EQ(Narrow(session.AdvanceCallTimer()), "Call time 00:00:01");
}

// Session id 0 and m_referringSession -1 are the starting values, and Reset restores them too, as
// ResetKeepsTheFourTexts checks.
TEST_F(SessionsTest, SessionConstruction)
{
	Session s;
	EXPECT_FALSE(s.m_transferAccepted);
	EXPECT_EQ(s.m_referringSession, -1);
	EXPECT_EQ(s.GetSessionId(), 0);
	EXPECT_FALSE(s.m_video);
	EXPECT_FALSE(s.IsActive());
	EXPECT_FALSE(s.IsIncoming());
	EXPECT_FALSE(s.IsHeld());
	EXPECT_FALSE(s.IsSendingVideo());
	EXPECT_TRUE(s.IsFree());
	EXPECT_EQ(s.m_info.m_callType, CALL_OUTGOING);
	// m_callTime holds separate digit values, each starting at zero.
	for (int digit : s.m_callTime)
		EXPECT_EQ(digit, 0);
}

// Reset clears the ids, flags and call record but keeps the party, status, time and dial texts.
// The time text still reads 42 s after every digit of m_callTime is back to zero, so the shown
// text and the count are kept apart.
TEST_F(SessionsTest, ResetKeepsTheFourTexts)
{
	Session s;
	s.SetPartyText(L"Bob <sip:200@127.0.0.1>");
	s.SetStatusText(L"Connected");
	s.SetDialText(L"200");
	Advance(s, 42);
	s.SetSessionId(17);
	s.SetActive(true);
	s.SetIncoming(true);
	s.SetHeld(true);
	s.SetSendingVideo(true);
	s.m_video = true;
	s.m_transferAccepted = true;
	s.m_referringSession = 9;
	s.m_info.SetFromText(L"me");
	s.m_info.m_startTick = 99;
	s.m_info.m_callType = CALL_INCOMING;

	s.Reset();

	EXPECT_EQ(Narrow(s.GetPartyText()), "Bob <sip:200@127.0.0.1>");
	EXPECT_EQ(Narrow(s.GetStatusText()), "Connected");
	EXPECT_EQ(Narrow(s.GetTimeText()), "Call time 00:00:42");
	EXPECT_EQ(Narrow(s.GetDialText()), "200");
	EXPECT_EQ(s.GetSessionId(), 0);
	EXPECT_EQ(s.m_referringSession, -1);
	EXPECT_FALSE(s.m_transferAccepted);
	EXPECT_FALSE(s.IsActive());
	EXPECT_FALSE(s.IsIncoming());
	EXPECT_FALSE(s.IsHeld());
	EXPECT_FALSE(s.IsSendingVideo());
	EXPECT_FALSE(s.m_video);
	EXPECT_TRUE(s.m_info.GetFromText().IsEmpty());
	EXPECT_EQ(s.m_info.m_startTick, 0u);
	EXPECT_EQ(s.m_info.m_callType, CALL_OUTGOING);
	for (int digit : s.m_callTime)
		EXPECT_EQ(digit, 0);
}

// IsFree is true only in the first case, where the session is neither active nor marked incoming.
TEST_F(SessionsTest, FreeMeansNeitherInCallNorRinging)
{
	struct Case {
		bool inCall;
		bool ringing;
		bool free;
	} cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
	for (const Case &c : cases) {
		Session s;
		s.SetActive(c.inCall);
		s.SetIncoming(c.ringing);
		EXPECT_EQ(s.IsFree(), c.free) << c.inCall << c.ringing;
	}
}

// Add drops ids 0 and -3, so they are neither counted nor found.
TEST(ConferenceTest, IgnoresIdsThatNameNoCall)
{
	Conference conference;
	conference.Add(0);
	conference.Add(-3);
	EXPECT_EQ(conference.GetCount(), 0);
	EXPECT_FALSE(conference.Contains(0));
	EXPECT_FALSE(conference.Contains(-3));
}

// Add keeps duplicates, so 5 added twice counts twice. Each Remove takes away one entry, removing
// an id that is absent changes nothing, and Clear empties the list.
TEST(ConferenceTest, DuplicatesCountAndRemoveTakesOneAtATime)
{
	Conference conference;
	conference.Add(5);
	conference.Add(7);
	conference.Add(5);
	EXPECT_EQ(conference.GetCount(), 3);
	conference.Remove(5);
	EXPECT_EQ(conference.GetCount(), 2);
	EXPECT_TRUE(conference.Contains(5));
	EXPECT_TRUE(conference.Contains(7));
	conference.Remove(5);
	EXPECT_FALSE(conference.Contains(5));
	EXPECT_EQ(conference.GetCount(), 1);
	conference.Remove(42);
	EXPECT_EQ(conference.GetCount(), 1);
	conference.Clear();
	EXPECT_EQ(conference.GetCount(), 0);
	EXPECT_FALSE(conference.Contains(7));
}

} // namespace
