/*
 * Tests the triple-DES cipher and the Crypto layer built on it, which stores a password as hex and
 * keeps its key in a file. The Des tests check the cipher against worked examples and against
 * OpenSSL's three-key ECB without padding, then check its rules for lengths, null buffers and zero
 * padding. CryptoTest gives each test its own TempHome, so Crypto's key file starts absent. Tests
 * that need a known outcome write a chosen key there first. The stored form is the hex of the
 * cipher blocks followed by eight check digits. The tests check round trips, refusal of altered or
 * foreign texts, and each state the key file can be found in.
 */
#include "core/Crypto.h"
#include "core/Des.h"
#include "core/TavUtility.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// k starts zeroed. A text ParseDesKey refuses marks the test failed without stopping it, and
// whatever k then holds is returned.
DesKey key(const std::string &hex)
{
	DesKey k{};
	EXPECT_TRUE(ParseDesKey(hex, k));
	return k;
}

// Sized at one byte per two digits, so 16 digits give 8 bytes. count passes that capacity in, and
// any value written back to it is ignored.
std::vector<std::uint8_t> bytes(const std::string &hex)
{
	std::vector<std::uint8_t> out(hex.size() / 2);
	size_t count = out.size();
	TavUtility().HexToBytes(hex, out.data(), count);
	return out;
}

// Only the first count bytes are printed, so a buffer larger than what Encrypt produced is cut to
// the produced length.
std::string hex(const std::vector<std::uint8_t> &data, long count)
{
	return TavUtility().BytesToHex(data.data(), size_t(count));
}

// Each field is hex text: the key has 48 digits (24 bytes), and the plain and cipher texts are
// whole 8-byte blocks.
struct KnownAnswer {
	const char *key;
	const char *plain;
	const char *cipher;
};

} // namespace

TEST(Des, KnownAnswers)
{
	const KnownAnswer cases[] = {
	    // The three-key example of NIST SP 800-67.
	    {"0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123", "54686520717566636B2062726F776E20666F78206A756D70",
	     "A826FD8CE53B855FCCE21C8112256FE668D5C05DD9B6B900"},
	    // One key three times is single DES: the classic worked example.
	    {"133457799BBCDFF1133457799BBCDFF1133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
	    // FIPS 81 / NBS known answer with the all-zero-ish key.
	    {"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
	};
	for (const auto &c : cases) {
		const Des des(key(c.key));
		const auto plain = bytes(c.plain);
		std::vector<std::uint8_t> out(plain.size());
		long produced = 0;
		ASSERT_TRUE(des.Encrypt(plain.data(), long(plain.size()), out.data(), produced));
		EXPECT_EQ(hex(out, produced), c.cipher) << c.key;
		std::vector<std::uint8_t> back(out.size());
		// produced serves as both the input length and the output count. This holds because every
		// plaintext here is whole blocks, so deciphering returns the same length.
		ASSERT_TRUE(des.Decrypt(out.data(), produced, back.data(), produced));
		EXPECT_EQ(hex(back, produced), c.plain);
	}
}

TEST(Des, AgreesWithOpenSslOnRandomBlocks)
{
	// A fixed seed makes the 32 rounds draw the same keys and blocks on every run.
	std::mt19937 random(20261215);
	for (int round = 0; round < 32; ++round) {
		DesKey k;
		for (auto &b : k)
			b = std::uint8_t(random());
		// Between 8 and 48 bytes, always whole blocks, because OpenSSL with padding off accepts
		// nothing else. For example, random() % 6 == 2 gives 24 bytes.
		std::vector<std::uint8_t> plain(8 * (1 + random() % 6));
		for (auto &b : plain)
			b = std::uint8_t(random());
		std::vector<std::uint8_t> ours(plain.size());
		long produced = 0;
		Des(k).Encrypt(plain.data(), long(plain.size()), ours.data(), produced);

		// The reference cipher is OpenSSL's EDE3 in ECB mode, with no IV, keyed by the same 24
		// bytes.
		EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
		ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, k.data(), nullptr), 1);
		EVP_CIPHER_CTX_set_padding(ctx, 0);
		// Eight spare bytes leave room for whatever the final call may write. The buffer is then
		// trimmed to n + tail.
		std::vector<std::uint8_t> theirs(plain.size() + 8);
		int n = 0, tail = 0;
		ASSERT_EQ(EVP_EncryptUpdate(ctx, theirs.data(), &n, plain.data(), int(plain.size())), 1);
		ASSERT_EQ(EVP_EncryptFinal_ex(ctx, theirs.data() + n, &tail), 1);
		EVP_CIPHER_CTX_free(ctx);
		theirs.resize(size_t(n + tail));
		// The lengths are compared first, so a length mismatch is reported apart from a content
		// mismatch.
		ASSERT_EQ(produced, long(theirs.size()));
		EXPECT_EQ(ours, theirs) << "round " << round;
	}
}

