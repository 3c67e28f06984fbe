/*
 * Finds or makes the temporary CBrush wrapper for a brush handle.
 */
#include "win/Brush.h"

CBrush *CBrush::FromHandle(HBRUSH brush)
{
	return static_cast<CBrush *>(TemporaryFor(brush, []() -> CGdiObject * { return new CBrush; }));
}
