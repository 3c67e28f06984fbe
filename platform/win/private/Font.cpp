/*
 * Wraps font handles: FromHandle reuses the shared wrapper for a handle, and the point-size
 * creators turn tenths of a point into a negative pixel height using the vertical DPI.
 */
#include "win/Font.h"
#include "win/DC.h"

#include <cstdlib>

CFont *CFont::FromHandle(HFONT font)
{
	return static_cast<CFont *>(TemporaryFor(font, []() -> CGdiObject * { return new CFont; }));
}

BOOL CFont::CreatePointFont(int pointSize, const wchar_t *face, CDC *dc)
{
	LOGFONTW logFont;
	logFont.lfCharSet = DEFAULT_CHARSET;
	logFont.lfHeight = pointSize;
	for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
		logFont.lfFaceName[i] = face[i];
	return CreatePointFontIndirect(&logFont, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW *logFont, CDC *dc)
{
	if (!logFont)
		return FALSE;
	LOGFONTW scaled = *logFont;
	const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : ::GetDeviceCaps(nullptr, LOGPIXELSY);
	// lfHeight is read as tenths of a point. Example: 120 at 96 DPI gives 120 * 96 / 720 = 16,
	// stored as -16, which is a character height in pixels.
	scaled.lfHeight = -std::abs(int(logFont->lfHeight) * dpi / 720);
	return CreateFontIndirect(&scaled);
}