TEST(Des, BufferLengthRules)
{
	const Des des(key("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123"));
	const std::uint8_t plain[9] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '!'};
	std::uint8_t out[24] = {};
	long produced = -1;
	// An empty input succeeds and writes nothing. A 9-byte input is padded to the next whole
	// block, giving 16 bytes.
	EXPECT_TRUE(des.Encrypt(plain, 0, out, produced));
	EXPECT_EQ(produced, 0);
	EXPECT_TRUE(des.Encrypt(plain, 8, out, produced));
	EXPECT_EQ(produced, 8);
	EXPECT_TRUE(des.Encrypt(plain, 9, out, produced));
	EXPECT_EQ(produced, 16);
	// A negative length is treated like zero and still reports success.
	EXPECT_TRUE(des.Encrypt(plain, -1, out, produced));
	EXPECT_EQ(produced, 0);
	// Decryption refuses lengths that are not whole blocks, still reporting true.
	EXPECT_TRUE(des.Decrypt(out, 7, out, produced));
	// Even 12 bytes, which is one whole block plus 4, yields nothing, although the call reports
	// true.
	EXPECT_EQ(produced, 0);
	EXPECT_TRUE(des.Decrypt(out, 12, out, produced));
	EXPECT_EQ(produced, 0);
	// A null input or output buffer is the only case here that makes either call return false.
	EXPECT_FALSE(des.Encrypt(nullptr, 8, out, produced));
	EXPECT_FALSE(des.Decrypt(out, 8, nullptr, produced));
	// A padded final block comes back with its zero padding.
	std::uint8_t cipher[16], back[16];
	des.Encrypt(plain, 9, cipher, produced);
	des.Decrypt(cipher, 16, back, produced);
	EXPECT_EQ(produced, 16);
	// Byte 8 is the last real byte, and bytes 9 to 15 are the padding added to fill the second
	// block.
	EXPECT_EQ(back[8], '!');
	for (int i = 9; i < 16; ++i)
		EXPECT_EQ(back[i], 0);
}

TEST(Des, ParseKeyRefusesMalformedText)
{
	DesKey k;
	// Exactly 48 hex digits are needed. Text that is too short, or a single non-hex digit at the
	// end, is refused, while lowercase is accepted: "aa" gives 0xAA.
	EXPECT_FALSE(ParseDesKey("0123", k));
	EXPECT_FALSE(ParseDesKey(std::string(47, 'A') + "G", k));
	EXPECT_TRUE(ParseDesKey(std::string(48, 'a'), k));
	EXPECT_EQ(k[0], 0xAA);
}

class CryptoTest : public testing::Test {
protected:
	// A fixed key, for cases whose outcome depends on what a given text deciphers to.
	static void UseKey(const DesKey &k)
	{
		// The key file holds the raw 24 key bytes, not hex. Owner-only mode matches the mode
		// Crypto gives the file it makes itself.
		WriteTestFile(Crypto::KeyFilePath(), std::string(k.begin(), k.end()));
		chmod(Crypto::KeyFilePath().c_str(), 0600);
	}

	// As a member, it is built before each test body and destroyed after it, so every test starts
	// with no key file.
	TempHome home;
};

