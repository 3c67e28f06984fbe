// One device-independent bitmap as a bitmap resource carries it: the info header, a colour table of up to 256
// entries and the pixel rows, bottom row first. The skin writer loads each skin bitmap into one of these and
// writes it out as a BMP file of the same bit depth.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDIBSectionLite {
public:
	// The 40-byte info header, as the file carries it.
	struct InfoHeader {
		std::uint32_t size = 40;
		std::int32_t width = 0;
		std::int32_t height = 0;
		std::uint16_t planes = 1;
		std::uint16_t bitCount = 0;
		std::uint32_t compression = 0;
		std::uint32_t sizeImage = 0;
		std::int32_t xPelsPerMeter = 0;
		std::int32_t yPelsPerMeter = 0;
		std::uint32_t clrUsed = 0;
		std::uint32_t clrImportant = 0;
	};
	// One colour-table entry: blue, green, red, 0.
	struct Colour {
		BYTE blue = 0;
		BYTE green = 0;
		BYTE red = 0;
		BYTE reserved = 0;
	};

	CDIBSectionLite();
	virtual ~CDIBSectionLite();
	CDIBSectionLite(const CDIBSectionLite &) = delete;
	CDIBSectionLite &operator=(const CDIBSectionLite &) = delete;

	// Loads bitmap resource id (or the resource of that name) from the program's resources; false when it is
	// missing or is not a bitmap this class can hold.
	bool CreateFromResource(UINT id);
	bool CreateFromResource(const wchar_t *name);
	// Builds the object from a packed bitmap (info header, colour table, pixel rows, as a bitmap resource holds
	// it) and an optional palette of 1 to 256 entries that replaces the colour table. Any earlier content is
	// released first; false when the bitmap is missing or unreadable.
	bool CreateFromBitmap(const void *bitmap, size_t size, const Colour *palette = nullptr, int paletteEntries = 0);
	// Creates (or replaces) the file with the file header, the info header, the colour table and the pixel
	// rows. False for a missing path or when the file cannot be created.
	bool WriteBmpFile(const wchar_t *path) const;
	bool WriteBmpFile(const CString &path) const { return WriteBmpFile(path.GetString()); }

	// The whole file WriteBmpFile writes, or empty when the object holds no bitmap.
	std::string BmpFileBytes() const;
	// Its file header, info header and colour table: what comes before the pixel rows.
	std::string BmpHeaderBytes() const;

	bool IsEmpty() const { return m_bits.empty(); }
	int GetWidth() const { return m_info.width; }
	int GetHeight() const { return m_info.height; }
	int GetBitCount() const { return m_info.bitCount; }
	int GetColourCount() const { return m_colourCount; }
	const InfoHeader &GetInfoHeader() const { return m_info; }
	const Colour *GetColourTable() const { return m_colours; }
	const std::vector<BYTE> &GetBits() const { return m_bits; }
	// The palette the object would draw with (the colour table, or a standard one); the file never uses it.
	const std::vector<Colour> &GetPalette() const { return m_palette; }

	// Bytes per pixel row, padded to four bytes.
	static std::uint32_t RowStride(std::int32_t width, int bitCount);
	// Colour-table entries the file carries for a bit depth: 2, 16 or 256 up to 8 bits, else 0.
	static int ColourTableEntries(int bitCount);

private:
	void Release();
	void BuildStandardPalette();
	std::string_view BitsView() const;

	InfoHeader m_info;
	Colour m_colours[256];
	int m_colourCount = 0;
	bool m_rgbColours = true; // colour usage: RGB values, not palette indices
	std::vector<Colour> m_palette;
	std::vector<BYTE> m_bits;
};
