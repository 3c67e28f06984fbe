#include "history/HistoryWnd.h"

#include "core/TextConversions.h"
#include "history/HistoryList.h"
#include "history/HistoryStore.h"

#include "uikit/RectCtrl.h"
#include "uikit/ScrollBarEx.h"
#include "uikit/SkinTreeCtrl.h"
#include "uikit/UIKit.h"
#include "win/Gdi.h"
#include "win/MessageMap.h"

namespace {

constexpr int kImageStates = 4;

// The skin folder's image files of the four states, loaded; the caller deletes them.
struct StateImages {
	explicit StateImages(const wchar_t *const names[kImageStates])
	{
		for (int i = 0; i < kImageStates; ++i)
			images[i] = LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + names[i]);
	}
	~StateImages()
	{
		for (HBITMAP image : images)
			if (image)
				DeleteObject(image);
	}
	StateImages(const StateImages &) = delete;
	StateImages &operator=(const StateImages &) = delete;
	HBITMAP images[kImageStates] = {};
};

} // namespace

BEGIN_MESSAGE_MAP(CHistoryWnd, CUIWnd)
	ON_WM_CREATE()
	ON_WM_SIZE()
END_MESSAGE_MAP()

CHistoryWnd::CHistoryWnd(HistoryHost *host) : m_pHost(host) {}

CHistoryWnd::~CHistoryWnd()
{
	if (m_hWnd)
		DestroyWindow();
	delete m_pList;
}

int CHistoryWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	// Before the skin lays the placeholder out the list starts empty; the first WM_SIZE places it.
	CRect area;
	if (CRectCtrl *placeholder = GetRectChild(IDC_RECT_HISTORY))
		area = placeholder->GetRect();
	m_pList = new CHistoryList(m_pHost);
	if (!m_pList->CreateList(kListStyle, area, this, kListId, kScrollBarWidth))
		return -1;
	SkinScrollBar();
	m_pList->InsertColumn(0, L"No", LVCFMT_LEFT, kColumnWidth, -1);
	if (CSkinTreeCtrl *tree = m_pList->GetTreeCtrl()) {
		tree->SetBkColor(kBackground);
		tree->SetItemHeight(CHistoryList::kRowHeight);
	}
	return 0;
}

void CHistoryWnd::SkinScrollBar()
{
	static const wchar_t *const background[kImageStates] = {L"ScrollBar_N.bmp", L"ScrollBar_H.bmp", L"ScrollBar_S.bmp",
	                                                        L"ScrollBar_D.bmp"};
	static const wchar_t *const thumb[kImageStates] = {L"ScrollBarThumb_N.bmp", L"ScrollBarThumb_H.bmp",
	                                                   L"ScrollBarThumb_S.bmp", L"ScrollBarThumb_D.bmp"};
	// The bar keeps copies of the images.
	const StateImages bk(background), th(thumb);
	m_pList->SetVerScrollBarBkImages(bk.images[0], bk.images[1], bk.images[2], bk.images[3]);
	m_pList->SetVerScrollBarThumbImages(th.images[0], th.images[1], th.images[2], th.images[3]);
	if (CScrollBarEx *bar = m_pList->GetVerScrollBar()) {
		bar->SetTopButtonLength(kScrollButtonLength);
		bar->SetBottomButtonLength(kScrollButtonLength);
	}
}

void CHistoryWnd::OnSize(UINT nType, int cx, int cy)
{
	CUIWnd::OnSize(nType, cx, cy);
	CRectCtrl *placeholder = GetRectChild(IDC_RECT_HISTORY);
	if (!m_pList || !m_pList->GetSafeHwnd() || !placeholder)
		return;
	const CRect area = placeholder->GetRect();
	m_pList->MoveWindow(&area, TRUE);
	m_pList->Invalidate();
}

void CHistoryWnd::AddRow(const StoredRow &row, bool onTop)
{
	if (m_pList)
		m_pList->AddRow(row.time, row.number, row.callType, onTop);
}

void CHistoryWnd::AddHistory(const std::string &timeText, const std::string &numberText, int callType)
{
	// A second call with the same time text is stored under a key of its own, which its row keeps, so deleting
	// either row deletes exactly its own stored row.
	std::string key = timeText;
	StoreHistoryRow(timeText, numberText, callType, key);
	AddRow({key, numberText, callType}, true);
}

void CHistoryWnd::LoadHistory()
{
	if (m_pList)
		m_pList->LoadStored();
}

void CHistoryWnd::ClearList(bool alsoStored)
{
	if (m_pList)
		m_pList->DeleteAll(alsoStored);
}
