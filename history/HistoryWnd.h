// CHistoryWnd: the history tab of the main window, holding the history list. Every ended call adds a row on
// top and a row of the History table; the main window loads the stored rows after the first registration of
// a sign-in and empties the list (only the list) at sign-out. Texts are ANSI.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/TreeViewMessages.h"
#include "uikit/UIWnd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct HistoryPicture;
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
	// A row for every stored row, in the order stored (so the newest stored row ends on top); writes nothing.
	void LoadHistory();
	// Empties the list; alsoStored deletes the stored rows as well.
	void ClearList(bool alsoStored);

	// The load's row callback (argument: this window); answers 0.
	static int OnHistoryRow(void *argument, int columns, char **values, char **names);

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
	std::shared_ptr<const HistoryPicture> PictureOf(int callType);
	void SkinScrollBar();

	HistoryHost *m_pHost = nullptr;
	CHistoryList *m_pList = nullptr;
	// The pictures the rows share, by file name; each loads again once no row holds it.
	std::map<std::wstring, std::weak_ptr<const HistoryPicture>> m_pictures;
	// The rows of the load under way, in the order stored.
	std::vector<StoredRow> m_loading;
};
