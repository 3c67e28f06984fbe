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
	void AddWord(std::uint64_t word);

	std::uint64_t m_state = 0x6f7276616e65ULL;
	std::uint64_t m_count = 0;
	unsigned char m_pending[8] = {};
	size_t m_pendingSize = 0;
};
