// The bitmap writer and the skin writer that puts the carried skin on disk at start.
#include "core/DIBSectionLite.h"
#include "core/SkinBitmapTable.h"
#include "core/app/BrindleApp.h"
#include "support/TempHome.h"
#include "win/ContentDigest.h"
#include "win/EmbeddedResource.h"
#include "win/Files.h"
#include "win/ProgramFileWriting.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies sizeof(T) bytes at the offset into a value in host byte order, which matches the bitmap
// format's little-endian fields only on a little-endian host.
template <typename T> T Little(const std::string &bytes, size_t at)
{
	T value{};
	std::memcpy(&value, bytes.data() + at, sizeof(T));
	return value;
}

// Appends the value's bytes in host order; it is the counterpart of Little.
template <typename T> void Put(std::string &out, T value)
{
	out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

// A packed bitmap of width x height at bits per pixel, each byte of the pixel rows numbered, with a colour
// table of colours entries; resolution fields set, as an image editor leaves them.
std::string PackedBitmap(int width, int height, int bits, int colours)
{
	std::string out;
	// The stride comes from the class under test, so the source rows are laid out the way it
	// expects to read them.
	const std::uint32_t stride = CDIBSectionLite::RowStride(width, bits);
	// The 40-byte info header in field order: header size, width, height, planes, bit depth,
	// compression 0, image size left at 0, the two resolution fields, colours used and colours
	// important.
	Put<std::uint32_t>(out, 40);
	Put<std::int32_t>(out, width);
	Put<std::int32_t>(out, height);
	Put<std::uint16_t>(out, 1);
	Put<std::uint16_t>(out, std::uint16_t(bits));
	Put<std::uint32_t>(out, 0);
	Put<std::uint32_t>(out, 0);
	Put<std::int32_t>(out, 2835);
	Put<std::int32_t>(out, 2835);
	// Colours used is 0 when a depth of 8 bits or less has its full table (2 entries for 1 bit, 16
	// for 4, 256 for 8); otherwise it is the real count, and depths above 8 pass no colours.
	Put<std::uint32_t>(out, std::uint32_t(bits <= 8 && colours == (1 << bits) ? 0 : colours));
	Put<std::uint32_t>(out, 7);
	for (int i = 0; i < colours; ++i) {
		out += char(i);
		out += char(255 - i);
		out += char(i / 2);
		out += char(0x55); // not 0: the written table clears it
	}
	// Each pixel byte is i * 7 + 3, so a shifted or reordered row shows up as different bytes; a
	// negative height means a top-down bitmap, hence abs.
	for (std::uint32_t i = 0; i < stride * std::uint32_t(std::abs(height)); ++i)
		out += char(i * 7 + 3);
	return out;
}

std::string ReadFile(const std::string &path)
{
	std::string contents;
	ReadWholeFile(path, contents);
	return contents;
}

// Lists the names in a folder, or none when the folder does not exist, so a missing folder
// compares as an empty set.
std::set<std::string> FilesIn(const std::string &folder)
{
	std::set<std::string> names;
	if (fs::is_directory(folder))
		for (const auto &entry : fs::directory_iterator(folder))
			names.insert(entry.path().filename().string());
	return names;
}

} // namespace

