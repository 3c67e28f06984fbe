// The values of a page's controls, reached by control id: check boxes and radio buttons, texts, lists. A control
// the page's layout lacks reads as unchecked, empty or unselected, and writing to it does nothing.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

class CWnd;
struct OptionsInfo;

namespace ControlValues {

bool IsChecked(const CWnd &page, UINT id);
void SetCheck(CWnd &page, UINT id, bool checked);
// Enables or disables (greys) a control.
void Enable(CWnd &page, UINT id, bool enabled);
CString TextOf(const CWnd &page, UINT id);
void SetText(CWnd &page, UINT id, const CString &text);
// The number in decimal, as an edit shows it.
CString Decimal(int value);
// The leading decimal number of the control's text in ANSI (blanks, an optional sign, digits); 0 for an empty
// text or one that does not start with a number.
std::int32_t LeadingNumber(const CWnd &page, UINT id);
// The numbers a number edit takes: lowest to highest, and 0 besides where 0 means none.
struct NumberRange {
	int lowest;
	int highest;
	bool noneAllowed = false;
};
// The leading number of an edit (after blanks and a sign; an empty edit is 0) when it lies in range; nullopt
// for one out of range and for a text that holds no number.
std::optional<std::int32_t> NumberInRange(const CWnd &page, UINT id, const NumberRange &range);
// The line that tells the user a value of field was not taken: its range and the value kept.
CString RefusedNumberLine(const CString &field, const NumberRange &range, int kept);
// The label's text without its closing colon, to name a field by.
CString FieldName(const CString &label);
// Makes the edits take digits only.
void TakeDigitsOnly(CWnd &page, std::initializer_list<UINT> edits);

// Replaces the list's items with names, in order, and selects the first.
void FillList(CWnd &page, UINT id, std::initializer_list<const wchar_t *> names);
// Selects the item at index; an index outside the list leaves it without selection.
void Select(CWnd &page, UINT id, int index);
// The index of the selected item; -1 when none is.
int SelectedIndex(const CWnd &page, UINT id);

// A check box that mirrors one flag of the options.
struct FlagBox {
	UINT control;
	bool OptionsInfo::*flag;
};
// Checks each box as its flag stands.
void ShowFlags(CWnd &page, std::span<const FlagBox> boxes, const OptionsInfo &options);
// Sets each flag as its box stands.
void ReadFlags(const CWnd &page, std::span<const FlagBox> boxes, OptionsInfo &options);

} // namespace ControlValues
