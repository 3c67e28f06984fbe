// Global memory blocks (HGLOBAL), the currency of the clipboard and of drag-and-drop data.
//
// A handle names a block until GlobalFree; a freed or unknown handle is refused (null, 0 or FALSE) rather than
// touched. Blocks do not move, so a movable block's lock gives the same address each time; the lock count is
// kept for GlobalUnlock's answer.
#pragma once

#include "win/WinTypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A new block of bytes (zero-filled with GMEM_ZEROINIT); null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's first byte, and one more lock on it; null for an unknown or freed handle.
LPVOID GlobalLock(HGLOBAL block);
// One lock less: TRUE while locks remain, FALSE when none is left (GetLastError() then ERROR_SUCCESS) or the
// handle is unknown (ERROR_INVALID_HANDLE) or was not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL block);
// Releases the block: null on success, the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes; 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL block);

constexpr DWORD ERROR_NOT_LOCKED = 158;

// The same calls for a block held as a plain HANDLE (as clipboard and drag-and-drop code often keeps it).
inline LPVOID GlobalLock(HANDLE block) { return GlobalLock(static_cast<HGLOBAL>(block)); }
inline BOOL GlobalUnlock(HANDLE block) { return GlobalUnlock(static_cast<HGLOBAL>(block)); }
inline SIZE_T GlobalSize(HANDLE block) { return GlobalSize(static_cast<HGLOBAL>(block)); }
inline HANDLE GlobalFree(HANDLE block) { return GlobalFree(static_cast<HGLOBAL>(block)); }
