/*
 * Runs the codec settings page that is shared by the audio and video pages, with every difference
 * taken from the Layout. LoadValues finds the two tree controls and fills each one from the
 * OptionsInfo slots that the layout names through member pointers. It then refills an empty list
 * with default names and updates the description line. The ">>" and "<<" handlers move the
 * selected name between the lists, checking slot capacity and SDK availability first. SaveOptions
 * turns both lists into one UPDATE statement and copies the same texts back into theOptions().
 * Either list pointer may be null when its control is missing, and each method checks for that.
 */
#include "settings/CodecPage.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "orvane/SkinIds.h"
#include "settings/ControlValues.h"
#include "settings/SdkInstance.h"
#include "uikit/SkinProgressCtrl.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/MessageMap.h"

#include <cstdint>

namespace {

using enum SkinIds::Id;

// PAGE_WND texts of the description line.
constexpr int kUnavailableKey = 40055;
constexpr int kNoneAvailableKey = 40056;

// Codec names are told apart without regard to case, as the SDK's numbers are looked up.
bool SameName(const CString &a, const CString &b) { return a.CompareNoCase(b) == 0; }

// A null item, such as one from a failed InsertItem, leaves the current selection as it is.
void SelectNew(CSkinTreeCtrl *list, HTREEITEM item)
{
	if (item)
		list->SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(reinterpret_cast<std::uintptr_t>(item)));
}

// Gives the root-level texts in list order; a null list gives an empty vector, through
// CodecListItems.
std::vector<CString> NamesOf(const CSkinTreeCtrl *list)
{
	std::vector<CString> names;
	for (HTREEITEM item : CodecListItems(list))
		names.push_back(list->GetItemText(item));
	return names;
}

} // namespace

// Only the root level is walked, from the root item along its next siblings, because every insert
// here goes under TVI_ROOT.
std::vector<HTREEITEM> CodecListItems(const CSkinTreeCtrl *list)
{
	std::vector<HTREEITEM> items;
	if (list)
		for (HTREEITEM item = list->GetRootItem(); item; item = list->GetNextSiblingItem(item))
			items.push_back(item);
	return items;
}

BEGIN_MESSAGE_MAP(CCodecPage, CSettingPage)
	ON_BN_CLICKED(IDC_BTN_RIGHT, OnEnableCodec)
	ON_BN_CLICKED(IDC_BTN_LEFT, OnDisableCodec)
END_MESSAGE_MAP()

CCodecPage::CCodecPage(const Layout &layout) : CSettingPage(layout.captions), m_layout(layout) {}
CCodecPage::~CCodecPage() = default;

// FindLists must come first, since every later step reads the list pointers. The enabled list
// loads before the disabled one, so a name stored in both sets of slots ends up only in the
// enabled list. FillEmptyList runs last, so its emptiness test sees both finished lists.
void CCodecPage::LoadValues()
{
	FindLists();
	LoadList(m_pEnabled, m_layout.enabledSlots);
	LoadList(m_pDisabled, m_layout.disabledSlots);
	FillEmptyList();
	// Selecting while loading showed the last names' information; the page opens with none.
	ClearCodecInfo();
	ShowWhetherAnyEnabledIsAvailable();
}

// The name is converted to ANSI and looked up by the layout's codecNumber, and a negative number
// counts as unavailable. Otherwise the SDK is asked with 1 for video or 0 for audio, and only a
// result of exactly 1 counts as available.
bool CCodecPage::IsAvailable(const CString &name) const
{
	TAVREL_HANDLE sdk = CurrentSdkHandle();
	if (!sdk)
		return true;
	const int number = m_layout.codecNumber(WideToAnsi(name));
	return number >= 0 && Tavrel_isCodecAvailable(sdk, m_layout.video ? 1 : 0, number) == 1;
}

void CCodecPage::ShowUnavailable(const CString &name)
{
	ControlValues::SetText(*this, IDC_STA_LINE5, name + L": " + theStrings().Get(L"PAGE_WND", kUnavailableKey));
}

