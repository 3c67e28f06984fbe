// The keyboard state the program asks for (Shift, Control, Alt and the mouse buttons).
#pragma once

#include "win/WinTypes.h"

#include <functional>

// Negative (high bit set) while the key is down. GetAsyncKeyState asks the system now; GetKeyState gives the
// state as of the input event being handled. Keys other than Shift, Control, Alt (and their left and right
// forms) and the three mouse buttons read as up.
short GetAsyncKeyState(int virtualKey);
short GetKeyState(int virtualKey);

// Tests decide which keys are down; an empty function restores the real state.
void SetKeyStateForTesting(std::function<bool(int virtualKey)> isDown);
