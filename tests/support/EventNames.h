// SDK event types by name in test messages: a failed check on an event type reads TAVREL_INVITE_TRYING, not 4.
// Compare as TavrelEventType(event->GetType()) so both sides print by name.
#pragma once

#include "tavrel/Tavrel.h"

#include <ostream>

inline void PrintTo(TavrelEventType type, std::ostream *out)
{
	if (const char *name = TavrelEventName(type))
		*out << name;
	else
		*out << "event type " << int(type);
}