// Stops at the first available enabled name and leaves the line unchanged. An empty enabled list
// also gets the none-available text.
void CCodecPage::ShowWhetherAnyEnabledIsAvailable()
{
	for (const CString &name : EnabledNames())
		if (IsAvailable(name))
			return;
	ControlValues::SetText(*this, IDC_STA_LINE5, theStrings().Get(L"PAGE_WND", kNoneAvailableKey));
}

void CCodecPage::FindLists()
{
	m_pEnabled = dynamic_cast<CSkinTreeCtrl *>(GetDlgItem(int(m_layout.enabledList)));
	m_pDisabled = dynamic_cast<CSkinTreeCtrl *>(GetDlgItem(int(m_layout.disabledList)));
}

// With EnabledWhenEmpty, the enabled list is filled whenever it has no items, whatever the
// disabled list holds. With DisabledWhenBothEmpty, the disabled list is filled only when the
// enabled list is empty too.
void CCodecPage::FillEmptyList()
{
	const bool intoEnabled = m_layout.refill == Refill::EnabledWhenEmpty;
	CSkinTreeCtrl *into = intoEnabled ? m_pEnabled : m_pDisabled;
	const CSkinTreeCtrl *other = intoEnabled ? m_pDisabled : m_pEnabled;
	if (!into || into->GetRootItem() || (!intoEnabled && other && other->GetRootItem()))
		return;
	for (const wchar_t *name : m_layout.refillNames)
		MoveInDefault(into, name);
}

// Each slot is read through its member pointer, in span order, and appended at the end, so list
// order follows slot order.
void CCodecPage::LoadList(CSkinTreeCtrl *list, CodecSlots fields)
{
	if (!list)
		return;
	const OptionsInfo &options = theOptions();
	for (std::string OptionsInfo::*slot : fields) {
		const CString name = AnsiToWide(options.*slot);
		// An empty slot leaves no gap; a name stored twice (in either list) is listed once.
		if (name.IsEmpty() || IsListed(name))
			continue;
		SelectNew(list, list->InsertItem(name, TVI_ROOT, TVI_LAST));
	}
}

// Checks both lists and ignores case, so "AAC" stored after "aac" is skipped whichever list holds
// the first one.
bool CCodecPage::IsListed(const CString &name) const
{
	for (const CSkinTreeCtrl *list : {m_pEnabled, m_pDisabled})
		for (const CString &listed : NamesOf(list))
			if (SameName(listed, name))
				return true;
	return false;
}

void CCodecPage::MoveInDefault(CSkinTreeCtrl *into, const CString &name)
{
	if (!into)
		return;
	// When the other list is null, CodecListItems gives no items and nothing is removed.
	CSkinTreeCtrl *other = into == m_pEnabled ? m_pDisabled : m_pEnabled;
	for (HTREEITEM item : CodecListItems(other))
		if (SameName(other->GetItemText(item), name))
			other->DeleteItem(item);
	SelectNew(into, into->InsertItem(name, TVI_ROOT, TVI_LAST));
}

void CCodecPage::OnSelChangedEnabled(NMHDR *pNMHDR, LRESULT *pResult) { OnSelChanged(pNMHDR, pResult, m_pEnabled); }

void CCodecPage::OnSelChangedDisabled(NMHDR *pNMHDR, LRESULT *pResult) { OnSelChanged(pNMHDR, pResult, m_pDisabled); }

// The result is set before the null checks, so a cleared selection (itemNew.hItem null) still
// answers 0. The unavailable notice is written after ShowCodecInfo, so it takes the description
// line.
void CCodecPage::OnSelChanged(NMHDR *pNMHDR, LRESULT *pResult, CSkinTreeCtrl *list)
{
	*pResult = 0;
	const auto *change = reinterpret_cast<const NMTREEVIEWW *>(pNMHDR);
	if (!list || !change->itemNew.hItem)
		return;
	const CString name = list->GetItemText(change->itemNew.hItem);
	ShowCodecInfo(name);
	if (!IsAvailable(name))
		ShowUnavailable(name);
}

