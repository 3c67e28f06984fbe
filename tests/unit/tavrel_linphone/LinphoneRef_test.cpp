// The back end's owning type for the stack's references, over a counted object that records every reference
// taken and given back: each reference taken is given back exactly once, and never while still in use.
#include "tavrel/private/linphone/LinphoneShared.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Counted {
	int refs = 1; // the one its maker hands out
	int added = 0;
	int givenBack = 0;
};

Counted *addOne(Counted *object)
{
	++object->refs;
	++object->added;
	return object;
}

void giveBack(Counted *object)
{
	--object->refs;
	++object->givenBack;
}

using CountedRef = tavrel_linphone::LinphoneRef<Counted, giveBack, addOne>;

TEST(LinphoneRef, AdoptTakesOverTheMakersReferenceAndGivesItBackOnce)
{
	Counted made;
	{
		const CountedRef ref = CountedRef::adopt(&made);
		EXPECT_EQ(ref.get(), &made);
		EXPECT_TRUE(ref);
		EXPECT_EQ(made.added, 0);
		EXPECT_EQ(made.givenBack, 0);
	}
	EXPECT_EQ(made.givenBack, 1);
	EXPECT_EQ(made.refs, 0);
}

TEST(LinphoneRef, AddRefTakesItsOwnReferenceOnALentObject)
{
	Counted lent;
	{
		const CountedRef ref = CountedRef::addRef(&lent);
		EXPECT_EQ(ref.get(), &lent);
		EXPECT_EQ(lent.added, 1);
		EXPECT_EQ(lent.refs, 2);
	}
	EXPECT_EQ(lent.givenBack, 1);
	EXPECT_EQ(lent.refs, 1); // the lender's own is left alone
}

TEST(LinphoneRef, NothingHeldGivesNothingBack)
{
	{
		CountedRef empty;
		CountedRef adopted = CountedRef::adopt(nullptr);
		CountedRef added = CountedRef::addRef(nullptr);
		EXPECT_FALSE(empty);
		EXPECT_FALSE(adopted);
		EXPECT_FALSE(added);
		EXPECT_EQ(added.get(), nullptr);
		empty.reset();
		EXPECT_EQ(empty.release(), nullptr);
	} // giving back a null here would crash the test
}

TEST(LinphoneRef, MovingHandsTheReferenceOverWithoutGivingItBack)
{
	Counted made;
	CountedRef first = CountedRef::adopt(&made);
	CountedRef second = std::move(first);
	EXPECT_FALSE(first);
	EXPECT_EQ(second.get(), &made);
	EXPECT_EQ(made.givenBack, 0);
	CountedRef third;
	third = std::move(second);
	EXPECT_FALSE(second);
	EXPECT_EQ(third.get(), &made);
	EXPECT_EQ(made.givenBack, 0);
	third.reset();
	EXPECT_EQ(made.givenBack, 1);
	EXPECT_EQ(made.refs, 0);
}

TEST(LinphoneRef, AssigningGivesTheOldReferenceBackFirst)
{
	Counted older, newer;
	CountedRef ref = CountedRef::adopt(&older);
	ref = CountedRef::adopt(&newer);
	EXPECT_EQ(older.givenBack, 1);
	EXPECT_EQ(newer.givenBack, 0);
	EXPECT_EQ(ref.get(), &newer);
	ref = std::move(ref); // onto itself: still held, not given back
	EXPECT_EQ(ref.get(), &newer);
	EXPECT_EQ(newer.givenBack, 0);
}

TEST(LinphoneRef, ResetGivesBackNowAndOnlyOnce)
{
	Counted made;
	CountedRef ref = CountedRef::adopt(&made);
	ref.reset();
	EXPECT_EQ(made.givenBack, 1);
	EXPECT_FALSE(ref);
	ref.reset();
	EXPECT_EQ(made.givenBack, 1);
}

TEST(LinphoneRef, ReleaseHandsTheReferenceToTheCaller)
{
	Counted made;
	{
		CountedRef ref = CountedRef::adopt(&made);
		EXPECT_EQ(ref.release(), &made);
		EXPECT_FALSE(ref);
	}
	EXPECT_EQ(made.givenBack, 0);
	EXPECT_EQ(made.refs, 1);
}

} // namespace
