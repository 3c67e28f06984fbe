// A 64-bit digest of a run of bytes, the same however the bytes are split into pieces. It tells whether a file
// still holds what the program put there; it is no defence against someone who forges one.
#pragma once

#include <cstddef>
#include <cstdint>

class ContentDigest {
public:
	void Add(const void *data, size_t size);
	// The digest of every byte added so far, with their count.
	std::uint64_t Value() const;

private:
	static constexpr size_t kLanes = 4;
	static constexpr size_t kStripe = 8 * kLanes;
	void AddStripe(const unsigned char *stripe);

	// Four independent lanes, one word each per stripe of 32 bytes: a start digests every skin bitmap on disk,
	// and one lane's chain of multiplies would keep the processor waiting on itself.
	std::uint64_t m_lanes[kLanes] = {0x6f7276616e65ULL, 0x6469676573740aULL, 0x736b696e730aULL, 0x66696c65730aULL};
	std::uint64_t m_count = 0;
	unsigned char m_pending[kStripe] = {};
	size_t m_pendingSize = 0;
};