TEST(DIBSectionLite, WritesTheFileAsTheFormatGivesForEveryDepth)
{
	TempHome home;
	struct Case {
		int bits, colours;
		std::uint32_t offset;
	};
	// The pixel offset is the 14-byte file header plus the 40-byte info header plus four bytes per
	// colour: 54 + 8 = 62 for 1 bit, 54 + 64 = 118 for 4 bits, 54 + 1024 = 1078 for 8 bits, and 54
	// for depths with no table.
	for (const Case c :
	     {Case{1, 2, 62}, Case{4, 16, 118}, Case{8, 256, 1078}, Case{16, 0, 54}, Case{24, 0, 54}, Case{32, 0, 54}}) {
		SCOPED_TRACE(c.bits);
		const std::string source = PackedBitmap(10, 3, c.bits, c.colours);
		CDIBSectionLite dib;
		ASSERT_TRUE(dib.CreateFromBitmap(source.data(), source.size()));
		const std::string path = home.path("out" + std::to_string(c.bits) + ".bmp");
		ASSERT_TRUE(dib.WriteBmpFile(CString(path.c_str())));
		const std::string file = ReadFile(path);
		// Each row is padded to whole 32-bit words: width 10 at 1 bit is one word (4 bytes), at 24
		// bits (240 + 31) / 32 = 8 words (32 bytes).
		const std::uint32_t stride = ((10 * c.bits + 31) / 32) * 4;
		const std::uint32_t image = stride * 3;
		ASSERT_EQ(file.size(), 54 + 4 * std::uint32_t(c.colours) + image);
		EXPECT_EQ(file.substr(0, 2), "BM");
		// Offset 2 holds the total file size, 6 the reserved words and 10 the pixel offset; the
		// info header begins at 14.
		EXPECT_EQ(Little<std::uint32_t>(file, 2), file.size());
		EXPECT_EQ(Little<std::uint32_t>(file, 6), 0u);
		EXPECT_EQ(Little<std::uint32_t>(file, 10), c.offset);
		EXPECT_EQ(Little<std::uint32_t>(file, 14), 40u);
		EXPECT_EQ(Little<std::int32_t>(file, 18), 10);
		EXPECT_EQ(Little<std::int32_t>(file, 22), 3);
		EXPECT_EQ(Little<std::uint16_t>(file, 26), 1);
		EXPECT_EQ(Little<std::uint16_t>(file, 28), c.bits);
		EXPECT_EQ(Little<std::uint32_t>(file, 30), 0u);
		EXPECT_EQ(Little<std::uint32_t>(file, 34), image);
		for (size_t at : {38, 42, 46, 50})
			EXPECT_EQ(Little<std::uint32_t>(file, at), 0u) << "resolution and colour counts are cleared";
		// The colour bytes are copied from the source table, and the fourth byte, 0x55 there,
		// comes out as 0.
		for (int i = 0; i < c.colours; ++i) {
			EXPECT_EQ(std::uint8_t(file[54 + 4 * i]), std::uint8_t(i));
			EXPECT_EQ(std::uint8_t(file[54 + 4 * i + 1]), std::uint8_t(255 - i));
			EXPECT_EQ(std::uint8_t(file[54 + 4 * i + 3]), 0);
		}
		// The source is bottom-up, so its trailing image bytes are the rows exactly as written.
		EXPECT_EQ(file.substr(c.offset), source.substr(source.size() - image)) << "rows as the bitmap holds them";
	}
}

TEST(DIBSectionLite, KeepsRowsBottomUpAndTakesAGivenPalette)
{
	// A top-down bitmap is written bottom row first.
	std::string source = PackedBitmap(2, -2, 24, 0);
	CDIBSectionLite dib;
	ASSERT_TRUE(dib.CreateFromBitmap(source.data(), source.size()));
	// A negative height is stored as its magnitude, and the rows are turned bottom-up.
	EXPECT_EQ(dib.GetHeight(), 2);
	const std::string file = dib.BmpFileBytes();
	ASSERT_EQ(file.size(), 54u + 16u);
	// Width 2 at 24 bits is a 6-byte row padded to 8, and with no colour table the source rows sit
	// at 40 and 48; the file puts the source's second row first.
	EXPECT_EQ(file.substr(54, 8), source.substr(40 + 8, 8));
	EXPECT_EQ(file.substr(62, 8), source.substr(40, 8));

	// A palette replaces the colour table.
	source = PackedBitmap(4, 1, 1, 2);
	// The fourth member of each colour, 9 here, is written as 0, just as the 0x55 of a packed
	// table is.
	const CDIBSectionLite::Colour palette[2] = {{1, 2, 3, 9}, {4, 5, 6, 9}};
	ASSERT_TRUE(dib.CreateFromBitmap(source.data(), source.size(), palette, 2));
	const std::string withPalette = dib.BmpFileBytes();
	EXPECT_EQ(withPalette.substr(54, 8), std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8));
	EXPECT_EQ(dib.GetPalette().size(), 2u);
}

