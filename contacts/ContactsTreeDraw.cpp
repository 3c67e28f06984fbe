// The rows of the contacts tree: a group row with its group icon and name, a contact row with the avatar and
// three lines (name, SIP URI, status), separated by grey lines, the selected row tinted.
#include "contacts/ContactsTree.h"

#include "contacts/ContactItemData.h"

#include "win/DC.h"
#include "win/Font.h"
#include "win/Pen.h"

namespace {

// All text rows are drawn in this face.
constexpr const wchar_t *kFace = L"Tahoma";
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr int kGroupIconSize = 16;
constexpr int kGroupIconTop = 8;
constexpr int kGroupTextLeft = 20;
constexpr int kAvatarSize = 50;
constexpr int kAvatarTop = 5;
constexpr int kContactTextLeft = 60;

// The heights are character heights in pixels. Top and bottom are offsets from the row's top edge,
// and placement is the vertical DrawText flag.
struct TextLine {
	int height;
	bool italic;
	COLORREF colour;
	int top;
	int bottom;
	UINT placement;
};
// The three contact lines stack at 6 to 22, 24 to 38 and 40 to 56 pixels, beside the 50-pixel
// avatar that starts 5 pixels down.
constexpr TextLine kNameLine{13, false, 0x757575, 6, 22, DT_TOP};
constexpr TextLine kUriLine{11, true, 0xAFA698, 24, 38, DT_VCENTER};
constexpr TextLine kStatusLine{11, true, 0x757575, 40, 56, DT_VCENTER};

void MakeFont(CFont &font, int height, bool italic)
{
	// A negative height asks GDI for the character height rather than the cell height.
	font.CreateFont(-height, 0, 0, 0, FW_NORMAL, italic ? 1 : 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kFace);
}

void DrawLine(CDC &dc, const CString &text, const TextLine &line, const CRect &row, int left)
{
	CFont font;
	MakeFont(font, line.height, line.italic);
	// The previous font is selected back before the local one is destroyed.
	CFont *old = dc.SelectObject(&font);
	dc.SetTextColor(line.colour);
	// The box runs to the row's right edge, and any longer text ends in an ellipsis.
	CRect box(left, row.top + line.top, row.right, row.top + line.bottom);
	dc.DrawText(text, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | line.placement);
	dc.SelectObject(old);
}

} // namespace

int CContactsTree::DrawItem(CDC *pDC, HTREEITEM hItem)
{
	CRect row, label;
	// FALSE gives the whole row and TRUE gives only the label, whose left edge places the icons
	// and the text.
	if (!pDC || !GetItemRect(hItem, &row, FALSE) || !GetItemRect(hItem, &label, TRUE))
		return 0;
	CDC &dc = *pDC;
	// Restoring the saved state undoes the background mode and text colour set below.
	const int saved = dc.SaveDC();
	{
		CPen pen(PS_SOLID, 1, kLineColour);
		CPen *oldPen = dc.SelectObject(&pen);
		// Grey lines are drawn on the top and bottom pixel rows, and the fill covers only the rows
		// between them.
		dc.MoveTo(row.left, row.top);
		dc.LineTo(row.right, row.top);
		dc.MoveTo(row.left, row.bottom - 1);
		dc.LineTo(row.right, row.bottom - 1);
		dc.SelectObject(oldPen);
	}
	const bool selected = (GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0;
	CRect fill(row.left, row.top + 1, row.right, row.bottom - 1);
	dc.FillSolidRect(&fill, selected ? kSelectionColour : kWhite);
	dc.SetBkMode(TRANSPARENT);

	// Top-level items are groups; every other item is a contact.
	if (!GetParentItem(hItem)) {
		const bool expanded = (GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
		if (HICON icon = expanded ? m_hExpandedIcon : m_hCollapsedIcon)
			DrawIconEx(dc.GetSafeHdc(), label.left, row.top + kGroupIconTop, icon, kGroupIconSize, kGroupIconSize, 0,
			           nullptr, DI_NORMAL);
		CFont font;
		MakeFont(font, 13, false);
		CFont *old = dc.SelectObject(&font);
		dc.SetTextColor(kBlack);
		CRect box(label.left + kGroupTextLeft, row.top, row.right, row.bottom);
		dc.DrawText(GetItemText(hItem), &box, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
		dc.SelectObject(old);
	} else if (const ContactItemData *data = GetContactData(hItem)) {
		// A contact without an icon still has its text at the same 60-pixel offset.
		if (data->hIcon)
			DrawIconEx(dc.GetSafeHdc(), label.left, row.top + kAvatarTop, data->hIcon, kAvatarSize, kAvatarSize, 0,
			           nullptr, DI_NORMAL);
		const int left = label.left + kContactTextLeft;
		DrawLine(dc, data->strDisplayName, kNameLine, row, left);
		DrawLine(dc, data->strSipUri, kUriLine, row, left);
		DrawLine(dc, data->strStatus, kStatusLine, row, left);
	}
	dc.RestoreDC(saved);
	return 0;
}
