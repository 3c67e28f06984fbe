/*
 * Answers key-state queries from Qt's modifiers and mouse buttons, or from a test hook when one is
 * set. A key that is down gives 0x8000 and any other gives 0. GetAsyncKeyState asks Qt to query
 * the modifiers now, while GetKeyState uses the modifiers Qt last recorded.
 */
#include "win/Keyboard.h"

#include <QGuiApplication>

#include <mutex>

namespace {

std::mutex &stateMutex()
{
	static std::mutex lock;
	return lock;
}

std::function<bool(int)> &testState()
{
	static std::function<bool(int)> state;
	return state;
}

// Generic, left and right codes of Shift, Control and Alt map to one Qt modifier each, so the two
// sides are not told apart; unlisted codes are never down.
bool isDown(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
	switch (key) {
	case 0x10:
	case 0xA0:
	case 0xA1:
		return modifiers & Qt::ShiftModifier; // VK_SHIFT, VK_LSHIFT, VK_RSHIFT
	case 0x11:
	case 0xA2:
	case 0xA3:
		return modifiers & Qt::ControlModifier; // VK_CONTROL, left, right
	case 0x12:
	case 0xA4:
	case 0xA5:
		return modifiers & Qt::AltModifier; // VK_MENU, left, right
	case 0x01:
		return buttons & Qt::LeftButton;
	case 0x02:
		return buttons & Qt::RightButton;
	case 0x04:
		return buttons & Qt::MiddleButton;
	default:
		return false;
	}
}

short state(int key, bool now)
{
	{
		std::lock_guard lock(stateMutex());
		if (testState())
			return testState()(key) ? short(0x8000) : 0;
	}
	// Without a QGuiApplication every key reads as up.
	if (!qGuiApp)
		return 0;
	const Qt::KeyboardModifiers modifiers =
	    now ? QGuiApplication::queryKeyboardModifiers() : QGuiApplication::keyboardModifiers();
	return isDown(key, modifiers, QGuiApplication::mouseButtons()) ? short(0x8000) : 0;
}

} // namespace

short GetAsyncKeyState(int virtualKey) { return state(virtualKey, true); }
short GetKeyState(int virtualKey) { return state(virtualKey, false); }

void SetKeyStateForTesting(std::function<bool(int)> isDown)
{
	std::lock_guard lock(stateMutex());
	testState() = std::move(isDown);
}