TEST(DIBSectionLite, RefusesWhatItCannotHoldOrWrite)
{
	TempHome home;
	CDIBSectionLite dib;
	EXPECT_TRUE(dib.IsEmpty());
	EXPECT_FALSE(dib.WriteBmpFile(CString(home.path("empty.bmp").c_str())));
	std::string source = PackedBitmap(10, 3, 8, 256);
	// Dropping the last byte leaves the pixel rows one byte short of height times stride.
	EXPECT_FALSE(dib.CreateFromBitmap(source.data(), source.size() - 1)) << "pixel rows cut short";
	EXPECT_FALSE(dib.CreateFromBitmap(nullptr, 0));
	std::string badDepth = source;
	// Offsets 14 and 16 of the info header hold the low bytes of the bit depth and the compression
	// field, so a depth of 7 and compression 1 must each be refused.
	badDepth[14] = 7;
	EXPECT_FALSE(dib.CreateFromBitmap(badDepth.data(), badDepth.size()));
	std::string compressed = source;
	compressed[16] = 1; // run-length encoded
	EXPECT_FALSE(dib.CreateFromBitmap(compressed.data(), compressed.size()));
	// This load succeeds, so the IsEmpty check below shows that the failed resource loads after it
	// clear a bitmap already held.
	ASSERT_TRUE(dib.CreateFromBitmap(source.data(), source.size()));
	EXPECT_FALSE(dib.WriteBmpFile(static_cast<const wchar_t *>(nullptr)));
	EXPECT_FALSE(dib.WriteBmpFile(CString(L"")));
	EXPECT_FALSE(dib.WriteBmpFile(CString(home.path("no/such/folder/x.bmp").c_str())));
	EXPECT_FALSE(dib.CreateFromResource(UINT(65534)));
	EXPECT_FALSE(dib.CreateFromResource(UINT(0x10000 + 132)));
	EXPECT_TRUE(dib.IsEmpty()) << "a failed load leaves nothing behind";
	// A name of the form "#number" names a numeric resource, while a name with no resource behind
	// it fails.
	EXPECT_TRUE(dib.CreateFromResource(L"#132"));
	EXPECT_FALSE(dib.CreateFromResource(L"CallLog1"));
}

TEST(DIBSectionLite, LoadsEveryCarriedBitmap)
{
	std::set<int> seen;
	// Each table entry pairs a resource with the skin file written from it.
	for (size_t i = 0; i < SkinBitmapCount; ++i) {
		CDIBSectionLite dib;
		SCOPED_TRACE(SkinBitmapTable[i].file);
		ASSERT_TRUE(dib.CreateFromResource(SkinBitmapTable[i].resource));
		EXPECT_GT(dib.GetWidth(), 0);
		EXPECT_EQ(dib.GetBitCount(), 24) << "the skin's bitmaps are 24-bit";
		seen.insert(SkinBitmapTable[i].resource);
	}
	// There are 94 entries but only 93 distinct resources, because one resource appears in two
	// entries.
	EXPECT_EQ(SkinBitmapCount, 94u);
	EXPECT_EQ(seen.size(), 93u);
}

class SkinFilesTest : public ::testing::Test {
protected:
	// The program folder is inside the temporary home, and the module file name points into it, so
	// the writer makes the skin and language folders there.
	void SetUp() override
	{
		program = home.path("program");
		fs::create_directories(program);
		SetModuleFileNameForTesting(std::wstring(CString((program + "/orvane").c_str()).str()));
		skin = program + "/Skins/Orvane";
		language = program + "/Language/Orvane";
	}
	void TearDown() override { SetModuleFileNameForTesting(L""); }

	TempHome home;
	std::string program, skin, language;
};

