// The kit's test skin: tests/fixtures/uikit (layout and id header) laid out in a folder as the program writes
// a skin (UTF-8 with a byte-order mark, CR LF), with its images drawn here. Every state image has its own
// shade, so snapshots and pixel checks can tell the states apart.
#pragma once

#include <functional>
#include <string>

// Writes the skin into folder (created when missing) and returns the layout's path. edit, when given, rewrites
// the layout text (as in the repository, LF line ends) before it is written.
std::string WriteUikitFixture(const std::string &folder, const std::function<std::string(std::string)> &edit = {});

// The fixture's colours, for pixel checks.
namespace uikit_fixture {
constexpr unsigned MaskRgb = 0xFF00FF;       // magenta corners of the masked windows
constexpr unsigned MainBodyRgb = 0x2F4F6F;   // body of IDW_FIX_MAIN
constexpr unsigned MainTitleRgb = 0x1B2E44;  // its title band
constexpr unsigned StateRgb[4] = {0x3C78C8, 0x64A0F0, 0x1E3C78, 0x9A9A9A}; // button normal, hot, pressed, disabled
constexpr int MaskCorner = 8;                // the magenta triangles' leg length
} // namespace uikit_fixture
