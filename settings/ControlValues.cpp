#include "settings/ControlValues.h"

#include "core/DecimalText.h"
#include "core/OptionsInfo.h"
#include "core/TextConversions.h"
#include "win/Button.h"
#include "win/ComboBox.h"

namespace ControlValues {

namespace {

CButton *ButtonOf(const CWnd &page, UINT id) { return dynamic_cast<CButton *>(page.GetDlgItem(int(id))); }

CComboBox *ListOf(const CWnd &page, UINT id) { return dynamic_cast<CComboBox *>(page.GetDlgItem(int(id))); }

} // namespace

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