void CCodecPage::OnEnableCodec() { Move(m_pDisabled, m_pEnabled, m_layout.enabledSlots.size()); }

void CCodecPage::OnDisableCodec() { Move(m_pEnabled, m_pDisabled, m_layout.disabledSlots.size()); }

// Capacity is checked against the target's slots: with 3 enabled slots and 3 enabled items, ">>"
// does nothing. Only a move into the enabled list is checked for availability. The moved item is
// appended but not selected.
void CCodecPage::Move(CSkinTreeCtrl *from, CSkinTreeCtrl *to, size_t toSlots)
{
	if (!from || !to)
		return;
	const HTREEITEM selected = from->GetSelectedItem();
	const CString name = selected ? from->GetItemText(selected) : CString();
	// A name past the last slot would be stored in neither list.
	if (name.IsEmpty() || CodecListItems(to).size() >= toSlots)
		return;
	if (to == m_pEnabled && !IsAvailable(name)) {
		ShowUnavailable(name);
		return;
	}
	from->DeleteItem(selected);
	to->InsertItem(name, TVI_ROOT, TVI_LAST);
	ShowWhetherAnyEnabledIsAvailable();
}

std::vector<CString> CCodecPage::EnabledNames() const { return NamesOf(m_pEnabled); }

std::vector<CString> CCodecPage::DisabledNames() const { return NamesOf(m_pDisabled); }

// Always returns slotCount texts. With 4 slots and items "a" and "b" the result is
// {"a","b","",""}, and items past the last slot are dropped.
std::vector<std::string> CCodecPage::SlotTexts(const CSkinTreeCtrl *list, size_t slotCount) const
{
	std::vector<std::string> texts(slotCount);
	const std::vector<HTREEITEM> items = CodecListItems(list);
	for (size_t k = 0; k < slotCount && k < items.size(); ++k)
		texts[k] = WideToAnsi(list->GetItemText(items[k]));
	return texts;
}

// A page that was never created reports success and writes nothing.
bool CCodecPage::SaveOptions()
{
	if (!IsCreated())
		return true;
	const std::vector<std::string> enabled = SlotTexts(m_pEnabled, m_layout.enabledSlots.size());
	const std::vector<std::string> disabled = SlotTexts(m_pDisabled, m_layout.disabledSlots.size());
	std::string statement = "UPDATE Options SET ";
	const auto assign = [&](const char *column, const std::vector<std::string> &texts) {
		for (size_t k = 0; k < texts.size(); ++k) {
			// The first assignment follows "SET ", whose last character is a space, so no comma
			// goes before it. Each later one gets ", ", for example "EnableAudioCodec1=...,
			// EnableAudioCodec2=...".
			if (statement.back() != ' ')
				statement += ", ";
			statement += SqlFormat("%s%d=%Q", column, int(k + 1), texts[k].c_str());
		}
	};
	assign(m_layout.enabledColumn, enabled);
	assign(m_layout.disabledColumn, disabled);
	const bool saved = UpdateOptionsRow(statement);
	OptionsInfo &options = theOptions();
	for (size_t k = 0; k < enabled.size(); ++k)
		options.*m_layout.enabledSlots[k] = enabled[k];
	for (size_t k = 0; k < disabled.size(); ++k)
		options.*m_layout.disabledSlots[k] = disabled[k];
	return saved;
}

// The range is reset to 0..InfoBarMax on each call. A missing control, or one that is not a
// progress bar, is ignored.
void CCodecPage::SetBar(UINT id, int position)
{
	if (auto *bar = dynamic_cast<CSkinProgressCtrl *>(GetDlgItem(int(id)))) {
		bar->SetRange(0, int(InfoBarMax));
		bar->SetPos(position);
	}
}
