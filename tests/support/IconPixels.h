// What an icon handle draws: the colour at the centre of a white square canvas the icon is drawn on (0xRRGGBB),
// or white when it draws nothing (a handle that names no icon any more).
#pragma once

#include "win/WinTypes.h"

unsigned DrawnIconCentre(HICON icon, int size = 32);