TEST_F(CryptoTest, StoredFormLengthsAndEdges)
{
	std::string hexText = "untouched";
	// An empty password is stored as empty text, with no check digits.
	ASSERT_TRUE(Crypto::Encrypt("", hexText));
	EXPECT_EQ(hexText, "");
	struct Case {
		size_t length;
		size_t digits;
	};
	// The cipher blocks, then eight digits of check.
	for (const Case c : {Case{3, 24}, Case{8, 24}, Case{9, 40}, Case{16384, 32776}}) {
		ASSERT_TRUE(Crypto::Encrypt(std::string(c.length, 'x'), hexText)) << c.length;
		EXPECT_EQ(hexText.size(), c.digits) << c.length;
		EXPECT_EQ(hexText.find_first_not_of("0123456789ABCDEF"), std::string::npos);
	}
	hexText = "untouched";
	// One byte past 16384 is refused, and the output is left as it was.
	EXPECT_FALSE(Crypto::Encrypt(std::string(16385, 'x'), hexText));
	EXPECT_EQ(hexText, "untouched");

	std::string plain = "untouched";
	EXPECT_TRUE(Crypto::Decrypt("", plain));
	EXPECT_EQ(plain, "");
	plain = "untouched";
	EXPECT_TRUE(Crypto::Decrypt("0123456789ABCD", plain)); // 7 bytes: nothing to decipher
	EXPECT_EQ(plain, "");
	plain = "untouched";
	EXPECT_FALSE(Crypto::Decrypt(std::string(32770, 'A'), plain));
	EXPECT_EQ(plain, "untouched");
}

TEST_F(CryptoTest, RoundTripsAndAcceptsLowerCase)
{
	for (const std::string &text : std::vector<std::string>{
	         "a", "secret", "exactly8", "p@ss w0rd with spaces and ümlauts", std::string(16384, 'z')}) {
		std::string hexText, back;
		ASSERT_TRUE(Crypto::Encrypt(text, hexText));
		ASSERT_TRUE(Crypto::Decrypt(hexText, back));
		EXPECT_EQ(back, text);
		for (auto &ch : hexText)
			ch = char(std::tolower(static_cast<unsigned char>(ch)));
		ASSERT_TRUE(Crypto::Decrypt(hexText, back));
		EXPECT_EQ(back, text);
	}
	// A password with a zero byte ends there.
	std::string hexText, back;
	// The explicit length keeps the zero byte in the string; without it the literal would stop at
	// "ab" before Encrypt saw it.
	ASSERT_TRUE(Crypto::Encrypt(std::string("ab\0cd", 5), hexText));
	ASSERT_TRUE(Crypto::Decrypt(hexText, back));
	EXPECT_EQ(back, "ab");
}

TEST_F(CryptoTest, DecryptNeverReadsPastWhatWasDeciphered)
{
	// 16 hex digits that no key of ours enciphered decipher to 8 bytes of noise: never taken for a password,
	// and never read on into the rest of the buffer. Under a random key about one noise block in two thousand
	// happens to look like text, so the key is fixed.
	UseKey(key("0121178D3831F55151CFC1AC2BB5F8F082D3FAE3A466B31C"));
	for (const std::string &stored :
	     std::vector<std::string>{"FFFFFFFFFFFFFFFF", "0102030405060708", "A1B2C3D4E5F60718"}) {
		std::string back = "untouched";
		// Sixteen digits are a single block with no room for check digits, the same length as a
		// one-block unchecked form. Only what the block deciphers to can therefore reject these
		// texts.
		EXPECT_FALSE(Crypto::Decrypt(stored, back)) << stored;
		EXPECT_EQ(back, "untouched") << stored;
	}
}

// The stored form written before the check existed: the hex of the cipher blocks alone.
std::string uncheckedForm(const DesKey &k, const std::string &plain)
{
	// One spare block leaves room for the zero padding: 7 bytes become 8, 21 become 24, and 8 stay
	// 8. Des3EncryptBuffer is called directly, so no check digits are appended.
	std::vector<std::uint8_t> cipher(plain.size() + 8, 0);
	long produced = 0;
	Des3EncryptBuffer(k, reinterpret_cast<const std::uint8_t *>(plain.data()), long(plain.size()), cipher.data(),
	                  produced);
	return hex(cipher, produced);
}

