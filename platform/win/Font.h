// CFont: a font described by a LOGFONT.
#pragma once

#include "win/GdiObject.h"

class CDC;

class CFont : public CGdiObject {
public:
	BOOL CreateFontIndirect(const LOGFONTW *logFont) { return Attach(::CreateFontIndirectW(logFont)); }
	BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
	                BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
	                BYTE pitchAndFamily, const wchar_t *face)
	{
		return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
		                            charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
	}
	// A font of pointSize tenths of a point at the device's (or the screen's) 96 pixels per inch; the LOGFONT
	// keeps the size as a character height in pixels (negative).
	BOOL CreatePointFont(int pointSize, const wchar_t *face, CDC *dc = nullptr);
	BOOL CreatePointFontIndirect(const LOGFONTW *logFont, CDC *dc = nullptr);
	int GetLogFont(LOGFONTW *logFont) const { return GetObject(sizeof(LOGFONTW), logFont); }
	operator HFONT() const { return static_cast<HFONT>(m_hObject); }
	static CFont *FromHandle(HFONT font);
};
