/*
 * The history tab's list keeps each row's texts in m_rows, and each tree item's data is that row's
 * index plus one, so item data 0 means the item is not a row. Stored rows come in timed steps.
 * LoadStored resets the cursor and runs one step. Each step reads rows before the cursor through
 * OnStoredRow, inserts them below m_loadAnchor and, if stopped early, posts WM_HISTORY_LOAD_MORE
 * tagged with the load number. Records and call-type pictures are made on first use and cached in
 * mutable maps. Deleting a row drops its record, moves the anchor if needed and deletes the stored
 * row keyed by its time text.
 */
#include "history/HistoryList.h"

#include "calls/MainFrame.h"
#include "core/TextConversions.h"
#include "history/HistoryHost.h"
#include "history/HistoryItemData.h"
#include "history/HistoryStore.h"

#include "core/DecimalText.h"
#include "uikit/UIKit.h"

#include "uikit/SkinMenu.h"
#include "uikit/TreeViewMessages.h"
#include "win/Bitmap.h"
#include "win/DC.h"
#include "win/Font.h"
#include "win/Gdi.h"
#include "win/Messages.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <vector>

namespace {

// Text is drawn in 11-pixel Tahoma. The caption line spans y 1 to 14 of the row, and the time line
// spans 14 to kRowHeight (28), centred vertically.
constexpr const wchar_t *kFace = L"Tahoma";
constexpr int kFontHeight = 11;
constexpr int kCaptionTop = 1;
constexpr int kTimeTop = 14;
// The inner tree's control id, from which its notifications come.
constexpr UINT kInnerTreeId = 1;

// Copies the bitmap at its own size to the row's top-left corner through a memory DC. A null
// handle, or one GetObject cannot read, draws nothing. The old bitmap is selected back before the
// memory DC goes.
void DrawPicture(CDC &dc, HBITMAP picture, const CRect &row)
{
	BITMAP size{};
	if (!picture || !GetObject(picture, sizeof size, &size))
		return;
	CDC memory;
	if (!memory.CreateCompatibleDC(&dc))
		return;
	CBitmap *old = memory.SelectObject(CBitmap::FromHandle(picture));
	dc.BitBlt(row.left, row.top, size.bmWidth, size.bmHeight, &memory, 0, 0, SRCCOPY);
	memory.SelectObject(old);
}

// One step of the load: the rows read until the step's time is up.
struct LoadStepRows {
	HistoryRows &rows;
	std::chrono::steady_clock::time_point end;
	std::vector<LPARAM> indices; // the rows' item data
	// The rowid of the last row read; it becomes the cursor for the next step.
	std::int64_t lastRowid = 0;
	// Set only when the callback cut the read short for size or time, meaning more rows may be
	// left.
	bool stopped = false;
};

// The read callback: a nonzero return ends the read. The columns are rowid, time, number and call
// type. A null text counts as empty, and a null rowid or type counts as 0. A row with fewer than
// four columns ends the read without setting stopped, so the load then finishes.
int OnStoredRow(void *argument, int columns, char **values, char **)
{
	auto &step = *static_cast<LoadStepRows *>(argument);
	if (columns < 4)
		return 1;
	step.lastRowid = std::strtoll(values[0] ? values[0] : "0", nullptr, 10);
	step.indices.push_back(LPARAM(
	    step.rows.Add(values[1] ? values[1] : "", values[2] ? values[2] : "", values[3] ? DecimalValue(values[3]) : 0) +
	    1));
	// The clock is read every few rows: a row takes well under a microsecond.
	if (step.indices.size() >= CHistoryList::kLoadStepMostRows ||
	    (step.indices.size() % 64 == 0 && std::chrono::steady_clock::now() >= step.end)) {
		// Example: a step stops at 16384 rows at most. Otherwise the clock is checked at 64, 128
		// and so on, so a step may run up to 63 rows past kLoadStepMs.
		step.stopped = true;
		return 1;
	}
	return 0;
}

} // namespace