TEST_F(SkinFilesTest, AStartWritesEveryBitmapThenTheHeaderTheLayoutAndTheLanguages)
{
	CBrindleApp app;
	app.ExtractSkinFiles();
	// Every folder the writer needs is created, the nested ones included.
	for (const char *folder : {"Skins", "Skins/Orvane", "Skins/Orvane/avatars", "Language", "Language/Orvane"})
		EXPECT_TRUE(fs::is_directory(program + "/" + folder)) << folder;
	// The avatars the program carries, each picture beside its icon, readable as images.
	std::set<std::string> avatars;
	// Names are "face0" followed by the unpadded number, so 12 gives face012; each has a .bmp and
	// a .ico.
	for (int n = 1; n <= 15; ++n)
		for (const char *extension : {".bmp", ".ico"})
			avatars.insert("face0" + std::to_string(n) + extension);
	EXPECT_EQ(FilesIn(skin + "/avatars"), avatars);
	for (const std::string &name : avatars)
		EXPECT_FALSE(QImage(QString::fromStdString(skin + "/avatars/" + name)).isNull()) << name;

	std::set<std::string> expected{"avatars", "Resource.h", "the.xui"};
	for (size_t i = 0; i < SkinBitmapCount; ++i)
		expected.insert(SkinBitmapTable[i].file);
	// 93 distinct bitmap file names plus the avatars folder and the two text files make 96.
	EXPECT_EQ(expected.size(), 93u + 3u);
	EXPECT_EQ(FilesIn(skin), expected) << "93 bitmaps, the two text files, no temporary file";

	for (size_t i = 0; i < SkinBitmapCount; ++i) {
		SCOPED_TRACE(SkinBitmapTable[i].file);
		std::string packed;
		ASSERT_TRUE(LoadEmbeddedResource("BITMAP", SkinBitmapTable[i].resource, packed));
		const std::string file = ReadFile(skin + "/" + SkinBitmapTable[i].file);
		ASSERT_GT(file.size(), 54u);
		EXPECT_EQ(Little<std::uint32_t>(file, 2), file.size());
		EXPECT_EQ(Little<std::uint32_t>(file, 10), 54u);
		// Offset 18 in the file and offset 4 in the packed resource both hold the width, because
		// the packed form starts with the info header and the file puts a 14-byte header in front
		// of it.
		EXPECT_EQ(Little<std::int32_t>(file, 18), Little<std::int32_t>(packed, 4));
		EXPECT_EQ(Little<std::uint16_t>(file, 28), 24);
		// At 24 bits there is no colour table, so the pixels start at 40 in the packed resource
		// and at 54 in the file.
		EXPECT_EQ(file.substr(54), packed.substr(40, file.size() - 54)) << "the pixels as carried";
	}
	std::string header, layout;
	ASSERT_TRUE(LoadEmbeddedResource("SKINFILES", 168, header));
	ASSERT_TRUE(LoadEmbeddedResource("SKINFILES", 169, layout));
	EXPECT_EQ(ReadFile(skin + "/Resource.h"), header);
	EXPECT_EQ(ReadFile(skin + "/the.xui"), layout);

	std::string probe;
	// The language files are checked only when the program carries this language resource.
	if (LoadEmbeddedResource("LGFILE", 276, probe)) {
		EXPECT_FALSE(FilesIn(language).empty()) << "the language files follow the layout";
	}
}

TEST_F(SkinFilesTest, EveryStartRewritesTheFilesAndReusesTheFolders)
{
	CBrindleApp app;
	app.ExtractSkinFiles();
	// The contents from the first run are the reference; the second run must put back both the
	// stale contents and the removed file.
	const std::string callLog = skin + "/CallLog1.BMP";
	const std::string expected = ReadFile(callLog);
	WriteTestFile(callLog, "stale");
	WriteTestFile(skin + "/the.xui", "stale");
	fs::remove(skin + "/Main_N.bmp");
	app.ExtractSkinFiles();
	EXPECT_EQ(ReadFile(callLog), expected);
	EXPECT_TRUE(fs::exists(skin + "/Main_N.bmp"));
	std::string layout;
	ASSERT_TRUE(LoadEmbeddedResource("SKINFILES", 169, layout));
	EXPECT_EQ(ReadFile(skin + "/the.xui"), layout);
}

TEST_F(SkinFilesTest, AReadOnlyHeaderStopsTheWriterBeforeTheLayoutAndIsNamed)
{
	fs::create_directories(skin);
	WriteTestFile(skin + "/Resource.h", "kept");
	// The header holds other bytes and cannot be written, so the writer reports it, leaves it as
	// it is and does not write the layout that comes after it.
	ASSERT_EQ(chmod((skin + "/Resource.h").c_str(), 0444), 0);
	CBrindleApp app;
	app.ExtractSkinFiles();
	EXPECT_EQ(ReadFile(skin + "/Resource.h"), "kept");
	EXPECT_FALSE(fs::exists(skin + "/the.xui"));
	// The failure text is the path followed by the system error text in parentheses.
	EXPECT_EQ(app.SkinWriteFailure(), skin + "/Resource.h (Permission denied)");
	EXPECT_FALSE(FilesIn(language).empty()) << "the language is written all the same, to name the failure";
	EXPECT_TRUE(fs::exists(skin + "/Main_N.bmp")) << "the bitmaps come first";
	// Write permission is given back so the file can be changed or removed after the test.
	chmod((skin + "/Resource.h").c_str(), 0644);
}

