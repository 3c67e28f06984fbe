// Triple DES (FIPS 46-3, three keys, encrypt-decrypt-encrypt) in ECB mode with zero padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using DesKey = std::array<std::uint8_t, 24>;

// Parses 48 hex digits; false for anything else.
bool ParseDesKey(const std::string &hex, DesKey &key);

// Encrypts length bytes; a final partial block is padded with zero bytes. produced grows by 8 per block
// (the caller sets it to 0). destination holds the length rounded up to 8. Negative length: nothing.
void Des3EncryptBuffer(const DesKey &key, const std::uint8_t *source, long length, std::uint8_t *destination,
                       long &produced);
// Decrypts; nothing when length is below 8 or not a multiple of 8. No padding is removed.
void Des3DecryptBuffer(const DesKey &key, const std::uint8_t *source, long length, std::uint8_t *destination,
                       long &produced);

class Des {
public:
	explicit Des(const DesKey &key) : m_key(key) {}
	virtual ~Des() = default;

	// False only for a missing buffer; a refused length gives true with produced 0.
	bool Encrypt(const std::uint8_t *source, long length, std::uint8_t *destination, long &produced) const;
	bool Decrypt(const std::uint8_t *source, long length, std::uint8_t *destination, long &produced) const;

private:
	DesKey m_key;
};
