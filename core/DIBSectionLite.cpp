/*
 * Loads a packed bitmap into a CDIBSectionLite, either from an embedded "BITMAP" resource or from
 * a caller's buffer, and writes it back out as a BMP file. CreateFromBitmap is the only parser. It
 * checks the info header, copies the colour table, picks the drawing palette and copies the pixel
 * rows into bottom-first order. It also reduces the header to a 40-byte uncompressed one with a
 * positive height. BmpHeaderBytes rebuilds the file header, info header and colour table from that
 * state, and BmpFileBytes and WriteBmpFile place the pixel bytes after them.
 */
#include "core/DIBSectionLite.h"

#include "core/TextConversions.h"
#include "win/EmbeddedResource.h"
#include "win/Files.h"
#include "win/ProgramFileWriting.h"

#include <cstring>

namespace {

// Builds the value byte by byte, lowest first, so it does not depend on host byte order or on p's
// alignment. For bytes 28 00 00 00 as a uint32 it gives 40. The caller must make sure sizeof(T)
// bytes are readable.
template <typename T> T ReadLittle(const BYTE *p)
{
	T value{};
	for (size_t i = 0; i < sizeof(T); ++i)
		value = T(value | (T(p[i]) << (8 * i)));
	return value;
}

// Appends sizeof(T) bytes, lowest first; PutLittle<std::uint16_t>(out, 1) appends 01 00.
template <typename T> void PutLittle(std::string &out, T value)
{
	for (size_t i = 0; i < sizeof(T); ++i)
		out += char((std::uint64_t(value) >> (8 * i)) & 0xFF);
}

// The file header is "BM", the file size, two reserved words and the pixel offset: 2+4+2+2+4 = 14
// bytes.
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;
// Accepted only at 16 and 32 bits; the masks are skipped, not kept.
constexpr std::uint32_t kCompressionBitFields = 3;

} // namespace

CDIBSectionLite::CDIBSectionLite() { Release(); }

CDIBSectionLite::~CDIBSectionLite() { Release(); }

// Empty m_bits is what IsEmpty and the writers treat as "no bitmap".
void CDIBSectionLite::Release()
{
	m_info = InfoHeader();
	for (Colour &c : m_colours)
		c = Colour();
	m_colourCount = 0;
	m_rgbColours = true;
	m_palette.clear();
	m_bits.clear();
}

