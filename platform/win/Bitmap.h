// CBitmap: a bitmap, from the program's resources or made to draw into through a memory device context.
#pragma once

#include "win/GdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
public:
	BOOL LoadBitmap(UINT id);
	BOOL LoadBitmap(const wchar_t *name);
	BOOL CreateCompatibleBitmap(CDC *dc, int width, int height);
	int GetBitmap(BITMAP *bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
	operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
	static CBitmap *FromHandle(HBITMAP bitmap);
};
