/*
 * Maps a region handle to a CRgn through TemporaryFor, constructing one when needed.
 */
#include "win/Rgn.h"

CRgn *CRgn::FromHandle(HRGN region)
{
	return static_cast<CRgn *>(TemporaryFor(region, []() -> CGdiObject * { return new CRgn; }));
}
