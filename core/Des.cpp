/*
 * Implements three-key triple DES on 8-byte big-endian blocks, with every bit permutation turned
 * into byte lookup tables that are built once on first use. makeSchedule turns each 8-byte third
 * of the key into sixteen round subkeys, reversed for decryption. crypt runs the initial
 * permutation, sixteen Feistel rounds and the final permutation with one schedule, and crypt3
 * chains three of them. The public buffer functions walk the data in 8-byte ECB blocks,
 * zero-padding a short final block on encryption, and add 8 to the caller's produced count per
 * block.
 */
#include "core/Des.h"

#include <vector>

namespace {

// FIPS 46-3 tables, 1-based bit positions counted from the most significant bit.
constexpr std::uint8_t IP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                                 14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                                 27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t FP[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
                                 62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
                                 51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
constexpr std::uint8_t E[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr std::uint8_t P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t PC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                  35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                  46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t PC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                  26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                  51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr std::uint8_t Shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t S[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2,  8, 4, 6, 15, 11, 1, 10, 9, 3,  14, 5,  0, 12, 7, 1, 15, 13, 8, 10, 3,  7, 4,  12, 5,  6, 11, 0, 14, 9, 2,
     7,  11, 4, 1, 9, 12, 14, 2, 0,  6, 10, 13, 15, 3, 5,  8, 2, 1,  14, 7, 4,  10, 8, 13, 15, 12, 9, 0,  3, 5,  6, 11},
};

// Picks bits of a value `width` bits wide through a 1-based table, one bit at a time.
std::uint64_t permuteBits(std::uint64_t in, int width, const std::uint8_t *table, int count)
{
	std::uint64_t out = 0;
	for (int i = 0; i < count; ++i)
		out = (out << 1) | ((in >> (width - table[i])) & 1);
	return out;
}

// The same permutation by byte lookups: each input byte's value gives the output bits it sets, so a block costs
// a few lookups instead of a loop over every bit (a start deciphers its language file, about 1200 blocks).
class Permutation {
public:
	// Every output bit copies exactly one input bit, so the permutation of a value is the OR of
	// the permutations of its bytes taken alone. For each input byte position (0 is the least
	// significant) and each of its 256 values, the output that byte alone produces is stored.
	// width must be a multiple of 8: 64, 32 and 56 here give 8, 4 and 7 rows.
	Permutation(int width, const std::uint8_t *table, int count) : m_bytes(size_t(width / 8))
	{
		for (size_t byte = 0; byte < m_bytes.size(); ++byte)
			for (unsigned value = 0; value < 256; ++value)
				m_bytes[byte][value] = permuteBits(std::uint64_t(value) << (8 * byte), width, table, count);
	}
	std::uint64_t operator()(std::uint64_t in) const
	{
		std::uint64_t out = 0;
		for (size_t byte = 0; byte < m_bytes.size(); ++byte)
			out |= m_bytes[byte][(in >> (8 * byte)) & 0xFF];
		return out;
	}

private:
	std::vector<std::array<std::uint64_t, 256>> m_bytes;
};

struct Tables {
	// Input width, then output count: the expansion takes 32 bits to 48, PC1 leaves out the eight
	// key bit positions that are multiples of 8, and PC2 picks 48 of the 56.
	Permutation ip{64, IP, 64}, fp{64, FP, 64}, e{32, E, 48}, pc1{64, PC1, 56}, pc2{56, PC2, 48};
	// Each S-box's output already moved through P, by box and six-bit input.
	std::array<std::array<std::uint32_t, 64>, 8> sp{};
	Tables()
	{
		for (int box = 0; box < 8; ++box)
			for (unsigned six = 0; six < 64; ++six) {
				// The first and sixth bits choose the row and the middle four the column; for
				// example six = 33 (100001) gives row 3, column 0.
				const unsigned row = ((six & 0x20) >> 4) | (six & 1);
				const unsigned column = (six >> 1) & 0x0F;
				// Box 0's nibble lands in the top four of the 32 bits and box 7's in the bottom
				// four, so P of each nibble alone ORs together into P of the whole S-box output.
				const std::uint64_t nibble = std::uint64_t(S[box][row * 16 + column]) << (28 - 4 * box);
				sp[size_t(box)][six] = std::uint32_t(permuteBits(nibble, 32, P, 32));
			}
	}
};

const Tables &tables()
{
	// The function-local static is built on the first call only; every later call returns the same
	// tables.
	static const Tables built;
	return built;
}

using Schedule = std::array<std::uint64_t, 16>;

Schedule makeSchedule(const std::uint8_t *key8, bool decrypt)
{
	const Tables &t = tables();
	std::uint64_t key = 0;
	for (int i = 0; i < 8; ++i)
		key = (key << 8) | key8[i];
	const std::uint64_t cd = t.pc1(key);
	// PC1's 56 bits split into 28-bit halves, C from the upper and D from the lower.
	std::uint32_t c = std::uint32_t(cd >> 28) & 0x0FFFFFFF;
	std::uint32_t d = std::uint32_t(cd) & 0x0FFFFFFF;
	Schedule schedule{};
	for (int round = 0; round < 16; ++round) {
		for (int s = 0; s < Shifts[round]; ++s) {
			// Each step rotates left by one within 28 bits; the sixteen shift counts add up to 28,
			// so both halves end where they started.
			c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
			d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
		}
		const std::uint64_t subkey = t.pc2((std::uint64_t(c) << 28) | d);
		// Decryption stores the same subkeys in reverse round order, so crypt always walks the
		// schedule forward.
		schedule[size_t(decrypt ? 15 - round : round)] = subkey;
	}
	return schedule;
}

std::uint32_t feistel(const Tables &t, std::uint32_t r, std::uint64_t subkey)
{
	// The 48 bits are cut into six-bit groups from the top: box 0 reads bits 42 to 47, box 7 bits
	// 0 to 5.
	const std::uint64_t x = t.e(r) ^ subkey;
	std::uint32_t out = 0;
	for (int box = 0; box < 8; ++box)
		out |= t.sp[size_t(box)][unsigned(x >> (42 - 6 * box)) & 0x3F];
	return out;
}

std::uint64_t crypt(std::uint64_t block, const Schedule &schedule)
{
	const Tables &t = tables();
	const std::uint64_t permuted = t.ip(block);
	std::uint32_t l = std::uint32_t(permuted >> 32);
	std::uint32_t r = std::uint32_t(permuted);
	for (int round = 0; round < 16; ++round) {
		const std::uint32_t next = l ^ feistel(t, r, schedule[size_t(round)]);
		l = r;
		r = next;
	}
	// Putting R above L undoes the exchange the last round made; the final permutation then
	// inverts the initial one.
	return t.fp((std::uint64_t(r) << 32) | l);
}

std::uint64_t load(const std::uint8_t *bytes)
{
	// Byte 0 goes to the most significant bits, the same order the key is read in and store writes
	// back.
	std::uint64_t v = 0;
	for (int i = 0; i < 8; ++i)
		v = (v << 8) | bytes[i];
	return v;
}

void store(std::uint64_t v, std::uint8_t *bytes)
{
	for (int i = 7; i >= 0; --i, v >>= 8)
		bytes[i] = std::uint8_t(v);
}

// The three schedules of one direction: E(K1) D(K2) E(K3), or D(K3) E(K2) D(K1).
struct TripleSchedule {
	Schedule first, second, third;
};

TripleSchedule encryptSchedules(const DesKey &key)
{
	// E with key bytes 0 to 7, D with 8 to 15, E with 16 to 23; a D step is crypt with a reversed
	// schedule.
	return {makeSchedule(key.data(), false), makeSchedule(key.data() + 8, true), makeSchedule(key.data() + 16, false)};
}

TripleSchedule decryptSchedules(const DesKey &key)
{
	// Undoes the encryption in the opposite order: D with the last third, E with the middle, D
	// with the first.
	return {makeSchedule(key.data() + 16, true), makeSchedule(key.data() + 8, false), makeSchedule(key.data(), true)};
}

std::uint64_t crypt3(std::uint64_t block, const TripleSchedule &s)
{
	return crypt(crypt(crypt(block, s.first), s.second), s.third);
}

} // namespace

bool ParseDesKey(const std::string &hex, DesKey &key)
{
	// Two digits per key byte; on a bad digit false is returned, but the bytes before it are
	// already written into key.
	if (hex.size() != 48)
		return false;
	for (size_t i = 0; i < 24; ++i) {
		unsigned value = 0;
		for (size_t k = 0; k < 2; ++k) {
			const char c = hex[i * 2 + k];
			unsigned digit;
			if (c >= '0' && c <= '9')
				digit = unsigned(c - '0');
			else if (c >= 'a' && c <= 'f')
				digit = unsigned(c - 'a' + 10);
			else if (c >= 'A' && c <= 'F')
				digit = unsigned(c - 'A' + 10);
			else
				return false;
			// High digit first: "A5" gives 10 * 16 + 5 = 165.
			value = value * 16 + digit;
		}
		key[i] = std::uint8_t(value);
	}
	return true;
}

void Des3EncryptBuffer(const DesKey &key, const std::uint8_t *source, long length, std::uint8_t *destination,
                       long &produced)
{
	// A length of 0 runs no block and leaves produced as it was.
	if (length < 0 || !source || !destination)
		return;
	const TripleSchedule schedules = encryptSchedules(key);
	for (long at = 0; at < length; at += 8) {
		std::uint8_t block[8] = {};
		// Example: length 13 gives a full block at 0 and a block at 8 with 5 source bytes and 3
		// zeros, so 16 bytes are written and produced grows by 16.
		const long take = length - at < 8 ? length - at : 8;
		for (long i = 0; i < take; ++i)
			block[i] = source[at + i];
		store(crypt3(load(block), schedules), destination + at);
		produced += 8;
	}
}

void Des3DecryptBuffer(const DesKey &key, const std::uint8_t *source, long length, std::uint8_t *destination,
                       long &produced)
{
	// Only whole blocks are taken; a length such as 12 leaves destination and produced untouched.
	if (length < 8 || length % 8 != 0 || !source || !destination)
		return;
	const TripleSchedule schedules = decryptSchedules(key);
	for (long at = 0; at < length; at += 8) {
		store(crypt3(load(source + at), schedules), destination + at);
		produced += 8;
	}
}

bool Des::Encrypt(const std::uint8_t *source, long length, std::uint8_t *destination, long &produced) const
{
	// Cleared here so the per-block additions in the buffer functions add up to the byte count.
	produced = 0;
	if (!source || !destination)
		return false;
	Des3EncryptBuffer(m_key, source, length, destination, produced);
	return true;
}

bool Des::Decrypt(const std::uint8_t *source, long length, std::uint8_t *destination, long &produced) const
{
	produced = 0;
	if (!source || !destination)
		return false;
	Des3DecryptBuffer(m_key, source, length, destination, produced);
	return true;
}