TEST_F(SkinFilesTest, AFolderInTheWayOfTheLayoutIsNamed)
{
	// A folder with the layout's name makes the layout write fail, while the header written before
	// it is already in place.
	fs::create_directories(skin + "/the.xui");
	CBrindleApp app;
	app.ExtractSkinFiles();
	EXPECT_TRUE(fs::exists(skin + "/Resource.h"));
	EXPECT_EQ(app.SkinWriteFailure(), skin + "/the.xui (Is a directory)");
	EXPECT_FALSE(FilesIn(language).empty());
}

TEST_F(SkinFilesTest, AReadOnlyFileThatHoldsTheRightBytesIsNoFailure)
{
	CBrindleApp app;
	app.ExtractSkinFiles();
	ASSERT_EQ(app.SkinWriteFailure(), "");
	// Files that already hold the right bytes are compared and not written, so making them
	// read-only causes no failure.
	for (const char *file : {"/Resource.h", "/the.xui", "/Main_N.bmp"})
		ASSERT_EQ(chmod((skin + file).c_str(), 0444), 0) << file;
	app.ExtractSkinFiles();
	EXPECT_EQ(app.SkinWriteFailure(), "");
	EXPECT_FALSE(FilesIn(language).empty());
}

// A later start compares what is on disk with what the program carries: a file that holds the right bytes is not
// written again (its time stays), one that differs in any way is replaced with exactly the carried bytes.
TEST_F(SkinFilesTest, ALaterStartWritesOnlyTheFilesThatDiffer)
{
	CBrindleApp app;
	app.ExtractSkinFiles();
	ASSERT_EQ(app.SkinWriteFailure(), "");
	std::map<std::string, std::string> carried;
	for (const auto &entry : fs::directory_iterator(skin))
		if (entry.is_regular_file())
			carried[entry.path().filename().string()] = ReadFile(entry.path().string());
	// 94 entries less the one listed twice give 93 bitmaps; with the header and layout that makes
	// 95 regular files, and the avatars folder is not counted because it is not a regular file.
	ASSERT_EQ(carried.size(), SkinBitmapCount - 1 + 2) << "every bitmap (one is listed twice), header and layout";

	struct Damage {
		const char *file;
		std::function<void(std::string &)> change; // empty: the file is removed
	};
	// Each damage changes the bytes in a different way, from one flipped bit at the same size to a
	// missing file, and the writer must catch every one of them.
	const std::vector<Damage> damages = {
	    {"CallLog1.BMP", [](std::string &b) { b[b.size() / 2] ^= 0x01; }}, // one pixel, same size
	    {"Main_N.bmp", [](std::string &b) { b.resize(b.size() - 1); }},    // cut short
	    {"the.xui", [](std::string &b) { b += " "; }},                     // grown
	    {"Resource.h", [](std::string &b) { b[0] ^= 0x20; }},              // first byte
	    {"Friends.bmp", nullptr},                                          // missing
	};
	for (const Damage &d : damages) {
		ASSERT_TRUE(carried.count(d.file)) << d.file;
		const std::string path = skin + "/" + d.file;
		if (d.change) {
			std::string bytes = carried[d.file];
			d.change(bytes);
			WriteTestFile(path, bytes);
		} else {
			fs::remove(path);
		}
	}
	// Every file an hour old, so a rewrite shows in its time.
	const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
	for (const auto &[name, bytes] : carried)
		if (fs::exists(skin + "/" + name))
			fs::last_write_time(skin + "/" + name, old);

	app.ExtractSkinFiles();
	EXPECT_EQ(app.SkinWriteFailure(), "");
	for (const auto &[name, bytes] : carried) {
		SCOPED_TRACE(name);
		// After the run, a damaged file must have a newer time than the old one, and an undamaged
		// file must still have the hour-old time, which shows it was not written.
		const bool damaged =
		    std::any_of(damages.begin(), damages.end(), [&](const Damage &d) { return name == d.file; });
		EXPECT_EQ(ReadFile(skin + "/" + name), bytes) << "not as the program carries it";
		if (damaged)
			EXPECT_GT(fs::last_write_time(skin + "/" + name), old) << "a damaged file was kept";
		else
			EXPECT_EQ(fs::last_write_time(skin + "/" + name), old) << "a file with the right bytes was written again";
	}
	// The one extra entry is the avatars folder.
	EXPECT_EQ(FilesIn(skin).size(), carried.size() + 1) << "no temporary file left beside them";
}

