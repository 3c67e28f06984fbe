/*
 * Every settings page shares this base. At creation it sets each caption from the language
 * strings, then calls the page's LoadValues, and only after that marks the page created, so a
 * subclass's SaveOptions can tell a loaded page from one never shown. The saving helpers run one
 * UPDATE through the program's database. They also queue a refused-number line for each edit whose
 * value was not taken, which the settings window collects.
 */
#include "settings/SettingPage.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "localisation/LanguageStrings.h"
#include "settings/ControlValues.h"
#include "win/MessageMap.h"

BEGIN_MESSAGE_MAP(CSettingPage, CUIWnd)
	ON_WM_CREATE()
END_MESSAGE_MAP()

CSettingPage::CSettingPage(std::span<const PageCaption> captions) : m_captions(captions) {}
CSettingPage::~CSettingPage() = default;

int CSettingPage::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	for (const PageCaption &caption : m_captions)
		ControlValues::SetText(*this, caption.control, theStrings().Get(caption.section, caption.key));
	LoadValues();
	m_created = true;
	return 0;
}

bool CSettingPage::UpdateOptionsRow(const std::string &statement)
{
	TavSQL &database = theDatabase();
	// A missing row changes nothing without an error, and still leaves the stored options behind.
	return database.Exec(statement) && database.Changes() > 0;
}

std::int32_t CSettingPage::RangedNumber(UINT edit, const ControlValues::NumberRange &range, const CString &field,
                                        std::int32_t kept)
{
	if (const std::optional<std::int32_t> number = ControlValues::NumberInRange(*this, edit, range))
		return *number;
	// Each out-of-range or non-numeric edit adds one line per save, and the caller stores kept in
	// its place.
	RefuseNumber(field, range, kept);
	return kept;
}

void CSettingPage::RefuseNumber(const CString &field, const ControlValues::NumberRange &range, std::int32_t kept)
{
	m_refused.push_back(ControlValues::RefusedNumberLine(field, range, kept));
}
