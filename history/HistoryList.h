// CHistoryList: the list of the history tab, newest call on top. Each row is a HistoryItemData it owns and draws
// itself: the call type's picture, the caption and, below it, the time text. A double click or the row menu
// calls the row's number back; the menu also adds it as a contact and deletes one row or all of them.
#pragma once

#include "orvane/MenuIds.h"
#include "uikit/TreeListCtrl.h"

#include <string>

struct HistoryItemData;
class HistoryHost;

class CHistoryList : public CTreeListCtrl {
public:
	using enum MenuIds::Id;
	static constexpr COLORREF kSelectionColour = 0xFFFFE3;
	static constexpr COLORREF kRowColour = 0xFFFFFF;
	static constexpr COLORREF kCaptionColour = 0x000000;
	static constexpr COLORREF kTimeColour = 0xAFA698;
	static constexpr int kRowHeight = 28;
	static constexpr int kTextLeft = 40;
	// Where the caption's number starts: after the first separator.
	static constexpr const wchar_t *kNameSeparator = L" | ";

	explicit CHistoryList(HistoryHost *host = nullptr);
	~CHistoryList() override;
	void SetHost(HistoryHost *host) { m_pHost = host; }

	// The picture file of a call type.
	static const wchar_t *PictureFileOf(int callType);
	// The number a caption names: what follows its first " | ", or the whole caption.
	static CString NumberOf(const CString &caption);

	// A row on top (or, onTop false, at the bottom) for the record, which the list owns from here on.
	HTREEITEM AddRow(HistoryItemData *record, bool onTop = true);
	// Many rows changing at once: the list lays itself out again only when the last change is made.
	void BeginBulkChange();
	void EndBulkChange();
	HistoryItemData *GetRecord(HTREEITEM item) const;
	// The selected row's number; empty when no row with a record is selected.
	CString SelectedNumber() const;
	void DeleteSelected();
	// Every row goes with its record; alsoStored deletes the stored row of each as well. The rows go from the
	// last up, each from the end of the list, so a long list empties in one pass.
	void DeleteAll(bool alsoStored);

protected:
	afx_msg LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnTreeMouse(WPARAM wParam, LPARAM lParam);
	afx_msg void OnNMRClick(NMHDR *header, LRESULT *result);
	afx_msg void OnNMDblclk(NMHDR *header, LRESULT *result);
	afx_msg void OnCall();
	afx_msg void OnAddAsContact();
	afx_msg void OnDelete();
	afx_msg void OnDeleteAll();
	afx_msg void OnDestroy();
	DECLARE_MESSAGE_MAP()

private:
	// Releases the row's record and gives the key of its stored row (empty without record).
	std::string ReleaseRecord(HTREEITEM item);

	HistoryHost *m_pHost = nullptr;
};
