// CSettingPage: what every page of the settings window shares.
//
// The settings window creates a page the first time it is shown (its WM_CREATE runs then) and asks every page,
// shown or not, to save at OK. At creation a page shows its captions, loads its values and only then counts as
// created; SaveOptions of a page that never got that far has nothing to store.
#pragma once

#include "settings/ControlValues.h"
#include "uikit/UIWnd.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The caption of one control of a page: the language file's text of key in section.
struct PageCaption {
	UINT control;
	int key;
	const wchar_t *section = L"PAGE_WND";
};

class CSettingPage : public CUIWnd {
public:
	// The captions table stays the page's own: it must outlive the page.
	explicit CSettingPage(std::span<const PageCaption> captions);
	~CSettingPage() override;

	bool IsCreated() const { return m_created; }

	// Reads the page's controls into theOptions() and writes the page's columns of the Options row with one
	// statement. True at once for a page that was never created; false when the row did not take the values
	// (theOptions() keeps them all the same). Nothing is shown to the user either way.
	virtual bool SaveOptions() = 0;
	// The lines of the values the last SaveOptions did not take (a number out of its range), each naming the
	// field, its range and the value kept in its place; the settings window shows them after OK.
	std::vector<CString> TakeRefusedValues() { return std::exchange(m_refused, {}); }
	// The settings window is closing, whichever way it closes; a page stops what it runs live (the devices page's
	// loopback test). Called on created and uncreated pages alike.
	virtual void OnSettingsClosing() {}

protected:
	// Shows the captions, then loads the values, then marks the page created.
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	DECLARE_MESSAGE_MAP()

	// Fills the page's controls from theOptions() or the SDK, once its captions are shown.
	virtual void LoadValues() = 0;
	// Runs one UPDATE of the single Options row (no condition: the table holds one row); true only when the
	// statement ran and changed the row.
	static bool UpdateOptionsRow(const std::string &statement);
	// The number of a ranged edit when it takes it; otherwise kept, and the user told (TakeRefusedValues).
	std::int32_t RangedNumber(UINT edit, const ControlValues::NumberRange &range, const CString &field,
	                          std::int32_t kept);
	void RefuseNumber(const CString &field, const ControlValues::NumberRange &range, std::int32_t kept);

private:
	std::vector<CString> m_refused;
	std::span<const PageCaption> m_captions;
	bool m_created = false;
};