// Notifications from the inner tree arrive with control id kInnerTreeId. The popup menu's commands
// reach the ON_COMMAND entries because the list owns the menu.
BEGIN_MESSAGE_MAP(CHistoryList, CTreeListCtrl)
	ON_MESSAGE(WM_TREELIST_DRAWITEM, OnDrawItem)
	ON_MESSAGE(WM_TREELIST_MOUSE, OnTreeMouse)
	ON_MESSAGE(WM_HISTORY_LOAD_MORE, OnLoadMore)
	ON_NOTIFY(NM_RCLICK, kInnerTreeId, OnNMRClick)
	ON_NOTIFY(NM_DBLCLK, kInnerTreeId, OnNMDblclk)
	ON_COMMAND(ID_CALL_HISTORY, OnCall)
	ON_COMMAND(ID_ADD_CONTACT, OnAddAsContact)
	ON_COMMAND(ID_DELETE_HISTORY, OnDelete)
	ON_COMMAND(ID_DELETE_ALL_HISTORY, OnDeleteAll)
	ON_WM_DESTROY()
END_MESSAGE_MAP()

CHistoryList::CHistoryList(HistoryHost *host) : m_pHost(host) {}

CHistoryList::~CHistoryList() = default;

// Fails if the control or its inner tree cannot be made, or the tree cannot become a flat list.
// Rows are kRowHeight tall, which OnDrawItem's text layout assumes.
BOOL CHistoryList::CreateList(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID, int nVScrollWidth)
{
	if (!Create(dwStyle, rect, pParentWnd, nID, 0, TRUE, nVScrollWidth))
		return FALSE;
	CSkinTreeCtrl *tree = GetTreeCtrl();
	if (!tree || !tree->MakeFlatList())
		return FALSE;
	tree->SetItemHeight(kRowHeight);
	return TRUE;
}

// DeleteAll(false) clears the items, records, row texts and pictures and ends any load before the
// base class destroys the window.
void CHistoryList::OnDestroy()
{
	// The records go with the list; the stored rows stay.
	DeleteAll(false);
	CTreeListCtrl::OnDestroy();
}

// Types 3 and 4 map to Calllog4 and Calllog3, out of number order. Any type other than 2, 3 and 4
// gets Calllog1.
const wchar_t *CHistoryList::PictureFileOf(int callType)
{
	switch (callType) {
	case 2:
		return L"Calllog2.bmp";
	case 3:
		return L"Calllog4.bmp";
	case 4:
		return L"Calllog3.bmp";
	default:
		return L"Calllog1.bmp";
	}
}

// Example: "Name | 123" gives "123", and "123" has no separator, so it comes back whole. Only the
// first separator counts.
CString CHistoryList::NumberOf(const CString &caption)
{
	const int at = caption.Find(kNameSeparator);
	return at < 0 ? caption : caption.Mid(at + int(wcslen(kNameSeparator)));
}

// The map entry is made on first use and kept even when the loaded handle is null. That file is
// then not tried again until m_pictures is cleared.
std::shared_ptr<const HistoryPicture> CHistoryList::PictureOf(int callType) const
{
	const std::wstring file = PictureFileOf(callType);
	std::shared_ptr<const HistoryPicture> &picture = m_pictures[file];
	if (!picture)
		picture =
		    std::make_shared<const HistoryPicture>(LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + file.c_str()));
	return picture;
}

// Returns null while the window does not exist. Otherwise it returns what InsertFlatItems gives
// for the one new row.
HTREEITEM CHistoryList::AddRow(const std::string &time, const std::string &number, int callType, bool onTop)
{
	if (!GetSafeHwnd())
		return nullptr;
	const LPARAM data = LPARAM(m_rows.Add(time, number, callType) + 1);
	return GetTreeCtrl()->InsertFlatItems(onTop ? TVI_FIRST : TVI_LAST, &data, 1);
}

bool CHistoryList::IndexOf(HTREEITEM item, size_t &index) const
{
	// A row's item data is its index plus one: an item the list does not have answers 0.
	const DWORD_PTR data = item ? GetItemData(item) : 0;
	if (data == 0 || !m_rows.Has(size_t(data - 1)))
		return false;
	index = size_t(data - 1);
	return true;
}

