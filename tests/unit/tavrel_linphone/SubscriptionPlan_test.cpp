// The SDK thread's plan of presence watches: a long list leaves a few at a time, at a pace the clock keeps and with
// a bounded number unanswered, an address asked twice leaves once, and failed watches come back after a back-off
// that grows, not at a fixed period.
#include "tavrel/private/linphone/SubscriptionPlan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = SubscriptionPlan::Clock;

TEST(SubscriptionPlan, AskedAddressesLeaveAFewPerPaceStepEachOnce)
{
	SubscriptionPlan plan;
	auto now = Clock::now();
	constexpr size_t kContacts = 1000;
	for (size_t i = 0; i < kContacts; ++i)
		plan.Ask("sip:c" + std::to_string(i) + "@h");
	plan.Ask("sip:c0@h"); // still waiting: not twice
	std::set<std::string> started;
	size_t steps = 0;
	while (const auto next = plan.NextDue(now)) {
		ASSERT_GE(*next, now);
		now = *next;
		const auto due = plan.Due(now);
		ASSERT_LE(due.size(), SubscriptionPlan::kStartsPerTick);
		ASSERT_FALSE(due.empty());
		for (const auto &uri : due) {
			EXPECT_TRUE(started.insert(uri).second) << uri << " started twice";
			plan.Answered(uri);
		}
		// However often the loop turns (every answer wakes it), nothing more leaves before the next step.
		EXPECT_TRUE(plan.Due(now).empty());
		EXPECT_TRUE(plan.Due(now + SubscriptionPlan::kPace - 1ms).empty());
		if (const auto later = plan.NextDue(now)) {
			EXPECT_GE(*later, now + SubscriptionPlan::kPace);
		}
		++steps;
		ASSERT_LT(steps, kContacts);
	}
	EXPECT_EQ(started.size(), kContacts);
	EXPECT_EQ(steps, (kContacts + SubscriptionPlan::kStartsPerTick - 1) / SubscriptionPlan::kStartsPerTick);
}

// The SDK thread is woken for the first address of a list only; once the list has left, the next ask wakes it again.
TEST(SubscriptionPlan, AWholeListAskedAtOnceWakesTheSdkThreadOnce)
{
	SubscriptionPlan plan;
	int wakes = 0;
	for (int i = 0; i < 100; ++i)
		wakes += plan.Ask("sip:c" + std::to_string(i) + "@h");
	EXPECT_EQ(wakes, 1);
	auto now = Clock::now();
	while (const auto next = plan.NextDue(now)) {
		now = *next;
		for (const auto &uri : plan.Due(now))
			plan.Answered(uri);
	}
	EXPECT_TRUE(plan.Ask("sip:later@h"));
	EXPECT_FALSE(plan.Ask("sip:later2@h"));
}

TEST(SubscriptionPlan, OnlyABoundedNumberWaitsForTheServersAnswer)
{
	SubscriptionPlan plan;
	const auto start = Clock::now();
	for (int i = 0; i < 200; ++i)
		plan.Ask("sip:c" + std::to_string(i) + "@h");
	constexpr int kSteps = 10;
	static_assert(kSteps * SubscriptionPlan::kPace < SubscriptionPlan::kAnswerWait);
	// Nobody answers: the window fills and then nothing leaves.
	auto now = start;
	std::vector<std::string> waiting;
	for (int step = 0; step < kSteps; ++step, now += SubscriptionPlan::kPace) {
		const auto due = plan.Due(now);
		waiting.insert(waiting.end(), due.begin(), due.end());
	}
	EXPECT_EQ(waiting.size(), SubscriptionPlan::kMostUnanswered);
	EXPECT_EQ(plan.Unanswered().size(), SubscriptionPlan::kMostUnanswered);
	// One answer makes room for one.
	plan.Answered(waiting.front());
	EXPECT_EQ(plan.Due(now).size(), 1u);
	EXPECT_TRUE(plan.Due(now + SubscriptionPlan::kPace).empty());
	// A silent server does not hold the list back for ever: unanswered ones stop counting after their wait.
	const auto next = plan.NextDue(now + SubscriptionPlan::kPace);
	ASSERT_TRUE(next);
	EXPECT_EQ(*next, start + SubscriptionPlan::kAnswerWait);
	EXPECT_FALSE(plan.Due(*next).empty());
}

TEST(SubscriptionPlan, FailedWatchesComeBackAfterAGrowingBackOff)
{
	SubscriptionPlan plan;
	const std::string uri = "sip:gone@h";
	auto now = Clock::now();
	Clock::duration previous{};
	for (int failure = 1; failure <= 8; ++failure) {
		plan.Failed(uri, now);
		const auto due = plan.NextDue(now);
		ASSERT_TRUE(due);
		const auto wait = *due - now;
		EXPECT_GE(wait, SubscriptionPlan::kFirstRetry) << "failure " << failure;
		EXPECT_LE(wait, SubscriptionPlan::kLongestRetry * 5 / 4) << "failure " << failure;
		if (wait < SubscriptionPlan::kLongestRetry) {
			EXPECT_GT(wait, previous) << "failure " << failure;
		}
		// Nothing before its time, the address at it.
		EXPECT_TRUE(plan.Due(*due - 1s).empty());
		EXPECT_EQ(plan.Due(*due), std::vector<std::string>{uri});
		EXPECT_FALSE(plan.NextDue(*due));
		previous = wait;
		now = *due;
	}
	// A watch that ran starts again from the shortest wait.
	plan.Succeeded(uri);
	plan.Failed(uri, now);
	EXPECT_EQ(*plan.NextDue(now) - now, SubscriptionPlan::BackOff(uri, 1));
}

TEST(SubscriptionPlan, AskingAgainStartsAFailedWatchAtOnce)
{
	SubscriptionPlan plan;
	const auto now = Clock::now();
	plan.Failed("sip:back@h", now);
	plan.Ask("sip:back@h");
	EXPECT_EQ(plan.Due(now), std::vector<std::string>{"sip:back@h"});
	EXPECT_FALSE(plan.NextDue(now)) << "its retry was that start";
}
