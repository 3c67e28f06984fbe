#include "win/ContentDigest.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kMultiplier1 = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kMultiplier2 = 0xbf58476d1ce4e5b9ULL;
constexpr std::uint64_t kMultiplier3 = 0x94d049bb133111ebULL;

std::uint64_t rotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t load(const unsigned char *bytes)
{
	std::uint64_t word = 0;
	for (int i = 7; i >= 0; --i)
		word = (word << 8) | bytes[i];
	return word;
}

} // namespace

void ContentDigest::AddWord(std::uint64_t word)
{
	m_state ^= word * kMultiplier1;
	m_state = rotateLeft(m_state, 31) * kMultiplier2;
}

void ContentDigest::Add(const void *data, size_t size)
{
	const auto *bytes = static_cast<const unsigned char *>(data);
	m_count += size;
	if (m_pendingSize > 0) {
		const size_t n = std::min(size, sizeof m_pending - m_pendingSize);
		std::memcpy(m_pending + m_pendingSize, bytes, n);
		m_pendingSize += n;
		bytes += n;
		size -= n;
		if (m_pendingSize < sizeof m_pending)
			return;
		AddWord(load(m_pending));
		m_pendingSize = 0;
	}
	for (; size >= 8; bytes += 8, size -= 8)
		AddWord(load(bytes));
	std::memcpy(m_pending, bytes, size);
	m_pendingSize = size;
}

std::uint64_t ContentDigest::Value() const
{
	std::uint64_t state = m_state;
	std::uint64_t tail = 0;
	for (size_t i = m_pendingSize; i-- > 0;)
		tail = (tail << 8) | m_pending[i];
	state ^= (tail + m_pendingSize) * kMultiplier1;
	state = rotateLeft(state, 31) * kMultiplier2;
	state ^= m_count;
	state ^= state >> 30;
	state *= kMultiplier2;
	state ^= state >> 27;
	state *= kMultiplier3;
	state ^= state >> 31;
	return state;
}
