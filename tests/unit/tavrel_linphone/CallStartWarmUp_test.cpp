// What a call's stream start finds prepared once signed in: the stack's echo-canceller state allocation gets a
// block already in memory, zeroed, and lent to one holder at a time; the converter module the recorder needs is
// loaded; the SDP grammar loads.
#include "tavrel/private/linphone/CallStartWarmUp.h"

#include <ortp/port.h>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using CallStartWarmUp::kEchoStateBytes;

// Staying below this count shows the block's pages were already in memory when it was handed out.
constexpr long kFewFaults = 16; // a fresh 1 MB block takes 256

class CallStartWarmUpTest : public ::testing::Test {
protected:
	// Runs once before the suite; if the preparation fails, every test stops here, since each one
	// depends on it.
	static void SetUpTestSuite() { ASSERT_TRUE(CallStartWarmUp::Prepare()); }
};

bool AllZero(const void *block, size_t size)
{
	const auto *bytes = static_cast<const unsigned char *>(block);
	return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

// RUSAGE_THREAD counts only this thread's faults, so work on other threads does not skew the
// count.
long MinorFaults()
{
	rusage usage{};
	getrusage(RUSAGE_THREAD, &usage);
	return usage.ru_minflt;
}

TEST_F(CallStartWarmUpTest, TheStacksDefinitionsAreTheOnesReached) { EXPECT_TRUE(CallStartWarmUp::Active()); }

TEST_F(CallStartWarmUpTest, TheEchoStateSizeGetsTheBlockZeroedWithoutFaultingItIn)
{
	// The count brackets only the allocation; AllZero's reads come after it.
	const long before = MinorFaults();
	void *state = ortp_malloc0(kEchoStateBytes);
	const long faults = MinorFaults() - before;
	ASSERT_TRUE(CallStartWarmUp::IsLentBlock(state));
	EXPECT_LT(faults, kFewFaults);
	EXPECT_TRUE(AllZero(state, kEchoStateBytes));
	// Because the block is dirtied, the check after the next allocation shows the block is zeroed
	// on every loan, not just the first.
	std::memset(state, 0x5a, kEchoStateBytes); // what the last holder leaves
	ortp_free(state);

	void *again = ortp_malloc0(kEchoStateBytes);
	// The same address shows the same block is lent again.
	EXPECT_EQ(again, state);
	EXPECT_TRUE(AllZero(again, kEchoStateBytes));
	ortp_free(again);
}

TEST_F(CallStartWarmUpTest, WhileLentOrForOtherSizesTheStackAllocatesAsBefore)
{
	void *held = ortp_malloc0(kEchoStateBytes);
	ASSERT_TRUE(CallStartWarmUp::IsLentBlock(held));
	// While the block is lent, the exact size, its two neighbours and a small size all go to the
	// normal allocator and still come back zeroed.
	for (const size_t size : {kEchoStateBytes, kEchoStateBytes - 1, kEchoStateBytes + 1, size_t(64)}) {
		void *other = ortp_malloc0(size);
		ASSERT_NE(other, nullptr) << size;
		EXPECT_FALSE(CallStartWarmUp::IsLentBlock(other)) << size;
		EXPECT_TRUE(AllZero(other, size)) << size;
		ortp_free(other);
	}
	ortp_free(held);
	void *free = ortp_malloc0(kEchoStateBytes);
	// Freeing the held block makes it available to lend again.
	EXPECT_TRUE(CallStartWarmUp::IsLentBlock(free));
	ortp_free(free);
}

TEST_F(CallStartWarmUpTest, AReallocatedBlockKeepsItsBytesAndIsFreeAgain)
{
	struct Case {
		size_t size;
	} cases[] = {{kEchoStateBytes * 2}, {kEchoStateBytes / 2}};
	for (const Case &c : cases) {
		auto *block = static_cast<unsigned char *>(ortp_malloc0(kEchoStateBytes));
		ASSERT_TRUE(CallStartWarmUp::IsLentBlock(block));
		// i * 7 is truncated to a byte, so the pattern varies across the whole block.
		for (size_t i = 0; i < kEchoStateBytes; ++i)
			block[i] = static_cast<unsigned char>(i * 7);
		auto *moved = static_cast<unsigned char *>(ortp_realloc(block, c.size));
		ASSERT_NE(moved, nullptr) << c.size;
		EXPECT_FALSE(CallStartWarmUp::IsLentBlock(moved)) << c.size;
		// Growing keeps every byte of the block; shrinking keeps only as many bytes as the new
		// size.
		const size_t kept = std::min(c.size, kEchoStateBytes);
		size_t wrong = 0;
		for (size_t i = 0; i < kept; ++i)
			wrong += moved[i] != static_cast<unsigned char>(i * 7);
		EXPECT_EQ(wrong, 0u) << c.size;
		ortp_free(moved);
		// Moving the contents out must have returned the block, so the next allocation of this
		// size gets it again.
		void *next = ortp_malloc0(kEchoStateBytes);
		EXPECT_TRUE(CallStartWarmUp::IsLentBlock(next)) << "after a reallocation to " << c.size;
		ortp_free(next);
	}
}

TEST_F(CallStartWarmUpTest, TheRecordersConverterModuleIsLoaded)
{
	std::ifstream maps("/proc/self/maps");
	const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
	// The module shows up in the process's mappings only if it was actually loaded.
	EXPECT_NE(mapped.find("gconv/UTF-32.so"), std::string::npos);
}

} // namespace
