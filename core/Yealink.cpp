/*
 * Reports no handset and ignores dial text, so no device is touched.
 */
#include "core/Yealink.h"

bool Yealink::IsPresent() const { return false; }

void Yealink::SetDialText(const CString &) {}
