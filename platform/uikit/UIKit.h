// The skinned-window kit: the skin the program's windows are built from.
//
// The skin is "the.xui" (layout) and "Resource.h" (id names and numbers) in one folder, with the images the
// layout names. Images are found without regard to case; an image that does not exist draws nothing.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

namespace LibUIDK {

// Results of LoadSkinFile.
constexpr int SKIN_LOADED = 0;
constexpr int SKIN_FILE_MISSING = 200;  // "the.xui" or "Resource.h" is not there
constexpr int SKIN_MALFORMED_XML = 201; // not well-formed; the log names line and column
constexpr int SKIN_VERSION_TOO_OLD = 203;
constexpr int SKIN_OLE_FAILED = 210; // kept for the callers' tables; never returned here

// Loads the layout at path (with "Resource.h" from the same folder) as the current skin. flags is accepted as
// the program passes it (1) and changes nothing. On any failure the skin loaded before stays current.
int LoadSkinFile(const wchar_t *path, int flags);
inline int LoadSkinFile(const CString &path, int flags) { return LoadSkinFile(path.GetString(), flags); }

// Pop-up menus drawn by the kit (CSkinMenu); true once a skin is loaded.
BOOL RegisterSkinMenuClass();

// Drops the current skin and every image loaded from it.
void ReleaseSkin();

// The folder of the current skin with a trailing '/'; empty while no skin is loaded.
CString GetSkinFolder();

// A bitmap from an image file (a full path, '/' or '\\' separated, found without regard to case); null when the
// file is not there or cannot be read. The bitmap is the caller's (DeleteObject).
HBITMAP LoadBitmapFile(const wchar_t *path);
inline HBITMAP LoadBitmapFile(const CString &path) { return LoadBitmapFile(path.GetString()); }

// The text of what the last LoadSkinFile skipped or could not find, one line each (empty when all was read).
CString GetLoadProblems();

} // namespace LibUIDK
