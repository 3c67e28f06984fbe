/*
 * Reads an atoi-style decimal from white space, an optional sign and digits, saturating
 * out-of-range values at the int32 limits.
 */
#include "core/DecimalText.h"

#include <limits>

std::int32_t DecimalValue(const char *text)
{
	if (!text)
		return 0;
	const char *p = text;
	while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
		++p;
	bool negative = false;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	// One past the maximum, so "-2147483648" negates to the exact minimum; a positive value at the
	// cap is cut back to the maximum below.
	constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
	std::int64_t value = 0;
	for (; *p >= '0' && *p <= '9'; ++p) {
		value = value * 10 + (*p - '0');
		if (value > limit)
			value = limit;
	}
	if (negative)
		value = -value;
	if (value > std::numeric_limits<std::int32_t>::max())
		value = std::numeric_limits<std::int32_t>::max();
	return std::int32_t(value);
}
