/*
 * Reads and writes dialog controls by id for the settings pages. Each helper finds the child with
 * GetDlgItem, and the typed ones also need the dynamic_cast to succeed. When no control of that
 * type is found, a setter does nothing and a reader gives false, empty text or -1. Number parsing,
 * the refusal text and field labels are built here. FlagBox tables tie checkbox ids to bool
 * members of OptionsInfo, so ShowFlags and ReadFlags move whole groups of flags in opposite
 * directions.
 */
#include "settings/ControlValues.h"

#include "core/DecimalText.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "win/Button.h"
#include "win/ComboBox.h"
#include "win/Edit.h"

namespace ControlValues {

namespace {

CButton *ButtonOf(const CWnd &page, UINT id) { return dynamic_cast<CButton *>(page.GetDlgItem(int(id))); }

CComboBox *ListOf(const CWnd &page, UINT id) { return dynamic_cast<CComboBox *>(page.GetDlgItem(int(id))); }

} // namespace

// Only BST_CHECKED counts, so an indeterminate box reads as unchecked.
bool IsChecked(const CWnd &page, UINT id)
{
	const CButton *box = ButtonOf(page, id);
	return box && box->GetCheck() == BST_CHECKED;
}

void SetCheck(CWnd &page, UINT id, bool checked)
{
	if (CButton *box = ButtonOf(page, id))
		box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

void Enable(CWnd &page, UINT id, bool enabled)
{
	if (CWnd *control = page.GetDlgItem(int(id)))
		control->EnableWindow(enabled);
}

CString TextOf(const CWnd &page, UINT id)
{
	const CWnd *control = page.GetDlgItem(int(id));
	return control ? control->GetWindowTextString() : CString();
}

void SetText(CWnd &page, UINT id, const CString &text)
{
	if (CWnd *control = page.GetDlgItem(int(id)))
		control->SetWindowText(text);
}

CString Decimal(int value)
{
	CString text;
	text.Format(L"%d", value);
	return text;
}

std::int32_t LeadingNumber(const CWnd &page, UINT id) { return DecimalValue(WideToAnsi(TextOf(page, id)).c_str()); }

// " +42x" gives 42, and "abc" or a lone "-" is refused. An empty text reads as 0 and then faces
// the range test.
std::optional<std::int32_t> NumberInRange(const CWnd &page, UINT id, const NumberRange &range)
{
	// Read as every number edit is (the leading number after blanks and a sign), but a text with no number in
	// it is no 0: it is refused like a number out of range.
	const CString text = TextOf(page, id);
	int at = 0;
	while (at < text.GetLength() && (text[at] == L' ' || text[at] == L'\t'))
		++at;
	const bool negative = at < text.GetLength() && text[at] == L'-';
	if (at < text.GetLength() && (text[at] == L'-' || text[at] == L'+'))
		++at;
	long long value = 0;
	int digits = 0;
	// At most 12 digits are read, so the value fits in long long. For example, "1234567890123"
	// reads as 123456789012, and the digit past the twelfth is ignored.
	for (; at < text.GetLength() && text[at] >= L'0' && text[at] <= L'9' && digits < 12; ++at, ++digits)
		value = value * 10 + (text[at] - L'0');
	if (digits == 0 && !text.IsEmpty())
		return std::nullopt;
	if (negative)
		value = -value;
	// Zero with noneAllowed passes even outside the range: with 10..100 and noneAllowed, "0" gives
	// 0.
	if ((value == 0 && range.noneAllowed) || (value >= range.lowest && value <= range.highest))
		return std::int32_t(value);
	return std::nullopt;
}

// The language text receives the field name, lowest, highest and kept value, in that order.
CString RefusedNumberLine(const CString &field, const NumberRange &range, int kept)
{
	constexpr int kRefusedKey = 40057; // PAGE_WND
	CString line;
	line.Format(theStrings().Get(L"PAGE_WND", kRefusedKey), field.GetString(), range.lowest, range.highest, kept);
	return line;
}

// Strips any trailing run of spaces, ASCII colons and full-width colons, so "Port :" becomes
// "Port".
CString FieldName(const CString &label)
{
	CString name = label;
	name.TrimRight(L" :\uff1a"); // the full-width colon of the Chinese texts too
	return name;
}

void TakeDigitsOnly(CWnd &page, std::initializer_list<UINT> edits)
{
	for (UINT id : edits)
		if (auto *edit = dynamic_cast<CEdit *>(page.GetDlgItem(int(id))))
			edit->SetDigitsOnly();
}

// Replaces every entry and selects the first; called with no names, the list is left empty.
void FillList(CWnd &page, UINT id, std::initializer_list<const wchar_t *> names)
{
	CComboBox *list = ListOf(page, id);
	if (!list)
		return;
	list->ResetContent();
	for (const wchar_t *name : names)
		list->AddString(name);
	list->SetCurSel(0);
}

void Select(CWnd &page, UINT id, int index)
{
	if (CComboBox *list = ListOf(page, id))
		list->SetCurSel(index);
}

int SelectedIndex(const CWnd &page, UINT id)
{
	const CComboBox *list = ListOf(page, id);
	return list ? list->GetCurSel() : -1;
}

void ShowFlags(CWnd &page, std::span<const FlagBox> boxes, const OptionsInfo &options)
{
	for (const FlagBox &box : boxes)
		SetCheck(page, box.control, options.*box.flag);
}

void ReadFlags(const CWnd &page, std::span<const FlagBox> boxes, OptionsInfo &options)
{
	for (const FlagBox &box : boxes)
		options.*box.flag = IsChecked(page, box.control);
}

} // namespace ControlValues
