// Resources carried inside the executable, found by type name and number, as FindResource and LoadResource
// find them.
#pragma once

#include <string>

// The bytes of resource (type, number); false when the executable carries no such resource.
bool LoadEmbeddedResource(const char *type, int number, std::string &bytes);
