#include "history/HistoryList.h"

#include "calls/MainFrame.h"
#include "core/TextConversions.h"
#include "history/HistoryHost.h"
#include "history/HistoryItemData.h"
#include "history/HistoryStore.h"

#include "uikit/SkinMenu.h"
#include "uikit/TreeViewMessages.h"
#include "win/Bitmap.h"
#include "win/DC.h"
#include "win/Font.h"
#include "win/Gdi.h"
#include "win/Messages.h"

#include <cwchar>
#include <vector>

namespace {

constexpr const wchar_t *kFace = L"Tahoma";
constexpr int kFontHeight = 11;
constexpr int kCaptionTop = 1;
constexpr int kTimeTop = 14;
// The inner tree's control id, from which its notifications come.
constexpr UINT kInnerTreeId = 1;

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

} // namespace

BEGIN_MESSAGE_MAP(CHistoryList, CTreeListCtrl)
	ON_MESSAGE(WM_TREELIST_DRAWITEM, OnDrawItem)
	ON_MESSAGE(WM_TREELIST_MOUSE, OnTreeMouse)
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

void CHistoryList::OnDestroy()
{
	// The records go with the list; the stored rows stay.
	DeleteAll(false);
	CTreeListCtrl::OnDestroy();
}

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

CString CHistoryList::NumberOf(const CString &caption)
{
	const int at = caption.Find(kNameSeparator);
	return at < 0 ? caption : caption.Mid(at + int(wcslen(kNameSeparator)));
}

HTREEITEM CHistoryList::AddRow(HistoryItemData *record, bool onTop)
{
	const HTREEITEM item = GetSafeHwnd() ? InsertItem(L"", TVI_ROOT, onTop ? TVI_FIRST : TVI_LAST) : nullptr;
	if (!item) {
		delete record;
		return nullptr;
	}
	SetItemData(item, DWORD_PTR(record));
	return item;
}

HistoryItemData *CHistoryList::GetRecord(HTREEITEM item) const
{
	return item ? reinterpret_cast<HistoryItemData *>(GetItemData(item)) : nullptr;
}

CString CHistoryList::SelectedNumber() const
{
	const HistoryItemData *record = GetRecord(GetSelectedItem());
	return record ? NumberOf(record->strCaption) : CString();
}

std::string CHistoryList::ReleaseRecord(HTREEITEM item)
{
	HistoryItemData *record = GetRecord(item);
	if (!record)
		return std::string();
	const std::string key = WideToAnsi(record->strTime);
	SetItemData(item, 0);
	delete record;
	return key;
}

void CHistoryList::DeleteSelected()
{
	const HTREEITEM item = GetSelectedItem();
	if (!item)
		return;
	const std::string key = ReleaseRecord(item);
	DeleteItem(item);
	DeleteHistoryRow(key);
}

void CHistoryList::BeginBulkChange()
{
	if (CSkinTreeCtrl *tree = GetTreeCtrl())
		tree->SetRedraw(FALSE);
}

void CHistoryList::EndBulkChange()
{
	if (CSkinTreeCtrl *tree = GetTreeCtrl())
		tree->SetRedraw(TRUE);
}

void CHistoryList::DeleteAll(bool alsoStored)
{
	if (!GetSafeHwnd())
		return;
	std::vector<HTREEITEM> items;
	for (HTREEITEM item = GetNextItem(nullptr, TVGN_ROOT); item; item = GetNextItem(item, TVGN_NEXT))
		items.push_back(item);
	BeginBulkChange();
	for (auto item = items.rbegin(); item != items.rend(); ++item) {
		const std::string key = ReleaseRecord(*item);
		DeleteItem(*item);
		if (alsoStored)
			DeleteHistoryRow(key);
	}
	EndBulkChange();
}

LRESULT CHistoryList::OnDrawItem(WPARAM, LPARAM lParam)
{
	const auto *info = reinterpret_cast<const TREELISTDRAWITEM *>(lParam);
	if (!info || !info->pDC)
		return 0;
	CDC &dc = *info->pDC;
	const CRect row(info->rcItem);
	const CRect fill(row.left, row.top + 1, row.right, row.bottom - 1);
	dc.FillSolidRect(&fill, (info->uItemState & TVIS_SELECTED) ? kSelectionColour : kRowColour);
	const HistoryItemData *record = GetRecord(info->hItem);
	if (!record)
		return 1;
	DrawPicture(dc, record->Picture(), row);

	CFont font;
	font.CreateFont(-kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kFace);
	CFont *old = dc.SelectObject(&font);
	dc.SetBkMode(TRANSPARENT);
	dc.SetTextColor(kCaptionColour);
	CRect caption(kTextLeft, row.top + kCaptionTop, row.right, row.top + kTimeTop);
	dc.DrawText(record->strCaption, &caption, DT_SINGLELINE | DT_NOPREFIX);
	dc.SetTextColor(kTimeColour);
	CRect time(kTextLeft, row.top + kTimeTop, row.right, row.top + kRowHeight);
	dc.DrawText(record->strTime, &time, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
	dc.SelectObject(old);
	return 1;
}

LRESULT CHistoryList::OnTreeMouse(WPARAM wParam, LPARAM lParam)
{
	if (LOWORD(wParam) != WM_LBUTTONDBLCLK)
		return 0;
	if (HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
		OnCall();
	return 0;
}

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

void CHistoryList::OnNMDblclk(NMHDR *, LRESULT *result) { *result = 0; }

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

void CHistoryList::OnDeleteAll() { DeleteAll(true); }
