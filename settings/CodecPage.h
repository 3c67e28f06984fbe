// CCodecPage: what the audio and video codec pages share: a list of disabled codec names on the left, the
// enabled ones on the right in the order the SDK is offered them, ">>" and "<<" to move the selected name to the
// end of the other list, and an information area for the name selected last.
//
// OK stores both lists, in list order, into the page's numbered codec slots (a slot past a list's end holds the
// empty text). No name stands in both lists and none is lost: loading skips a name already listed, the
// defaults that refill an empty list are moved out of the other list, and a name is not moved into a list whose
// slots are all taken. A name whose codec the SDK lacks is not moved into the enabled list, and the description
// line says so; when none of the enabled names has a codec there, the line says that calls use the SDK's own.
#pragma once

#include "settings/SettingPage.h"

#include <span>
#include <string>
#include <vector>

class CSkinTreeCtrl;
struct NMHDR;
struct OptionsInfo;

class CCodecPage : public CSettingPage {
public:
	using CodecSlots = std::span<std::string OptionsInfo::*const>;
	// Which list the default names go into at creation, and when.
	enum class Refill {
		EnabledWhenEmpty,      // the enabled list is empty
		DisabledWhenBothEmpty, // neither list holds a name
	};
	// What tells one page from the other.
	struct Layout {
		std::span<const PageCaption> captions;
		UINT enabledList;
		UINT disabledList;
		CodecSlots enabledSlots;
		CodecSlots disabledSlots;
		const char *enabledColumn;  // "EnableAudioCodec": the column of slot k is this name and k
		const char *disabledColumn; // "DisableAudioCodec"
		Refill refill;
		std::span<const wchar_t *const> refillNames; // in the order they are appended
		bool video;                                  // which of the SDK's codecs the names are
		int (*codecNumber)(const std::string &name); // the SDK's number of a name, -1 for none
	};
	static constexpr UINT InfoBarMax = 10;

	explicit CCodecPage(const Layout &layout);
	~CCodecPage() override;

	// Writes the enabled slots, then the disabled slots, with one statement; theOptions() takes the same texts
	// whatever the statement's result.
	bool SaveOptions() override;

	// The names of a list, in list order (empty before creation).
	std::vector<CString> EnabledNames() const;
	// Whether the SDK has the codec of a name; signed out nothing is known and every name counts as there.
	bool IsAvailable(const CString &name) const;
	std::vector<CString> DisabledNames() const;
	CSkinTreeCtrl *EnabledList() const { return m_pEnabled; }
	CSkinTreeCtrl *DisabledList() const { return m_pDisabled; }

protected:
	afx_msg void OnSelChangedEnabled(NMHDR *pNMHDR, LRESULT *pResult);
	afx_msg void OnSelChangedDisabled(NMHDR *pNMHDR, LRESULT *pResult);
	// ">>": the disabled list's selection to the end of the enabled list.
	afx_msg void OnEnableCodec();
	// "<<": the enabled list's selection to the end of the disabled list.
	afx_msg void OnDisableCodec();
	DECLARE_MESSAGE_MAP()

	// Fills both lists from the slots, refills an empty one and clears the information area.
	void LoadValues() final;
	// Shows what the page knows of a codec; a name it does not know leaves the area as it is.
	virtual void ShowCodecInfo(const CString &name) = 0;
	virtual void ClearCodecInfo() = 0;

	void SetBar(UINT id, int position);

private:
	void FindLists();
	// After loading: puts the default names into the list the layout's rule finds empty.
	void FillEmptyList();
	// Appends a name to the end of a list and selects it; the name leaves the other list if it stands there.
	void MoveInDefault(CSkinTreeCtrl *into, const CString &name);
	void LoadList(CSkinTreeCtrl *list, CodecSlots fields);
	void Move(CSkinTreeCtrl *from, CSkinTreeCtrl *to, size_t toSlots);
	// The description line tells what the SDK lacks: this codec, or every enabled one.
	void ShowUnavailable(const CString &name);
	void ShowWhetherAnyEnabledIsAvailable();
	void OnSelChanged(NMHDR *pNMHDR, LRESULT *pResult, CSkinTreeCtrl *list);
	bool IsListed(const CString &name) const;
	std::vector<std::string> SlotTexts(const CSkinTreeCtrl *list, size_t slotCount) const;

	Layout m_layout;
	CSkinTreeCtrl *m_pEnabled = nullptr;
	CSkinTreeCtrl *m_pDisabled = nullptr;
};

// The items of a list, in list order; none for a null list.
std::vector<HTREEITEM> CodecListItems(const CSkinTreeCtrl *list);
