/*
 * Lookups over the loaded skin model, and the mapping between control types and their layout
 * element names. The window and control finders scan linearly and return the first match or null.
 * Fonts, colours, menu styles and resource ids are found in their maps and give null or nullopt on
 * a miss. ParseColorValue reads a '#' followed by hex digits into a COLORREF.
 */
#include "uikit/private/SkinModel.h"

namespace uikit {

namespace {

struct TypeName {
	ControlType type;
	const char *name;
};

// Both ControlTypeName and ControlTypeFromName search this table, so a type without a row maps to
// "" and its element name is not recognised.
constexpr TypeName typeNames[] = {
    {ControlType::Static, "STATIC"},     {ControlType::PushButton, "PUSHBUTTON"}, {ControlType::Check, "CHECK"},
    {ControlType::Edit, "EDIT"},         {ControlType::ComboBox, "COMBOBOX"},     {ControlType::Radio, "RADIO"},
    {ControlType::TreeCtrl, "TREECTRL"}, {ControlType::SliderEx, "SLIDEREX"},     {ControlType::Progress, "PROGRESS"},
    {ControlType::Rect, "RECT"},
};

} // namespace

const char *ControlTypeName(ControlType type)
{
	for (const TypeName &entry : typeNames)
		if (entry.type == type)
			return entry.name;
	// An unlisted type yields an empty string, never null.
	return "";
}

std::optional<ControlType> ControlTypeFromName(const QString &name)
{
	for (const TypeName &entry : typeNames)
		if (name == QLatin1String(entry.name))
			return entry.type;
	return std::nullopt;
}

const SkinControl *SkinWindow::findControl(int controlId) const
{
	for (const SkinControl &control : controls)
		if (control.id == controlId)
			return &control;
	return nullptr;
}

const SkinWindow *Skin::findWindow(int windowId) const
{
	for (const SkinWindow &window : windows)
		if (window.id == windowId)
			return &window;
	return nullptr;
}

const SkinFont *Skin::findFont(const QString &id) const
{
	const auto found = fonts.find(id);
	return found == fonts.end() ? nullptr : &found->second;
}

std::optional<COLORREF> Skin::findColor(const QString &id) const
{
	const auto found = colors.find(id);
	if (found == colors.end())
		return std::nullopt;
	return found->second;
}

const MenuStyle *Skin::findMenuStyle(const QString &id) const
{
	const auto found = menuStyles.find(id);
	return found == menuStyles.end() ? nullptr : &found->second;
}

std::optional<int> Skin::idOf(const QString &name) const
{
	const auto found = ids.find(name);
	if (found == ids.end())
		return std::nullopt;
	return found->second;
}

int Skin::countControls(ControlType type) const
{
	int count = 0;
	for (const SkinWindow &window : windows)
		for (const SkinControl &control : window.controls)
			if (control.type == type)
				++count;
	return count;
}

std::optional<COLORREF> ParseColorValue(const QString &text)
{
	const QString trimmed = text.trimmed();
	// A length of 2 to 9 allows 1 to 8 hex digits after '#', so the value always fits in a uint;
	// "#123" gives 0x123.
	if (trimmed.size() < 2 || trimmed.size() > 9 || trimmed[0] != QLatin1Char('#'))
		return std::nullopt;
	bool ok = false;
	const uint value = trimmed.mid(1).toUInt(&ok, 16);
	if (!ok)
		return std::nullopt;
	// The top byte is masked off, so "#FF123456" gives 0x00123456.
	return COLORREF(value & 0x00FFFFFF);
}

} // namespace uikit