// The method is const but fills the mutable m_records. The texts are widened from m_rows, and the
// picture is shared with every row of the same call type. The pointer stays valid until the row is
// deleted or the list is cleared.
HistoryItemData *CHistoryList::GetRecord(HTREEITEM item) const
{
	size_t index = 0;
	if (!IndexOf(item, index))
		return nullptr;
	std::unique_ptr<HistoryItemData> &record = m_records[index];
	if (!record) {
		record = std::make_unique<HistoryItemData>();
		record->strCaption = AnsiToWide(std::string(m_rows.Number(index)));
		record->strTime = AnsiToWide(std::string(m_rows.Time(index)));
		record->picture = PictureOf(m_rows.CallType(index));
	}
	return record.get();
}

CString CHistoryList::SelectedNumber() const
{
	const HistoryItemData *record = GetRecord(GetSelectedItem());
	return record ? NumberOf(record->strCaption) : CString();
}

// Only matters while a load runs. Later steps insert after m_loadAnchor, so the anchor must not be
// left pointing at a deleted item. The item above takes its place, or TVI_FIRST when the deleted
// item was the top row.
void CHistoryList::KeepLoadAnchor(HTREEITEM deleted)
{
	if (!m_loading || deleted != m_loadAnchor)
		return;
	const HTREEITEM above = GetNextItem(deleted, TVGN_PREVIOUS);
	m_loadAnchor = above ? above : TVI_FIRST;
}

// The key is copied first. The anchor is moved while the item still exists, because GetNextItem
// needs it. Only then are the tree item and the stored row deleted.
void CHistoryList::DeleteSelected()
{
	const HTREEITEM item = GetSelectedItem();
	size_t index = 0;
	if (!IndexOf(item, index))
		return;
	const std::string key(m_rows.Time(index));
	m_records.erase(index);
	KeepLoadAnchor(item);
	DeleteItem(item);
	DeleteHistoryRow(key);
}

// Keys are gathered before the tree and m_rows are cleared, since IndexOf needs both. Rows a
// running load has not listed yet lie before m_loadCursor, so they are deleted by cursor, not by
// key. Clearing m_loading makes any posted step do nothing.
void CHistoryList::DeleteAll(bool alsoStored)
{
	if (!GetSafeHwnd())
		return;
	std::vector<std::string> keys;
	if (alsoStored)
		for (HTREEITEM item = GetNextItem(nullptr, TVGN_ROOT); item; item = GetNextItem(item, TVGN_NEXT))
			if (size_t index = 0; IndexOf(item, index))
				keys.emplace_back(m_rows.Time(index));
	const bool wasLoading = m_loading;
	m_loading = false;
	DeleteAllItems();
	m_records.clear();
	m_rows.Clear();
	m_pictures.clear();
	if (!alsoStored)
		return;
	DeleteHistoryRows(keys);
	if (wasLoading)
		DeleteHistoryRowsBefore(m_loadCursor);
}

// Each call starts a new load. Raising m_loadNumber makes OnLoadMore ignore steps posted by an
// earlier load. The cursor at the largest int64 starts from the newest stored row, and the rows go
// in at the top.
void CHistoryList::LoadStored()
{
	if (!GetSafeHwnd())
		return;
	m_loading = true;
	++m_loadNumber;
	m_loadCursor = std::numeric_limits<std::int64_t>::max();
	m_loadAnchor = TVI_FIRST;
	// A row's texts are some fifty bytes: the time, its duration and a number.
	constexpr size_t kTypicalTextBytes = 56;
	constexpr std::int64_t kReserveAtMost = 1000000;
	// The estimate is clamped to 0 through 1000000, so a negative count reserves for no rows and a
	// huge one for a million rows of about 56 bytes.
	m_rows.Reserve(size_t(std::clamp<std::int64_t>(HistoryRowsEstimate(), 0, kReserveAtMost)), kTypicalTextBytes);
	LoadStep();
}

LRESULT CHistoryList::OnLoadMore(WPARAM wParam, LPARAM)
{
	// A step posted by a load since ended or replaced does nothing.
	if (m_loading && wParam == m_loadNumber)
		LoadStep();
	return 0;
}

