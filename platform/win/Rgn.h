// CRgn: a region (win/Region.h) as an MFC object.
#pragma once

#include "win/GdiObject.h"

// Wraps a region handle (HRGN) from win/Region.h; each Create call hands the new handle to Attach.
class CRgn : public CGdiObject {
public:
	BOOL CreateRectRgn(int left, int top, int right, int bottom)
	{
		return Attach(::CreateRectRgn(left, top, right, bottom));
	}
	BOOL CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
	int CombineRgn(const CRgn *source1, const CRgn *source2, int mode)
	{
		// The object's own region is the destination, so it must be created first. A null source
		// pointer becomes a null region handle.
		return ::CombineRgn(*this, source1 ? HRGN(*source1) : nullptr, source2 ? HRGN(*source2) : nullptr, mode);
	}
	// RGN_COPY reads only the first source, so passing a null second source is enough to copy
	// source into this region.
	int CopyRgn(const CRgn *source) { return CombineRgn(source, nullptr, RGN_COPY); }
	BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
	BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
	int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(*this, rect); }
	// Lets a CRgn be passed wherever an HRGN is taken, which is how the members above pass their
	// own region to the free functions.
	operator HRGN() const { return static_cast<HRGN>(m_hObject); }
	static CRgn *FromHandle(HRGN region);
};
