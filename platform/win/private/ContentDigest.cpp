/*
 * Computes a 64-bit digest of a byte stream fed in pieces: Add buffers bytes into fixed stripes,
 * each stripe mixing one 8-byte word into each lane, and Value folds the lanes, the leftover bytes
 * and the total count into a final result without changing the state. Splitting the same bytes
 * differently across Add calls gives the same digest.
 */
#include "win/ContentDigest.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kMultiplier1 = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kMultiplier2 = 0xbf58476d1ce4e5b9ULL;
constexpr std::uint64_t kMultiplier3 = 0x94d049bb133111ebULL;

std::uint64_t rotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// Little-endian, whatever the machine's order, so the build's digests hold wherever the program runs.
std::uint64_t load(const unsigned char *bytes)
{
	std::uint64_t word = 0;
	std::memcpy(&word, bytes, sizeof word);
	if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
		word = __builtin_bswap64(word);
	return word;
}

std::uint64_t mix(std::uint64_t state, std::uint64_t word)
{
	state ^= word * kMultiplier1;
	return rotateLeft(state, 31) * kMultiplier2;
}

} // namespace

void ContentDigest::AddStripe(const unsigned char *stripe)
{
	for (size_t lane = 0; lane < kLanes; ++lane)
		m_lanes[lane] = mix(m_lanes[lane], load(stripe + 8 * lane));
}

void ContentDigest::Add(const void *data, size_t size)
{
	const auto *bytes = static_cast<const unsigned char *>(data);
	m_count += size;
	if (m_pendingSize > 0) {
		// A partial stripe is filled first; if a stripe were 32 bytes, 20 pending and 30 added
		// would use 12 to finish it and leave 18 for the loop below.
		const size_t n = std::min(size, kStripe - m_pendingSize);
		std::memcpy(m_pending + m_pendingSize, bytes, n);
		m_pendingSize += n;
		bytes += n;
		size -= n;
		if (m_pendingSize < kStripe)
			return;
		AddStripe(m_pending);
		m_pendingSize = 0;
	}
	for (; size >= kStripe; bytes += kStripe, size -= kStripe)
		AddStripe(bytes);
	// Fewer than one stripe's bytes remain here, kept until the next Add or read by Value.
	std::memcpy(m_pending, bytes, size);
	m_pendingSize = size;
}

std::uint64_t ContentDigest::Value() const
{
	std::uint64_t state = 0;
	for (size_t lane = 0; lane < kLanes; ++lane)
		state = mix(state, m_lanes[lane]);
	// The tail: the pending bytes a word at a time, the last word zero-filled, then their count.
	unsigned char tail[kStripe] = {};
	std::memcpy(tail, m_pending, m_pendingSize);
	for (size_t at = 0; at < m_pendingSize; at += 8)
		state = mix(state, load(tail + at));
	state = mix(state, m_pendingSize);
	// Mixing in the total length separates inputs that differ only in length, such as by added
	// zero bytes; the shifts and multiplies after it spread each bit over the result.
	state ^= m_count;
	state ^= state >> 30;
	state *= kMultiplier2;
	state ^= state >> 27;
	state *= kMultiplier3;
	state ^= state >> 31;
	return state;
}
