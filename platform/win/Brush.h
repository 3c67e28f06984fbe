// CBrush: a solid brush for fills.
#pragma once

#include "win/GdiObject.h"

class CBrush : public CGdiObject {
public:
	CBrush() = default;
	// The constructor drops CreateSolidBrush's result, so a caller can learn of a failure only
	// from the handle.
	explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
	BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
	// Attaches the system brush for the colour index through the same Attach path as a created
	// brush.
	BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
	operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
	static CBrush *FromHandle(HBRUSH brush);
};