// The arithmetic is 64-bit so width times depth cannot overflow. For width 10 at 24 bits:
// (240+31)/32 = 8 words, so 32 bytes.
std::uint32_t CDIBSectionLite::RowStride(std::int32_t width, int bitCount)
{
	return std::uint32_t((std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4);
}

// Depths 16, 24 and 32 return 0, so they carry no table here.
int CDIBSectionLite::ColourTableEntries(int bitCount)
{
	switch (bitCount) {
	case 1:
		return 2;
	case 4:
		return 16;
	case 8:
		return 256;
	default:
		return 0;
	}
}

// Releases first, so the object is empty even when the id is above 0xFFFF or the resource is
// missing.
bool CDIBSectionLite::CreateFromResource(UINT id)
{
	Release();
	std::string bytes;
	if (id > 0xFFFF || !LoadEmbeddedResource("BITMAP", int(id), bytes))
		return false;
	return CreateFromBitmap(bytes.data(), bytes.size());
}

bool CDIBSectionLite::CreateFromResource(const wchar_t *name)
{
	if (!name || !*name)
		return false;
	// A name of the form "#123" stands for the number, as with the platform's resource names.
	const std::string narrow = WideToAnsi(name);
	// The limit of five digits keeps stoul from overflowing; "#70000" still parses, and the UINT
	// overload refuses it. Any other name returns false and leaves the object as it was.
	if (narrow.size() > 1 && narrow[0] == '#' && narrow.find_first_not_of("0123456789", 1) == std::string::npos &&
	    narrow.size() <= 6)
		return CreateFromResource(UINT(std::stoul(narrow.substr(1))));
	return false;
}

bool CDIBSectionLite::CreateFromBitmap(const void *bitmap, size_t size, const Colour *palette, int paletteEntries)
{
	Release();
	// The buffer begins at the info header with no file header, so fewer than 40 bytes cannot hold
	// one.
	if (!bitmap || size < kInfoHeaderSize)
		return false;
	const BYTE *p = static_cast<const BYTE *>(bitmap);
	const std::uint32_t headerSize = ReadLittle<std::uint32_t>(p);
	const std::int32_t width = ReadLittle<std::int32_t>(p + 4);
	const std::int32_t height = ReadLittle<std::int32_t>(p + 8);
	const std::uint16_t planes = ReadLittle<std::uint16_t>(p + 12);
	const std::uint16_t bitCount = ReadLittle<std::uint16_t>(p + 14);
	const std::uint32_t compression = ReadLittle<std::uint32_t>(p + 16);
	// The colours-used field at offset 32 limits how many table entries are read.
	const std::uint32_t used = ReadLittle<std::uint32_t>(p + 32);
	const bool depthKnown =
	    bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
	// Sizes are bounded so a damaged header cannot ask for more memory than a skin bitmap needs.
	if (headerSize < kInfoHeaderSize || headerSize > size || planes != 1 || !depthKnown || width <= 0 ||
	    width > 32768 || height == 0 || height < -32768 || height > 32768)
		return false;
	if (compression != kCompressionNone &&
	    !(compression == kCompressionBitFields && (bitCount == 16 || bitCount == 32)))
		return false;
	const std::int32_t rows = height < 0 ? -height : height;
	const int entries = ColourTableEntries(bitCount);
	// Zero or too large means a full table. At 8 bits with 20 used, 20 entries are read, while
	// m_colourCount stays 256 and the rest stay zero from Release.
	const size_t tableIn = entries == 0 ? 0 : (used == 0 || used > std::uint32_t(entries) ? size_t(entries) : used);
	// With a bare 40-byte header, the three 4-byte bitfield masks follow it; larger headers hold
	// them inside.
	size_t offset = headerSize + (compression == kCompressionBitFields && headerSize == kInfoHeaderSize ? 12 : 0);
	const std::uint32_t stride = RowStride(width, bitCount);
	const size_t imageSize = size_t(stride) * size_t(rows);
	// Example: width 10, 24 bits, height -5 gives stride 32 and an image of 160 bytes with no
	// table, so 200 bytes are needed. The bounds above keep this sum from overflowing.
	if (offset + tableIn * 4 + imageSize > size)
		return false;

	// Rows are reordered below, so the height is stored positive and the compression as none.
	m_info.size = kInfoHeaderSize;
	m_info.width = width;
	m_info.height = rows;
	m_info.planes = 1;
	m_info.bitCount = bitCount;
	m_info.compression = kCompressionNone;
	m_info.sizeImage = std::uint32_t(imageSize);
	m_colourCount = entries;
	for (size_t i = 0; i < tableIn; ++i) {
		const BYTE *c = p + offset + i * 4;
		m_colours[i] = Colour{c[0], c[1], c[2], 0};
	}
	offset += tableIn * 4;

	// A count outside 1 to 256 is ignored. The caller's colours also overwrite the first table
	// entries, so they reach the written file.
	if (palette && paletteEntries >= 1 && paletteEntries <= 256) {
		for (int i = 0; i < paletteEntries && i < 256; ++i) {
			m_palette.push_back(Colour{palette[i].blue, palette[i].green, palette[i].red, 0});
			if (i < entries)
				m_colours[i] = m_palette.back();
		}
	} else if (entries > 0) {
		m_palette.assign(m_colours, m_colours + entries);
	} else {
		BuildStandardPalette();
	}

	// Rows are kept bottom row first, as the file wants them.
	m_bits.resize(imageSize);
	for (std::int32_t r = 0; r < rows; ++r) {
		// A negative height means the rows are stored top row first. With 3 rows, destination row
		// 0 takes source row 2.
		const std::int32_t source = height > 0 ? r : rows - 1 - r;
		std::memcpy(m_bits.data() + size_t(r) * stride, p + offset + size_t(source) * stride, stride);
	}
	return true;
}

void CDIBSectionLite::BuildStandardPalette()
{
	// A 6x6x6 colour cube with a grey ramp, for drawing bitmaps that carry no colour table.
	m_palette.clear();
	for (int r = 0; r < 6; ++r)
		for (int g = 0; g < 6; ++g)
			for (int b = 0; b < 6; ++b)
				m_palette.push_back(Colour{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
	// 216 cube entries in steps of 51 come first, then greys 0, 6, up to 234 for i from 0 to 39,
	// which makes 256 in all.
	for (int i = 0; m_palette.size() < 256; ++i)
		m_palette.push_back(Colour{BYTE(i * 6), BYTE(i * 6), BYTE(i * 6), 0});
}

std::string CDIBSectionLite::BmpHeaderBytes() const
{
	if (m_bits.empty())
		return std::string();
	const std::uint32_t table = std::uint32_t(m_colourCount) * 4;
	// At 8 bits this is 14 + 40 + 1024 = 1078; the file-size field adds sizeImage to it.
	const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + table;
	std::string out;
	out.reserve(offset);
	out += "BM";
	PutLittle<std::uint32_t>(out, offset + m_info.sizeImage);
	PutLittle<std::uint16_t>(out, 0);
	PutLittle<std::uint16_t>(out, 0);
	PutLittle<std::uint32_t>(out, offset);
	PutLittle<std::uint32_t>(out, m_info.size);
	PutLittle<std::int32_t>(out, m_info.width);
	PutLittle<std::int32_t>(out, m_info.height);
	PutLittle<std::uint16_t>(out, m_info.planes);
	PutLittle<std::uint16_t>(out, m_info.bitCount);
	PutLittle<std::uint32_t>(out, m_info.compression);
	PutLittle<std::uint32_t>(out, m_info.sizeImage);
	// These stay 0 from Release; a load never sets them.
	PutLittle<std::int32_t>(out, m_info.xPelsPerMeter);
	PutLittle<std::int32_t>(out, m_info.yPelsPerMeter);
	PutLittle<std::uint32_t>(out, m_info.clrUsed);
	PutLittle<std::uint32_t>(out, m_info.clrImportant);
	for (int i = 0; i < m_colourCount; ++i) {
		out += char(m_colours[i].blue);
		out += char(m_colours[i].green);
		out += char(m_colours[i].red);
		out += char(0);
	}
	return out;
}

std::string CDIBSectionLite::BmpFileBytes() const
{
	if (m_bits.empty())
		return std::string();
	std::string out = BmpHeaderBytes();
	out.append(BitsView());
	return out;
}

std::string_view CDIBSectionLite::BitsView() const
{
	return std::string_view(reinterpret_cast<const char *>(m_bits.data()), m_bits.size());
}

bool CDIBSectionLite::WriteBmpFile(const wchar_t *path) const
{
	if (!path || !*path || m_bits.empty())
		return false;
	// The pixels are compared and written where they are, after the headers, not copied into one file image.
	return WriteProgramFile(NativePath(path), {BmpHeaderBytes(), BitsView()});
}
