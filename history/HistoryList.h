// CHistoryList: the list of the history tab, newest call on top. It keeps its rows' texts in one HistoryRows and
// draws each row from there: the call type's picture, the caption and, below it, the time text; a row's
// HistoryItemData is made only when asked for. A double click or the row menu calls the row's number back; the
// menu also adds it as a contact and deletes one row or all of them.
#pragma once

#include "history/HistoryRows.h"
#include "orvane/MenuIds.h"
#include "uikit/TreeListCtrl.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct HistoryItemData;
struct HistoryPicture;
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
	// Posted to itself: the stored rows' load goes on (wParam: the load it belongs to).
	static constexpr UINT WM_HISTORY_LOAD_MORE = WM_USER + 200;
	// How long one step of the load may hold the window thread.
	static constexpr int kLoadStepMs = 10;
	// And how many rows at most it lists.
	static constexpr size_t kLoadStepMostRows = 16384;

	explicit CHistoryList(HistoryHost *host = nullptr);
	~CHistoryList() override;
	void SetHost(HistoryHost *host) { m_pHost = host; }

	// The list as the history tab uses it: rows of the list's own height, drawn by the list.
	BOOL CreateList(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID, int nVScrollWidth);

	// The picture file of a call type.
	static const wchar_t *PictureFileOf(int callType);
	// The number a caption names: what follows its first " | ", or the whole caption.
	static CString NumberOf(const CString &caption);

	// A row on top (or, onTop false, at the bottom). time is the History text, the row's key; number the Number
	// text (the caption).
	HTREEITEM AddRow(const std::string &time, const std::string &number, int callType, bool onTop = true);
	// Every stored row on top of the rows listed, the newest stored first. Steps of kLoadStepMs, each posted after
	// the last, so the window thread stays free for the user; the first step runs at once (a short table is
	// listed when this returns).
	void LoadStored();
	bool IsLoading() const { return m_loading; }
	// The row's record, made the first time it is asked for and kept while the row is listed.
	HistoryItemData *GetRecord(HTREEITEM item) const;
	// The selected row's number; empty when no row is selected.
	CString SelectedNumber() const;
	void DeleteSelected();
	// Every row goes; alsoStored deletes the stored row of each as well (and the stored rows of a load not yet
	// listed).
	void DeleteAll(bool alsoStored);

protected:
	afx_msg LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnTreeMouse(WPARAM wParam, LPARAM lParam);
	afx_msg LRESULT OnLoadMore(WPARAM wParam, LPARAM lParam);
	afx_msg void OnNMRClick(NMHDR *header, LRESULT *result);
	afx_msg void OnNMDblclk(NMHDR *header, LRESULT *result);
	afx_msg void OnCall();
	afx_msg void OnAddAsContact();
	afx_msg void OnDelete();
	afx_msg void OnDeleteAll();
	afx_msg void OnDestroy();
	DECLARE_MESSAGE_MAP()

private:
	// The row's index in m_rows (its item data less one); false for an item that is not a row.
	bool IndexOf(HTREEITEM item, size_t &index) const;
	// The call type's picture, loaded once for every row of the type while the list has rows.
	std::shared_ptr<const HistoryPicture> PictureOf(int callType) const;
	void LoadStep();
	// The row from which the load goes on is deleted: it goes on from the row above.
	void KeepLoadAnchor(HTREEITEM deleted);

	HistoryHost *m_pHost = nullptr;
	HistoryRows m_rows;
	mutable std::map<size_t, std::unique_ptr<HistoryItemData>> m_records;
	mutable std::map<std::wstring, std::shared_ptr<const HistoryPicture>> m_pictures;
	// The load under way: rows listed below m_loadAnchor, from the stored row before m_loadCursor on.
	bool m_loading = false;
	WPARAM m_loadNumber = 0;
	std::int64_t m_loadCursor = 0;
	HTREEITEM m_loadAnchor = nullptr;
};
