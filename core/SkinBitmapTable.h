// The skin bitmaps the program carries: resource number and the file name each is written under, in write
// order. The skin painter draws from the same table.
#pragma once

#include <cstddef>

struct SkinBitmapEntry {
	unsigned short resource;
	const char *file;
};

// 94 entries; resource 310 is listed twice under the same name, so 93 files result.
extern const SkinBitmapEntry SkinBitmapTable[];
extern const size_t SkinBitmapCount;
