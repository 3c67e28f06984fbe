// Qt key codes to Win32 virtual-key codes, for a US keyboard layout: the shifted symbols of the top row and of
// the punctuation keys give the key they are typed with, as Windows reports them.
#include "win/private/WindowAccess.h"

namespace orvane::win {

namespace {

// A Qt key code and the virtual-key code it maps to.
struct KeyPair {
	int qt;
	int vk;
};

// The table is scanned in order and the first match wins. Several Qt keys share a code (Key_Plus
// and Key_Equal both give VK_OEM_PLUS), so the mapping cannot be reversed.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_RMENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    // Shifted top-row digits.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    // Punctuation, plain and shifted.
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Keys of the numeric pad (Qt marks them with the keypad modifier).
int KeypadKey(int key)
{
	// Keypad digits are offsets from VK_NUMPAD0: Key_7 gives VK_NUMPAD0 + 7.
	if (key >= Qt::Key_0 && key <= Qt::Key_9)
		return VK_NUMPAD0 + (key - Qt::Key_0);
	switch (key) {
	case Qt::Key_Asterisk:
		return VK_MULTIPLY;
	case Qt::Key_Plus:
		return VK_ADD;
	case Qt::Key_Minus:
		return VK_SUBTRACT;
	case Qt::Key_Period:
	// Both period and comma give the keypad decimal key.
	case Qt::Key_Comma:
		return VK_DECIMAL;
	case Qt::Key_Slash:
		return VK_DIVIDE;
	case Qt::Key_Enter:
		return VK_RETURN;
	default:
		// A 0 result lets the caller fall back to the general mapping.
		return 0;
	}
}

} // namespace

int VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers)
{
	// The keypad is checked first so that its digits and operators do not become top-row or
	// punctuation codes. A keypad key without a code of its own falls through to the rest.
	if (modifiers & Qt::KeypadModifier) {
		if (int vk = KeypadKey(key))
			return vk;
	}
	// The virtual-key codes of digits and letters are their uppercase ASCII characters: Key_C
	// gives 'C'.
	if (key >= Qt::Key_0 && key <= Qt::Key_9)
		return '0' + (key - Qt::Key_0);
	if (key >= Qt::Key_A && key <= Qt::Key_Z)
		return 'A' + (key - Qt::Key_A);
	// Function keys are consecutive: Key_F5 gives VK_F1 + 4.
	if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
		return VK_F1 + (key - Qt::Key_F1);
	for (const KeyPair &pair : kNamedKeys) {
		if (pair.qt == key)
			return pair.vk;
	}
	// An unmapped key gives 0.
	return 0;
}

// These are the keys Windows marks as extended in a key message's lParam: the navigation cluster,
// keypad divide, Num Lock, right Alt and right Ctrl.
bool IsExtendedKey(int vk)
{
	switch (vk) {
	case VK_PRIOR:
	case VK_NEXT:
	case VK_END:
	case VK_HOME:
	case VK_LEFT:
	case VK_UP:
	case VK_RIGHT:
	case VK_DOWN:
	case VK_INSERT:
	case VK_DELETE:
	case VK_DIVIDE:
	case VK_NUMLOCK:
	case VK_RMENU:
	case VK_RCONTROL:
		return true;
	default:
		return false;
	}
}

} // namespace orvane::win
