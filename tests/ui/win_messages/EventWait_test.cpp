// The tests' waiting helper: a condition is asked once per poll and never again after it first held, so a
// condition that consumes what it finds (a peer's next line) keeps its match.
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

TEST(EventWait, AConsumingConditionIsAskedUntilItFirstHoldsAndNeverAfter)
{
	struct Case {
		const char *name;
		int linesAtOnce; // lines there before the wait starts
		int linesPosted; // lines that arrive from the event loop during the wait
		int wanted;      // the line the condition waits for (by its number)
		bool found;
	};
	const Case cases[] = {
	    {"there at once", 1, 0, 0, true},
	    {"arrives during the wait", 0, 1, 0, true},
	    {"the second of two that arrive together", 0, 2, 1, true},
	    {"never arrives", 0, 1, 5, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::deque<int> lines;
		int next = 0;
		for (int i = 0; i < c.linesAtOnce; ++i)
			lines.push_back(next++);
		// Only where the wait polls the event loop, so the timer cannot outlive the case.
		if (c.linesPosted > 0)
			QTimer::singleShot(0, [&] {
				for (int i = 0; i < c.linesPosted; ++i)
					lines.push_back(next++);
			});
		bool matched = false;
		int askedAfterMatch = 0;
		// Reads the next line, as a peer's waitFor does: what it has read is gone.
		auto nextLineIsWanted = [&] {
			if (matched)
				++askedAfterMatch;
			while (!lines.empty()) {
				const int line = lines.front();
				lines.pop_front();
				if (line == c.wanted)
					return matched = true;
			}
			return false;
		};
		EXPECT_EQ(WaitUntil(nextLineIsWanted, c.found ? 2000 : 200), c.found);
		EXPECT_EQ(matched, c.found);
		EXPECT_EQ(askedAfterMatch, 0);
		// The posted lines arrived (a case that waits in vain still polled the event loop).
		EXPECT_EQ(next, c.linesAtOnce + c.linesPosted);
	}
}

TEST(EventWait, AConditionThatNeverHoldsIsAskedAgainOnEveryPollUntilTheTimeIsUp)
{
	int asked = 0;
	EXPECT_FALSE(WaitUntil([&] { return ++asked < 0; }, 100));
	EXPECT_GT(asked, 2);
}

} // namespace
