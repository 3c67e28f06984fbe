/*
 * Hosts the contacts tree inside the skinned tab. OnCreate builds the tree over the
 * IDC_RECT_Contacts placeholder and skins its scroll bars, OnSize keeps it on that placeholder,
 * and OnDestroy empties it. Filling goes through the database's row callbacks, which get this
 * window as their argument: LoadGroups adds a group item for each new Groups row, and LoadContacts
 * adds a contact item for each new Contacts row. LoadContacts sets m_defaultGroupLabel and
 * m_loadedUris before its query, and OnContactRow reads them, so that callback is meaningful only
 * during that call.
 */
#include "contacts/ContactsWnd.h"

#include "contacts/ContactItemData.h"
#include "contacts/ContactsHost.h"
#include "core/DecimalText.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"

#include "uikit/RectCtrl.h"
#include "uikit/ScrollBarEx.h"
#include "uikit/UIKit.h"
#include "win/Gdi.h"
#include "win/Resources.h"

#include <strings.h>

namespace {

// The value of the named column (ignoring case); null when absent or NULL.
const char *Column(int columns, char **values, char **names, const char *name)
{
	// A linear, case-insensitive search: the first matching name wins, and columns with a null
	// name are skipped.
	for (int i = 0; i < columns; ++i)
		if (names[i] && strcasecmp(names[i], name) == 0)
			return values[i];
	return nullptr;
}

std::string Decoded(int columns, char **values, char **names, const char *name)
{
	const char *value = Column(columns, values, names, name);
	return value ? TavUtility().Base64Decode(value) : std::string();
}

HBITMAP SkinBitmap(const wchar_t *name) { return LibUIDK::LoadBitmapFile(LibUIDK::GetSkinFolder() + name); }

// Each array lists the four state images in the same order. A missing bar loads no bitmaps at all.
void SetBarImages(CScrollBarEx *bar, const wchar_t *const background[4], const wchar_t *const thumb[4], int button)
{
	if (!bar)
		return;
	bar->SetTopButtonLength(button);
	bar->SetBottomButtonLength(button);
	HBITMAP bk[4], th[4];
	for (int i = 0; i < 4; ++i) {
		bk[i] = SkinBitmap(background[i]);
		th[i] = SkinBitmap(thumb[i]);
	}
	bar->SetBkImages(bk[0], bk[1], bk[2], bk[3]);
	bar->SetThumbImages(th[0], th[1], th[2], th[3]);
	// The bar keeps copies.
	for (int i = 0; i < 4; ++i) {
		if (bk[i])
			DeleteObject(bk[i]);
		if (th[i])
			DeleteObject(th[i]);
	}
}

} // namespace

BEGIN_MESSAGE_MAP(CContactsWnd, CUIWnd)
	ON_WM_CREATE()
	ON_WM_SIZE()
	ON_WM_DESTROY()
END_MESSAGE_MAP()

CContactsWnd::CContactsWnd(ContactsHost *host) : m_tree(host) {}

CContactsWnd::~CContactsWnd() = default;

int CContactsWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	CRect area;
	// Without the placeholder, the tree is created with an empty rectangle, and OnSize cannot
	// place it either.
	if (CRectCtrl *placeholder = GetRectChild(IDC_RECT_Contacts))
		area = placeholder->GetRect();
	// A tree that fails to create fails the whole window.
	if (!m_tree.Create(kTreeStyle, area, this, kTreeId))
		return -1;
	// Skinning waits until after Create because the scroll bars belong to the tree.
	SkinScrollBars();
	m_tree.SetGroupIcons(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(kCollapsedGroupIcon)),
	                     LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(kExpandedGroupIcon)));
	m_tree.SetBkColor(0xFFFFFF);
	m_tree.SetItemHeight(CContactsTree::kGroupItemHeight);
	return 0;
}

void CContactsWnd::SkinScrollBars()
{
	static const wchar_t *const hBack[4] = {L"HScrollBar_N.bmp", L"HScrollBar_H.bmp", L"HScrollBar_S.bmp",
	                                        L"HScrollBar_D.bmp"};
	static const wchar_t *const hThumb[4] = {L"HScrollBarThumb_N.bmp", L"HScrollBarThumb_H.bmp",
	                                         L"HScrollBarThumb_S.bmp", L"HScrollBarThumb_D.bmp"};
	static const wchar_t *const vBack[4] = {L"ScrollBar_N.bmp", L"ScrollBar_H.bmp", L"ScrollBar_S.bmp",
	                                        L"ScrollBar_D.bmp"};
	static const wchar_t *const vThumb[4] = {L"ScrollBarThumb_N.bmp", L"ScrollBarThumb_H.bmp", L"ScrollBarThumb_S.bmp",
	                                         L"ScrollBarThumb_D.bmp"};
	SetBarImages(m_tree.GetHorScrollBar(), hBack, hThumb, kScrollButtonLength);
	SetBarImages(m_tree.GetVerScrollBar(), vBack, vThumb, kScrollButtonLength);
}

