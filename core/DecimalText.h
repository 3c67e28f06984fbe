// The decimal value of a database text as the C library's atoi reads it: leading white space and a sign,
// then digits up to the first other character; no digits give 0. Out-of-range values saturate instead of
// being undefined.
#pragma once

#include <cstdint>

std::int32_t DecimalValue(const char *text);