// A step's rows go in with one InsertFlatItems call after the anchor, keeping read order below
// rows already loaded. The anchor then moves to the last one inserted. A step that was not stopped
// ends the load. A stopped step posts the next step, so queued messages run between steps.
void CHistoryList::LoadStep()
{
	LoadStepRows step{m_rows, std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoadStepMs), {}, 0, false};
	ReadHistoryRowsBefore(m_loadCursor, &OnStoredRow, &step);
	if (!step.indices.empty()) {
		m_loadCursor = step.lastRowid;
		if (const HTREEITEM last =
		        GetTreeCtrl()->InsertFlatItems(m_loadAnchor, step.indices.data(), UINT(step.indices.size())))
			m_loadAnchor = last;
	}
	if (!step.stopped) {
		m_loading = false;
		return;
	}
	PostMessage(WM_HISTORY_LOAD_MORE, m_loadNumber);
}

// Fills the row in the selection or row colour, leaving one pixel at the top and bottom. Returns 1
// even for an item that is not a row.
LRESULT CHistoryList::OnDrawItem(WPARAM, LPARAM lParam)
{
	const auto *info = reinterpret_cast<const TREELISTDRAWITEM *>(lParam);
	if (!info || !info->pDC)
		return 0;
	CDC &dc = *info->pDC;
	const CRect row(info->rcItem);
	const CRect fill(row.left, row.top + 1, row.right, row.bottom - 1);
	dc.FillSolidRect(&fill, (info->uItemState & TVIS_SELECTED) ? kSelectionColour : kRowColour);
	size_t index = 0;
	if (!IndexOf(info->hItem, index))
		return 1;
	// Drawn from the row's texts: no record is made for a row only looked at.
	DrawPicture(dc, PictureOf(m_rows.CallType(index))->hBitmap, row);

	CFont font;
	font.CreateFont(-kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kFace);
	CFont *old = dc.SelectObject(&font);
	dc.SetBkMode(TRANSPARENT);
	dc.SetTextColor(kCaptionColour);
	CRect caption(kTextLeft, row.top + kCaptionTop, row.right, row.top + kTimeTop);
	// The caption is drawn from the raw Number text, name and separator included. Only the actions
	// strip it with NumberOf.
	dc.DrawText(AnsiToWide(std::string(m_rows.Number(index))), &caption, DT_SINGLELINE | DT_NOPREFIX);
	dc.SetTextColor(kTimeColour);
	CRect time(kTextLeft, row.top + kTimeTop, row.right, row.top + kRowHeight);
	dc.DrawText(AnsiToWide(std::string(m_rows.Time(index))), &time, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
	dc.SelectObject(old);
	return 1;
}

// Only a left double click over an item calls back. OnCall then uses the selected row, not the
// item hit.
LRESULT CHistoryList::OnTreeMouse(WPARAM wParam, LPARAM lParam)
{
	if (LOWORD(wParam) != WM_LBUTTONDBLCLK)
		return 0;
	if (HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
		OnCall();
	return 0;
}

// The cursor position is read from the system, not from the notification. The row under it is
// selected first so the menu's commands act on it.
void CHistoryList::OnNMRClick(NMHDR *, LRESULT *result)
{
	*result = 0;
	POINT cursor{};
	GetCursorPos(&cursor);
	CPoint client(cursor);
	ScreenToClient(&client);
	const HTREEITEM item = HitTest(client);
	if (!item)
		return;
	SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
	CSkinMenu menu;
	menu.SetMenuStyle(L"IDR_MENU_DEFAULT");
	if (!menu.LoadMenu(IDR_MENU_HISTORY))
		return;
	CSkinMenu *popup = menu.GetSubMenu(0);
	if (!popup)
		return;
	CMainFrame::LocalizeMenu(popup, IDR_MENU_HISTORY);
	GetCursorPos(&cursor);
	popup->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

// Only answers 0; the double click is handled through OnTreeMouse.
void CHistoryList::OnNMDblclk(NMHDR *, LRESULT *result) { *result = 0; }

// Nothing happens without a selected number or a host, and DialNumber's result is not used.
void CHistoryList::OnCall()
{
	const CString number = SelectedNumber();
	if (!number.IsEmpty() && m_pHost)
		m_pHost->DialNumber(number);
}

void CHistoryList::OnAddAsContact()
{
	const CString number = SelectedNumber();
	if (!number.IsEmpty() && m_pHost)
		m_pHost->AddContactWithNumber(number);
}

void CHistoryList::OnDelete() { DeleteSelected(); }

// Unlike OnDestroy, this also deletes the stored rows.
void CHistoryList::OnDeleteAll() { DeleteAll(true); }