void CContactsWnd::OnSize(UINT nType, int cx, int cy)
{
	CUIWnd::OnSize(nType, cx, cy);
	CRectCtrl *placeholder = GetRectChild(IDC_RECT_Contacts);
	// OnSize can arrive before OnCreate has made the tree, hence the window check.
	if (!placeholder || !m_tree.GetSafeHwnd())
		return;
	const CRect area = placeholder->GetRect();
	m_tree.MoveWindow(&area, TRUE);
	m_tree.Invalidate();
}

void CContactsWnd::OnDestroy()
{
	CUIWnd::OnDestroy();
	m_tree.DeleteAllContacts();
}

bool CContactsWnd::FindContactName(const std::string &uri, std::string &name) const
{
	const ContactItemData *data = m_tree.GetContactData(m_tree.FindContact(uri));
	if (!data)
		return false;
	name = WideToAnsi(data->strDisplayName);
	return true;
}

std::unordered_set<std::string> CContactsWnd::ShownContacts() const
{
	std::unordered_set<std::string> shown;
	// Two levels are walked: groups at the root and contacts as their children. Children without
	// contact data are skipped.
	for (HTREEITEM group = m_tree.GetRootItem(); group; group = m_tree.GetNextSiblingItem(group))
		for (HTREEITEM child = m_tree.GetChildItem(group); child; child = m_tree.GetNextSiblingItem(child))
			if (const ContactItemData *data = m_tree.GetContactData(child))
				shown.insert(WideToAnsi(data->strSipUri));
	return shown;
}

void CContactsWnd::LoadGroups()
{
	std::string error;
	theDatabase().Exec("select * from Groups", &CContactsWnd::OnGroupRow, this, error);
}

int CContactsWnd::OnGroupRow(void *argument, int columns, char **values, char **names)
{
	auto *self = static_cast<CContactsWnd *>(argument);
	const char *value = Column(columns, values, names, "GroupName");
	// NULL or empty names are skipped. Returning 0 lets the query go on to the next row.
	if (!value || !*value)
		return 0;
	const CString label = AnsiToWide(TavUtility().Base64Decode(value));
	// A tree filled before (while signed out) keeps its groups once.
	if (!label.IsEmpty() && !self->m_tree.FindGroup(label))
		self->m_tree.AppendGroupItem(label);
	return 0;
}

void CContactsWnd::LoadContacts()
{
	TavSQL &db = theDatabase();
	// Every stored subscribe id is reset before any row is read, so watches from an earlier
	// sign-in are forgotten.
	db.Exec("update Contacts set subscribeid=0");
	m_defaultGroupLabel = WideToAnsi(CContactsTree::DefaultGroupLabel());
	std::string error;
	// The set is seeded with the URIs already shown, so rows for them add nothing, and two rows
	// with the same URI add only one item.
	m_loadedUris = ShownContacts();
	m_tree.BeginFill();
	db.Exec("select * from Contacts", &CContactsWnd::OnContactRow, this, error);
	m_tree.EndFill();
	// Cleared so the set holds nothing outside a load.
	m_loadedUris.clear();
}

int CContactsWnd::OnContactRow(void *argument, int columns, char **values, char **names)
{
	auto *self = static_cast<CContactsWnd *>(argument);
	const char *subscribed = Column(columns, values, names, "subscribed");
	const bool subscribe = subscribed && DecimalValue(subscribed) != 0;
	const std::string first = Decoded(columns, values, names, "FirstName");
	const std::string last = Decoded(columns, values, names, "LastName");
	const std::string nick = Decoded(columns, values, names, "NickName");
	std::string group = Decoded(columns, values, names, "GroupName");
	const std::string icon = Decoded(columns, values, names, "Icon");
	const char *uriValue = Column(columns, values, names, "SIPUri");
	const std::string uri = uriValue ? uriValue : "";
	// Rows stored under the default group's fixed name are shown under its current label.
	if (group == CContactsTree::kDefaultGroupName)
		group = self->m_defaultGroupLabel;
	// A row whose URI is already shown adds no item, but if its subscribed value is non-zero it is
	// still subscribed below.
	if (self->m_loadedUris.insert(uri).second)
		self->m_tree.InsertContactItem(CContactsTree::DisplayName(first, last, nick), uri, group, icon, "");
	if (subscribe)
		self->m_tree.SubscribePresence(uri);
	return 0;
}
