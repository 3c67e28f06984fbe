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
constexpr unsigned MaskRgb = 0xFF00FF;                                     // magenta corners of the masked windows
constexpr unsigned MainBodyRgb = 0x2F4F6F;                                 // body of IDW_FIX_MAIN
constexpr unsigned MainTitleRgb = 0x1B2E44;                                // its title band
constexpr unsigned StateRgb[4] = {0x3C78C8, 0x64A0F0, 0x1E3C78, 0xD4D8DE}; // button normal, hot, pressed, disabled
constexpr int MaskCorner = 8;                                              // the magenta triangles' leg length
// "ScrollBar_N.bmp" ... "ScrollBar_D.bmp": 21 x 60, arrow buttons of 19 pixels in the button shades (StateRgb)
// at both ends, the track between in TrackRgb; "ScrollBarThumb_N.bmp" ...: 21 x 21 in ThumbRgb.
constexpr unsigned TrackRgb[4] = {0xD8E0EA, 0xC8D4E4, 0xB0C0D8, 0xEEEEEE};
constexpr unsigned ThumbRgb[4] = {0x7890B0, 0x5878A8, 0x385890, 0xB8B8B8};
// "CallLog1.BMP" ... "CallLog4.BMP": 28 x 28, a disc of this colour on white.
constexpr unsigned CallRgb[4] = {0x2E9E4F, 0x2F6FC8, 0xD03A30, 0xE08A1E};
} // namespace uikit_fixture