TEST_F(CryptoTest, ANewKeyNeverMakesAnOldPasswordLookValid)
{
	// Fixed keys, so the unchecked forms below decipher to the same noise on every run.
	const DesKey oldKey = key("0121178D3831F55151CFC1AC2BB5F8F082D3FAE3A466B31C");
	const DesKey newKey = key("88C7F2160FD92922DBD1C15481E1E4A1FF4AC5CACFA9415E");
	UseKey(oldKey);
	std::string checked, back;
	ASSERT_TRUE(Crypto::Encrypt("hunter2", checked));
	struct Stored {
		const char *name;
		std::string hexText;
		std::string plain;
	};
	// The cases cover a checked form and unchecked forms that are padded, exactly one block, and
	// several blocks long.
	const Stored stored[] = {
	    {"checked", checked, "hunter2"},
	    {"unchecked, padded", uncheckedForm(oldKey, "hunter2"), "hunter2"},
	    {"unchecked, a whole block", uncheckedForm(oldKey, "hunter22"), "hunter22"},
	    {"unchecked, two blocks", uncheckedForm(oldKey, "correct horse battery"), "correct horse battery"},
	};
	// Under the key that wrote them each reads back as its text.
	for (const Stored &s : stored) {
		ASSERT_TRUE(Crypto::Decrypt(s.hexText, back)) << s.name;
		EXPECT_EQ(back, s.plain) << s.name;
	}

	// The key is lost and another made (another home): every one of them is refused.
	TempHome other;
	UseKey(newKey);
	for (const Stored &s : stored) {
		back = "untouched";
		EXPECT_FALSE(Crypto::Decrypt(s.hexText, back)) << s.name;
		EXPECT_EQ(back, "untouched") << s.name;
	}
}

TEST_F(CryptoTest, OnlyTheFirstLookMakesTheKey)
{
	DesKey first{}, second{};
	bool created = false;
	// created reports whether this call made the key. The second call must read the same key back.
	ASSERT_TRUE(Crypto::InstallationKey(first, &created));
	EXPECT_TRUE(created);
	ASSERT_TRUE(Crypto::InstallationKey(second, &created));
	EXPECT_FALSE(created);
	EXPECT_EQ(first, second);
}

TEST_F(CryptoTest, AChangedDigitIsRefused)
{
	std::string stored, back;
	ASSERT_TRUE(Crypto::Encrypt("secret", stored));
	// The digits changed are the first, index 15 (the last digit of the cipher block) and the last
	// check digit. A 0 becomes 1 and anything else becomes 0, so the digit always differs.
	for (const size_t at : {size_t(0), size_t(15), stored.size() - 1}) {
		std::string changed = stored;
		changed[at] = changed[at] == '0' ? '1' : '0';
		back = "untouched";
		EXPECT_FALSE(Crypto::Decrypt(changed, back)) << at;
		EXPECT_EQ(back, "untouched") << at;
	}
	// Sixteen valid cipher digits followed by non-hex check digits are refused.
	EXPECT_FALSE(Crypto::Decrypt(stored.substr(0, 16) + "ZZZZZZZZ", back)) << "not hex";
}

