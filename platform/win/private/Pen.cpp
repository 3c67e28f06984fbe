/*
 * Wraps a pen handle in a temporary CPen made on demand.
 */
#include "win/Pen.h"

CPen *CPen::FromHandle(HPEN pen)
{
	return static_cast<CPen *>(TemporaryFor(pen, []() -> CGdiObject * { return new CPen; }));
}
