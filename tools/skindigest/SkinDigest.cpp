// The skin digest writer: for every skin bitmap the painter drew, the size and digest of the BMP file the program
// writes from it, made by the program's own bitmap code, so a start can tell a right file on disk without
// unpacking the bitmap.
//   orvane_skindigest <painted resources folder> <output folder>
// reads <painted>/BITMAP/<number> and writes <output>/BITMAPDIGEST/<number> ("<size> <digest in hex>") and
// <output>/skindigest.qrc.
#include "core/DIBSectionLite.h"
#include "core/SkinBitmapTable.h"
#include "win/ContentDigest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path &path, std::string &bytes)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	bytes.assign(std::istreambuf_iterator<char>(in), {});
	return true;
}

// Always written, also when unchanged: the embedding step follows the list's time, and a digest may change
// while the list stays the same.
bool writeFile(const fs::path &path, const std::string &text)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << text;
	return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: orvane_skindigest <painted resources folder> <output folder>\n");
		return 2;
	}
	const fs::path painted = fs::path(argv[1]) / "BITMAP";
	const fs::path output = argv[2];
	fs::create_directories(output / "BITMAPDIGEST");
	std::string qrc = "<RCC>\n<qresource prefix=\"/BITMAPDIGEST\">\n";
	std::set<unsigned> done;
	for (size_t i = 0; i < SkinBitmapCount; ++i) {
		const unsigned number = SkinBitmapTable[i].resource;
		if (!done.insert(number).second)
			continue;
		std::string bitmap;
		CDIBSectionLite dib;
		if (!readFile(painted / std::to_string(number), bitmap) ||
		    !dib.CreateFromBitmap(bitmap.data(), bitmap.size())) {
			std::fprintf(stderr, "orvane_skindigest: bitmap %u is missing or damaged\n", number);
			return 1;
		}
		const std::string file = dib.BmpFileBytes();
		ContentDigest digest;
		digest.Add(file.data(), file.size());
		char text[64];
		std::snprintf(text, sizeof text, "%zu %016llx", file.size(), static_cast<unsigned long long>(digest.Value()));
		const std::string name = std::to_string(number);
		if (!writeFile(output / "BITMAPDIGEST" / name, text)) {
			std::fprintf(stderr, "orvane_skindigest: cannot write %s\n", (output / "BITMAPDIGEST" / name).c_str());
			return 1;
		}
		qrc += "\t<file alias=\"" + name + "\">BITMAPDIGEST/" + name + "</file>\n";
	}
	qrc += "</qresource>\n</RCC>\n";
	return writeFile(output / "skindigest.qrc", qrc) ? 0 : 1;
}
