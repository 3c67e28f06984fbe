/*
 * Wraps bitmap handles in CBitmap objects: loading one from the resource module, making a
 * compatible one, or finding a temporary wrapper for a handle.
 */
#include "win/Bitmap.h"
#include "win/DC.h"
#include "win/Resources.h"

CBitmap *CBitmap::FromHandle(HBITMAP bitmap)
{
	return static_cast<CBitmap *>(TemporaryFor(bitmap, []() -> CGdiObject * { return new CBitmap; }));
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }
BOOL CBitmap::LoadBitmap(const wchar_t *name) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), name)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC *dc, int width, int height)
{
	// A null device context is passed on as a null HDC.
	return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}