// A start tells a right bitmap file from the size and digest the build stored beside the bitmap: the digest reads
// the same however the file's bytes arrive, and changes with any byte, its position or the length.
TEST(ContentDigest, IsTheSameHoweverTheBytesAreSplitAndTellsAnyChange)
{
	std::string bytes(1000, '\0');
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = char(i * 31 + 7);
	ContentDigest whole;
	whole.Add(bytes.data(), bytes.size());
	// The piece sizes include ones around 8 and ones that leave a short last piece, such as 7 and
	// 999, so a split at any point must give the digest of the whole.
	for (size_t piece : {1, 3, 7, 8, 9, 64, 999}) {
		ContentDigest split;
		for (size_t at = 0; at < bytes.size(); at += piece)
			split.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
		EXPECT_EQ(split.Value(), whole.Value()) << "pieces of " << piece;
	}
	// Each variant must add a new value to the set, so it differs from the original and from every
	// other variant. The variants are one flipped bit, two swapped bytes, one byte shorter, one
	// zero byte longer, and runs of 8 and 9 zeros that differ only in length.
	std::set<std::uint64_t> seen = {whole.Value()};
	auto digest = [](const std::string &b) {
		ContentDigest d;
		d.Add(b.data(), b.size());
		return d.Value();
	};
	std::string changed = bytes;
	changed[500] ^= 0x01;
	std::string swapped = bytes;
	std::swap(swapped[10], swapped[11]);
	std::string zeros(8, '\0'), moreZeros(9, '\0');
	for (const std::string &other : {changed, swapped, bytes.substr(0, 999), bytes + '\0', zeros, moreZeros})
		EXPECT_TRUE(seen.insert(digest(other)).second) << "a change the digest does not show";
}

// The stored size and digest of every bitmap are those of the file the program writes from it, so a start with
// the right files writes none of them (see ALaterStartWritesOnlyTheFilesThatDiffer).
TEST(SkinBitmapDigests, AreThoseOfTheFilesTheProgramWrites)
{
	TempHome home;
	for (size_t i = 0; i < SkinBitmapCount; ++i) {
		const int resource = SkinBitmapTable[i].resource;
		SCOPED_TRACE(resource);
		CDIBSectionLite dib;
		ASSERT_TRUE(dib.CreateFromResource(resource));
		const std::string path = home.path("written.bmp");
		ASSERT_TRUE(dib.WriteBmpFile(CString(path.c_str())));
		const std::string file = ReadFile(path);
		std::string stored;
		ASSERT_TRUE(LoadEmbeddedResource("BITMAPDIGEST", resource, stored));
		unsigned long long size = 0, value = 0;
		// The stored text is a decimal size followed by a hexadecimal digest.
		ASSERT_EQ(std::sscanf(stored.c_str(), "%llu %llx", &size, &value), 2) << stored;
		ContentDigest digest;
		digest.Add(file.data(), file.size());
		EXPECT_EQ(size, file.size());
		EXPECT_EQ(value, digest.Value());
		// ProgramFileHasDigest accepts the file only when both the size and the digest match; one
		// flipped digest bit or a size one larger is refused.
		EXPECT_TRUE(ProgramFileHasDigest(path, size, value));
		EXPECT_FALSE(ProgramFileHasDigest(path, size, value ^ 1));
		EXPECT_FALSE(ProgramFileHasDigest(path, size + 1, value));
		// The same path is used for every bitmap, so it is removed before the next one is written.
		fs::remove(path);
	}
}