TEST_F(CryptoTest, TheKeyFolderIsMadeWithItsParents)
{
	const std::string deep = home.path("not/yet/there");
	// Pointing XDG_CONFIG_HOME at folders that do not exist yet makes Encrypt create the Orvane
	// folder, mode 0700, and the key file, mode 0600, inside it.
	setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
	std::string stored;
	ASSERT_TRUE(Crypto::Encrypt("secret", stored));
	struct stat info {};
	ASSERT_EQ(stat((deep + "/Orvane/password.key").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	ASSERT_EQ(stat((deep + "/Orvane").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Each damaged key file is refused with a text that names it, and is never replaced; a key others may read is
// made private and then used.
struct KeyFileCase {
	const char *name;
	std::function<void(const std::string &path)> damage;
	bool usable;
	// Checked only when usable is false, since an empty text would be found in any message.
	const char *problemNames; // part of the problem text; empty: none
};

class KeyFileStates : public CryptoTest, public testing::WithParamInterface<KeyFileCase> {};

// A key needs 24 bytes. A link is refused even though the file it points to has 24 bytes, and a
// folder at the key path is refused as not a file.
const KeyFileCase keyFileCases[] = {
    {"Truncated", [](const std::string &path) { WriteTestFile(path, std::string(9, 'k')); }, false,
     "holds 9 bytes instead of 24"},
    {"Empty", [](const std::string &path) { WriteTestFile(path, ""); }, false, "holds 0 bytes instead of 24"},
    {"AFolder", [](const std::string &path) { WriteTestFile(path + "/inside", "x"); }, false, "is not a file"},
    {"ALink",
     [](const std::string &path) {
	     WriteTestFile(path + ".real", std::string(24, 'k'));
	     ASSERT_EQ(symlink((path + ".real").c_str(), path.c_str()), 0);
     },
     false, "cannot be opened"},
    {"ReadableByOthers",
     [](const std::string &path) {
	     WriteTestFile(path, std::string(24, 'k'));
	     ASSERT_EQ(chmod(path.c_str(), 0644), 0);
     },
     true, ""},
};

TEST_P(KeyFileStates, AreRefusedByNameOrMadePrivate)
{
	const KeyFileCase &c = GetParam();
	const std::string path = Crypto::KeyFilePath();
	c.damage(path);
	// The contents and the lstat type are taken before Encrypt, so a refused case can show the
	// path was neither rewritten nor swapped. lstat compares a link as a link.
	const std::string before = ReadTestFile(path);
	struct stat was {};
	ASSERT_EQ(lstat(path.c_str(), &was), 0);
	std::string stored = "untouched";
	// Encrypt must succeed exactly when the case is marked usable.
	EXPECT_EQ(Crypto::Encrypt("secret", stored), c.usable);
	const std::string problem = Crypto::KeyFileProblem();
	if (c.usable) {
		EXPECT_EQ(problem, "");
		struct stat info {};
		ASSERT_EQ(stat(path.c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 0777, 0600u) << "made private before use";
		std::string back;
		ASSERT_TRUE(Crypto::Decrypt(stored, back));
		EXPECT_EQ(back, "secret");
	} else {
		EXPECT_EQ(stored, "untouched");
		EXPECT_NE(problem.find(path), std::string::npos) << problem;
		EXPECT_NE(problem.find(c.problemNames), std::string::npos) << problem;
		// Besides naming the path and the fault, the message must tell the user what to do.
		EXPECT_NE(problem.find("move it away"), std::string::npos) << "says what to do: " << problem;
		struct stat now {};
		ASSERT_EQ(lstat(path.c_str(), &now), 0);
		EXPECT_EQ(now.st_mode & S_IFMT, was.st_mode & S_IFMT) << "never replaced";
		EXPECT_EQ(ReadTestFile(path), before) << "never replaced";
	}
}

INSTANTIATE_TEST_SUITE_P(, KeyFileStates, testing::ValuesIn(keyFileCases),
                         [](const testing::TestParamInfo<KeyFileCase> &info) { return std::string(info.param.name); });

TEST_F(CryptoTest, InstallationKeyIsPrivateStableAndNeverReplaced)
{
	std::string first, second;
	ASSERT_TRUE(Crypto::Encrypt("secret", first));
	const std::string path = Crypto::KeyFilePath();
	struct stat info {};
	ASSERT_EQ(stat(path.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	// 24 bytes is the raw key. Encrypting the same text twice gives the same stored form, so the
	// output depends only on the key and the text.
	EXPECT_EQ(info.st_size, 24);
	ASSERT_TRUE(Crypto::Encrypt("secret", second));
	EXPECT_EQ(first, second);

	// Another installation (another home) has another key.
	{
		// Inside the braces a fresh home makes a fresh key, so the same password enciphers to a
		// different text.
		TempHome other;
		std::string elsewhere;
		ASSERT_TRUE(Crypto::Encrypt("secret", elsewhere));
		EXPECT_NE(elsewhere, first);
	}
}

TEST_F(CryptoTest, ShortOrUnreadableKeyFileIsAFailure)
{
	const std::string path = Crypto::KeyFilePath();
	// "too short" is 9 bytes. Both directions fail, because deciphering needs the key as well, and
	// the file is left as written.
	WriteTestFile(path, "too short");
	std::string hexText = "untouched", plain = "untouched";
	EXPECT_FALSE(Crypto::Encrypt("secret", hexText));
	EXPECT_FALSE(Crypto::Decrypt("0123456789ABCDEF", plain));
	EXPECT_EQ(hexText, "untouched");
	EXPECT_EQ(plain, "untouched");
	EXPECT_EQ(ReadTestFile(path), "too short"); // never silently replaced
}
