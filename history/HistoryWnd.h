// CHistoryWnd: the history tab of the main window, holding the history list. Every ended call adds a row on
// top and a row of the History table; the main window loads the stored rows after the first registration of
// a sign-in and empties the list (only the list) at sign-out. Texts are ANSI.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/TreeViewMessages.h"
#include "uikit/UIWnd.h"

#include <string>

class CHistoryList;
class HistoryHost;

class CHistoryWnd : public CUIWnd {
public:
	using enum SkinIds::Id;
	static constexpr UINT kListId = 1111;
	static constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_FULLROWSELECT;
	static constexpr int kScrollBarWidth = 21;
	static constexpr int kScrollButtonLength = 19;
	static constexpr int kColumnWidth = 200;
	static constexpr COLORREF kBackground = 0xFFFFFF;

	explicit CHistoryWnd(HistoryHost *host = nullptr);
	~CHistoryWnd() override;
	void InitWindowID() override { m_nID = IDW_HISTORY; }

	// Null until the window is created.
	CHistoryList *GetList() const { return m_pList; }

	// A row on top and a stored row for an ended call.
	void AddHistory(const std::string &timeText, const std::string &numberText, int callType);
	// A row for every stored row, on top of the rows listed, the newest stored on top; writes nothing. The rows
	// come in steps that leave the window thread free (CHistoryList::LoadStored).
	void LoadHistory();
	// Empties the list; alsoStored deletes the stored rows as well.
	void ClearList(bool alsoStored);

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnSize(UINT nType, int cx, int cy);
	DECLARE_MESSAGE_MAP()

private:
	struct StoredRow {
		std::string time, number;
		int callType;
	};
	// A list row (no stored row): the caption is the number text, the time text the row's key.
	void AddRow(const StoredRow &row, bool onTop);
	void SkinScrollBar();

	HistoryHost *m_pHost = nullptr;
	CHistoryList *m_pList = nullptr;
};
