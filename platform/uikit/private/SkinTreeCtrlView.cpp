/*
 * Lays out, paints, scrolls and hit-tests the skinned tree. Impl holds the nodes, the cached rows
 * with their top, height and level, the scroll offsets and the two scroll bars. Changes to
 * expansion or heights set rowsDirty and call Relayout, which sizes and shows the bars and clamps
 * the offsets. All geometry starts from ViewRect and LabelLeft. GetItemRect, HitTest, ButtonRect
 * and DrawItem turn content positions into client ones by subtracting scrollY and scrollX. Paint
 * collects the handles to draw first, then calls DrawItem for each while impl.painter points at
 * its QPainter.
 */
#include "uikit/SkinTreeCtrl.h"

#include "uikit/ScrollBarEx.h"
#include "uikit/private/PainterDC.h"
#include "uikit/private/ScrollBarAccess.h"
#include "uikit/private/SkinModel.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/SkinTreeCtrlImpl.h"
#include "uikit/private/StatePainter.h"
#include "uikit/private/TreeAccess.h"
#include "win/Edit.h"
#include "win/layers_only/QtBridge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace uikit::tree;

namespace uikit {

QFont TreeAccess::Font(const CSkinTreeCtrl &tree, bool selected)
{
	// Selected items use the skin's pressed-state font, others its normal font; with no skin both
	// get the registry default.
	const auto &skin = tree.m_impl->skin;
	if (!skin)
		return SkinRegistry::defaultFont();
	return ControlFont(*skin, selected ? StatePressed : StateNormal, false);
}

CRect TreeAccess::ViewRect(const CSkinTreeCtrl &tree)
{
	CRect client;
	// Only visible bars are subtracted: the vertical bar takes vBarWidth, the horizontal one
	// DefaultScrollBarWidth. For example, a 200-wide client with a visible 12-wide vertical bar
	// leaves a view ending at 188.
	tree.GetClientRect(&client);
	const auto &impl = *tree.m_impl;
	if (impl.vBar && impl.vBar->IsWindowVisible())
		client.right -= impl.vBarWidth;
	if (impl.hBar && impl.hBar->IsWindowVisible())
		client.bottom -= DefaultScrollBarWidth;
	return client;
}

void TreeAccess::Paint(CSkinTreeCtrl &tree, QPainter &painter)
{
	auto &impl = *tree.m_impl;
	const CRect view = ViewRect(tree);
	painter.fillRect(QRect(view.left, view.top, view.Width(), view.Height()), ToQColor(tree.GetBkColor()));
	// Layout runs before rows are read so that changes marked by rowsDirty are in the rows used
	// below.
	impl.layout();
	painter.setClipRect(QRect(view.left, view.top, view.Width(), view.Height()));
	// DrawItem draws only while this is set; it is cleared at the end so calls outside Paint
	// return at once.
	impl.painter = &painter;
	// Rows may be deleted by a derived DrawItem: work from handles.
	std::vector<HTREEITEM> shown;
	// In flat mode rows start at the one under scrollY and follow TVGN_NEXT until an item has no
	// rectangle or starts below the view.
	if (impl.flat) {
		impl.trimFlatNodes();
		for (HTREEITEM h = FlatAccess::RowAt(tree, impl.scrollY); h; h = tree.GetNextItem(h, TVGN_NEXT)) {
			CRect r;
			if (!tree.GetItemRect(h, &r, FALSE) || r.top >= view.bottom)
				break;
			shown.push_back(h);
		}
	}
	// A row is kept when it overlaps the band scrollY to scrollY plus view height. With scrollY 40
	// and height 100, a row at top 130 and height 20 is kept; one at top 140 is not.
	for (const Row &row : impl.rows)
		if (row.top + row.height > impl.scrollY && row.top < impl.scrollY + view.Height())
			shown.push_back(row.node->handle);
	for (HTREEITEM h : shown) {
		// An earlier DrawItem in this loop may have deleted this item.
		if (!impl.find(h))
			continue;
		WithPainterDC(painter, tree.m_hWnd, [&](CDC *dc) { tree.DrawItem(dc, h); });
	}
	impl.painter = nullptr;
}

void TreeAccess::SetScrollBarImages(CSkinTreeCtrl &tree, bool vertical, const QImage background[StateCount],
                                    const QImage thumb[StateCount])
{
	// Either bar may not exist yet; the images are then dropped.
	CScrollBarEx *bar = vertical ? tree.GetVerScrollBar() : tree.GetHorScrollBar();
	if (bar)
		ScrollBarAccess::SetImages(*bar, background, thumb);
}

} // namespace uikit

// ---- selection, expansion, geometry ----

BOOL CSkinTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	// A null handle is allowed and clears the drop highlight or the caret; an unknown non-null
	// handle fails.
	if (hItem && !n)
		return FALSE;
	if (nCode == TVGN_DROPHILITE) {
		// The drop flag moves from the previous node to the new one, so at most one node carries
		// it.
		if (s.dropHilite)
			s.dropHilite->state &= ~TVIS_DROPHILITED;
		s.dropHilite = n;
		if (n)
			n->state |= TVIS_DROPHILITED;
		Invalidate();
		return TRUE;
	}
	if (nCode == TVGN_FIRSTVISIBLE) {
		if (!n)
			return FALSE;
		// The item is made visible and then scrolled to the top of the view; ScrollTo's clamp may
		// stop short near the end of the content.
		EnsureVisible(hItem);
		if (const Row *row = s.rowOf(n))
			uikit::TreeAccess::ScrollTo(*this, row->top);
		return TRUE;
	}
	// Codes other than caret, drop highlight and first visible are refused.
	if (nCode != TVGN_CARET)
		return FALSE;
	return uikit::TreeAccess::SelectBy(*this, hItem, TVC_UNKNOWN);
}

BOOL CSkinTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	if (!n || !Impl::hasChildren(n))
		return FALSE;
	const bool open = Impl::expanded(n);
	bool wantOpen = open;
	// Only the low two bits pick the action; a value matching none of the three fails.
	switch (nCode & 0x3) {
	case TVE_EXPAND:
		wantOpen = true;
		break;
	case TVE_COLLAPSE:
		wantOpen = false;
		break;
	case TVE_TOGGLE:
		wantOpen = !open;
		break;
	default:
		return FALSE;
	}
	// No change in state returns FALSE without relayout.
	if (wantOpen == open)
		return FALSE;
	if (wantOpen) {
		// EXPANDEDONCE is set on expand and is left in place on collapse.
		n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
	} else {
		n->state &= ~TVIS_EXPANDED;
		// An edit inside the hidden subtree is cancelled; an edit of the collapsed item itself
		// stays open.
		if (s.editNode && s.editNode != n && s.contains(n, s.editNode))
			EndEditLabelNow(TRUE);
		// A selection hidden by the collapse moves to the collapsed item.
		if (s.caret && s.caret != n && s.contains(n, s.caret))
			uikit::TreeAccess::SelectBy(*this, n->handle, TVC_UNKNOWN);
	}
	s.rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

HTREEITEM CSkinTreeCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
	TVHITTESTINFO info;
	info.pt = pt;
	// Flags are copied out only when the caller asked for them.
	HTREEITEM h = HitTest(&info);
	if (pFlags)
		*pFlags = info.flags;
	return h;
}

HTREEITEM CSkinTreeCtrl::HitTest(TVHITTESTINFO *info) const
{
	if (!info)
		return nullptr;
	const Impl &s = *m_impl;
	info->hItem = nullptr;
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	// Sides are tested in the order above, below, left, right, so a point above and left of the
	// view reports TVHT_ABOVE.
	if (info->pt.y < view.top) {
		info->flags = TVHT_ABOVE;
		return nullptr;
	}
	if (info->pt.y >= view.bottom) {
		info->flags = TVHT_BELOW;
		return nullptr;
	}
	if (info->pt.x < view.left) {
		info->flags = TVHT_TOLEFT;
		return nullptr;
	}
	if (info->pt.x >= view.right) {
		info->flags = TVHT_TORIGHT;
		return nullptr;
	}
	s.layout();
	// Converts the client y to content coordinates, where rows keep their tops.
	const int y = info->pt.y + s.scrollY;
	HTREEITEM hit = nullptr;
	if (s.flat) {
		hit = uikit::FlatAccess::RowAt(*this, y);
	} else {
		for (const Row &row : s.rows)
			if (y >= row.top && y < row.top + row.height) {
				hit = row.node->handle;
				break;
			}
	}
	if (hit) {
		info->hItem = hit;
		CRect label;
		GetItemRect(hit, &label, TRUE);
		const CRect button = uikit::TreeAccess::ButtonRect(*this, hit);
		// x is classified in order: button, left of the text is indent, inside the text is label,
		// beyond it is right. The label rectangle here is text-only, so its width follows the
		// text.
		if (!button.IsRectEmpty() && info->pt.x >= button.left && info->pt.x < button.right)
			info->flags = TVHT_ONITEMBUTTON;
		else if (info->pt.x < label.left)
			info->flags = TVHT_ONITEMINDENT;
		else if (info->pt.x < label.right)
			info->flags = TVHT_ONITEMLABEL;
		else
			info->flags = TVHT_ONITEMRIGHT;
		return info->hItem;
	}
	info->flags = TVHT_NOWHERE;
	return nullptr;
}

BOOL CSkinTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
	Impl &s = *m_impl;
	Node *n = s.find(hItem);
	if (!n)
		return FALSE;
	// Each collapsed ancestor below the root is opened; rows are marked dirty only when one
	// changed.
	for (Node *p = n->parent; p && p != &s.root; p = p->parent) {
		if (!Impl::expanded(p)) {
			p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
			s.rowsDirty = true;
		}
	}
	// Relayout runs first so ViewRect below reflects bars shown or hidden by the expansion.
	uikit::TreeAccess::Relayout(*this);
	const Row *row = s.rowOf(n);
	if (!row)
		return FALSE;
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	// Scrolls as little as needed: a row above the view aligns to its top, one below aligns to its
	// bottom. With scrollY 0, view height 100 and a row at 120 of height 20, the new offset is 40.
	if (row->top < s.scrollY)
		uikit::TreeAccess::ScrollTo(*this, row->top);
	else if (row->top + row->height > s.scrollY + view.Height())
		uikit::TreeAccess::ScrollTo(*this, row->top + row->height - view.Height());
	return TRUE;
}

BOOL CSkinTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
	const Impl &s = *m_impl;
	const Node *n = s.find(hItem);
	// Fails for unknown handles, a null output and items under a collapsed ancestor.
	if (!n || !lpRect || !s.isVisibleRow(n))
		return FALSE;
	const Row *row = s.rowOf(n);
	if (!row)
		return FALSE;
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	// Content top minus the scroll offset, shifted to the view's top edge.
	const int top = row->top - s.scrollY + view.top;
	if (!bTextOnly) {
		*lpRect = CRect(view.left, top, view.right, top + row->height);
		return TRUE;
	}
	const int left = view.left - s.scrollX + uikit::TreeAccess::LabelLeft(*this, row->level);
	// Measured in the font the item is drawn with, so the caret item uses the selected font. The
	// width is the text advance plus 6.
	const QFontMetrics metrics(uikit::TreeAccess::Font(*this, n == s.caret));
	const int width = metrics.horizontalAdvance(QString::fromWCharArray(n->text.GetString())) + 6;
	*lpRect = CRect(left, top, left + width, top + row->height);
	return TRUE;
}

UINT CSkinTreeCtrl::GetVisibleCount() const
{
	const CRect view = uikit::TreeAccess::ViewRect(*this);
	// Counts whole standard-height rows: a 100-high view with 18-high rows gives 5. The inner max
	// keeps a zero height from dividing by zero.
	return UINT(std::max(0, view.Height() / std::max(1, m_impl->standardHeight())));
}

// ---- look ----

BOOL CSkinTreeCtrl::SetItemHeight(SHORT cyHeight)
{
	// Zero or negative is stored as -1.
	m_impl->itemHeight = cyHeight > 0 ? cyHeight : -1;
	m_impl->rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

SHORT CSkinTreeCtrl::GetItemHeight() const { return SHORT(m_impl->standardHeight()); }

BOOL CSkinTreeCtrl::SetItemHeightEx(HTREEITEM hItem, UINT nHeight)
{
	Node *n = m_impl->find(hItem);
	if (!n || m_impl->flat)
		return FALSE;
	// Capped at 0x7FFF so the height still fits the SHORT range; per-item heights are refused in
	// flat mode.
	n->height = int(std::min<UINT>(nHeight, 0x7FFF));
	m_impl->rowsDirty = true;
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

UINT CSkinTreeCtrl::GetItemHeightEx(HTREEITEM hItem) const
{
	const Node *n = m_impl->find(hItem);
	return n ? UINT(m_impl->heightOf(n)) : 0;
}

COLORREF CSkinTreeCtrl::SetBkColor(COLORREF clr)
{
	// Returns the previous effective color, which is white when none was set.
	const COLORREF old = GetBkColor();
	m_impl->bkColor = clr;
	Invalidate();
	return old;
}

COLORREF CSkinTreeCtrl::GetBkColor() const { return m_impl->bkColor.value_or(RGB(255, 255, 255)); }

COLORREF CSkinTreeCtrl::SetTextColor(COLORREF clr)
{
	const COLORREF old = GetTextColor();
	m_impl->textColor = clr;
	Invalidate();
	return old;
}

COLORREF CSkinTreeCtrl::GetTextColor() const
{
	// Precedence is an explicit color, then the skin's normal text color, then black.
	if (m_impl->textColor)
		return *m_impl->textColor;
	if (m_impl->skin)
		return uikit::ToColorRef(uikit::ControlTextColor(*m_impl->skin, uikit::StateNormal, false));
	return RGB(0, 0, 0);
}

UINT CSkinTreeCtrl::GetIndent() const { return UINT(m_impl->indent); }

BOOL CSkinTreeCtrl::SetIndent(UINT nIndent)
{
	// Capped at 1000. This only repaints; the bars are not resized until the next Relayout.
	m_impl->indent = int(std::min<UINT>(nIndent, 1000));
	Invalidate();
	return TRUE;
}

void CSkinTreeCtrl::SetRedraw(BOOL bRedraw)
{
	if (m_hWnd)
		SendMessage(WM_SETREDRAW, WPARAM(bRedraw));
}

CScrollBarEx *CSkinTreeCtrl::GetHorScrollBar() const { return m_impl->hBar.get(); }

CScrollBarEx *CSkinTreeCtrl::GetVerScrollBar() const { return m_impl->vBar.get(); }

void CSkinTreeCtrl::SetVerScrollBarWidth(int nWidth)
{
	// Kept between 1 and 200 pixels.
	m_impl->vBarWidth = std::clamp(nWidth, 1, 200);
	uikit::TreeAccess::Relayout(*this);
}

// ---- drawing ----

int CSkinTreeCtrl::DrawItem(CDC *, HTREEITEM hItem)
{
	Impl &s = *m_impl;
	QPainter *painter = s.painter;
	const Node *n = s.find(hItem);
	// Draws only during Paint, through the stored QPainter; the CDC argument is not used.
	if (!painter || !n)
		return 0;
	CRect r, t;
	if (!GetItemRect(hItem, &r, FALSE) || !GetItemRect(hItem, &t, TRUE))
		return 0;
	const QRect row(r.left, r.top, r.Width(), r.Height());
	const bool fullRow = (GetStyle() & TVS_FULLROWSELECT) != 0;
	// The highlight covers the whole row with TVS_FULLROWSELECT, otherwise only the text
	// rectangle.
	const QRect band = fullRow ? row : QRect(t.left, t.top, t.Width(), t.Height());
	// Focus in the label editor counts as tree focus, so the edited item stays highlighted.
	const bool focused = GetFocus() == this || (s.edit && GetFocus() == s.edit.get());
	const bool selected = n == s.caret && (focused || (GetStyle() & TVS_SHOWSELALWAYS));
	const bool dropTarget = n == s.dropHilite;
	const uikit::SkinControl *skin = s.skin.get();
	auto fillBand = [&](bool isImage, const QString &image, const QString &colorId, const QColor &fallback) {
		if (isImage) {
			uikit::DrawSkinImage(*painter, uikit::SkinRegistry::image(image), band, true, QPoint(band.width() / 2, 0));
			return;
		}
		painter->fillRect(band, uikit::SkinRegistry::color(colorId, fallback));
	};
	const QColor defaultSelection(0x33, 0x66, 0xCC);
	// Selection and drop target share one look. The hot highlight needs a skin that enables it.
	if (selected || dropTarget) {
		if (skin)
			fillBand(skin->selectedBackgroundIsImage, skin->selectedBackgroundImage, skin->selectedBackgroundColorId,
			         defaultSelection);
		else
			painter->fillRect(band, defaultSelection);
	} else if (n == s.hot && skin && skin->highlightBackgroundEnabled) {
		fillBand(skin->highlightBackgroundIsImage, skin->highlightBackgroundImage, skin->highlightBackgroundColorId,
		         QColor(0xE8, 0xF0, 0xFF));
	}
	if (skin && skin->itemLineEnabled) {
		painter->setPen(uikit::SkinRegistry::color(skin->itemLineColorId, QColor(0xC0, 0xC0, 0xC0)));
		painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
	}
	const CRect button = uikit::TreeAccess::ButtonRect(*this, hItem);
	// A skin glyph is centered on the button. Without one, a 9x9 box gets a minus, plus a vertical
	// stroke when collapsed.
	if (!button.IsRectEmpty()) {
		const bool open = Impl::expanded(n);
		const QImage glyph =
		    skin ? uikit::SkinRegistry::image(open ? skin->expandedImage : skin->collapseImage) : QImage();
		const QRect box(button.left, button.top, button.Width(), button.Height());
		if (!glyph.isNull()) {
			painter->drawImage(box.center() - QPoint(glyph.width() / 2, glyph.height() / 2), glyph);
		} else {
			const QRect square(box.center().x() - 4, box.center().y() - 4, 9, 9);
			painter->setPen(QColor(0x80, 0x80, 0x80));
			painter->setBrush(Qt::white);
			painter->drawRect(square.adjusted(0, 0, -1, -1));
			painter->setPen(Qt::black);
			painter->drawLine(square.left() + 2, square.center().y(), square.right() - 2, square.center().y());
			if (!open)
				painter->drawLine(square.center().x(), square.top() + 2, square.center().x(), square.bottom() - 2);
		}
	}
	// Text color order: selected uses pressed or white, hot uses highlight, and a disabled window
	// with a skin overrides both.
	QColor text = uikit::ToQColor(GetTextColor());
	if (selected || dropTarget) {
		if (skin)
			text = uikit::ControlTextColor(*skin, uikit::StatePressed, false);
		else
			text = Qt::white;
	} else if (n == s.hot && skin) {
		text = uikit::ControlTextColor(*skin, uikit::StateHighlight, false);
	}
	if (!IsWindowEnabled() && skin)
		text = uikit::ControlTextColor(*skin, uikit::StateDisabled, false);
	// The item being edited keeps its background and button but gets no text, since the edit box
	// covers it.
	if (n == s.editNode)
		return 0;
	painter->setFont(uikit::TreeAccess::Font(*this, selected));
	painter->setPen(text);
	// Text starts 3 pixels into the label and may run to the row's right edge.
	painter->drawText(QRect(t.left + 3, t.top, std::max(0, int(r.right - t.left - 3)), t.Height()),
	                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
	                  QString::fromWCharArray(n->text.GetString()));
	return 0;
}

// ---- the kit's own steps ----

namespace uikit {

int TreeAccess::LabelLeft(const CSkinTreeCtrl &tree, int level)
{
	const bool atRoot = (tree.GetStyle() & TVS_LINESATROOT) != 0;
	// With TVS_LINESATROOT every level is one indent deeper. Indent 19, level 1 gives 19 × 2 + 2 =
	// 40.
	return tree.m_impl->indent * (level + (atRoot ? 1 : 0)) + 2;
}

CRect TreeAccess::ButtonRect(const CSkinTreeCtrl &tree, HTREEITEM hItem)
{
	const auto &s = *tree.m_impl;
	const Node *n = s.find(hItem);
	if (!n || !(tree.GetStyle() & TVS_HASBUTTONS) || !CSkinTreeCtrl::Impl::hasChildren(n))
		return CRect();
	const Row *row = s.rowOf(n);
	if (!row)
		return CRect();
	const bool atRoot = (tree.GetStyle() & TVS_LINESATROOT) != 0;
	// Top-level items get no button unless TVS_LINESATROOT is set.
	if (row->level == 0 && !atRoot)
		return CRect();
	const CRect view = ViewRect(tree);
	const int labelLeft = view.left - s.scrollX + LabelLeft(tree, row->level);
	const int top = row->top - s.scrollY + view.top;
	// The button is one indent wide and ends 2 pixels left of the label: label left 40 and indent
	// 19 give x 19 to 38.
	return CRect(labelLeft - 2 - s.indent, top, labelLeft - 2, top + row->height);
}

void TreeAccess::Relayout(CSkinTreeCtrl &tree)
{
	auto &s = *tree.m_impl;
	// With redraw off (many items changing at once) the layout waits for redraw to come back on.
	if (!tree.m_hWnd || !s.vBar || !s.hBar || !s.redraw)
		return;
	CRect client;
	tree.GetClientRect(&client);
	const int content = s.contentHeight();
	bool needV = content > client.Height();
	// The widest label decides the horizontal bar.
	int widest = 0;
	for (const Row &row : s.rows) {
		// Each row is measured in its own drawing font plus an 8-pixel margin to find the widest
		// label.
		const QFontMetrics metrics(Font(tree, row.node == s.caret));
		widest =
		    std::max(widest, LabelLeft(tree, row.level) +
		                         metrics.horizontalAdvance(QString::fromWCharArray(row.node->text.GetString())) + 8);
	}
	const bool fullRow = (tree.GetStyle() & TVS_FULLROWSELECT) != 0;
	// With full-row select the horizontal bar is never shown.
	bool needH = !fullRow && widest > client.Width() - (needV ? s.vBarWidth : 0);
	// A horizontal bar takes height, which may now require the vertical bar.
	if (needH && !needV)
		needV = content > client.Height() - DefaultScrollBarWidth;
	const int viewW = std::max<int>(0, client.Width() - (needV ? s.vBarWidth : 0));
	const int viewH = std::max<int>(0, client.Height() - (needH ? DefaultScrollBarWidth : 0));
	s.vBar->MoveWindow(client.right - s.vBarWidth, 0, s.vBarWidth, viewH);
	s.vBar->ShowWindow(needV ? SW_SHOW : SW_HIDE);
	s.hBar->MoveWindow(0, client.bottom - DefaultScrollBarWidth, viewW, DefaultScrollBarWidth);
	s.hBar->ShowWindow(needH ? SW_SHOW : SW_HIDE);
	// Offsets are clamped to the new content; scrollX resets to 0 when there is no horizontal bar.
	s.scrollY = std::clamp(s.scrollY, 0, std::max(0, content - viewH));
	s.scrollX = needH ? std::clamp(s.scrollX, 0, std::max(0, widest - viewW)) : 0;
	// The range ends at content - 1 with a page of viewH, matching the clamp above.
	s.vBar->SetScrollRange(0, std::max(0, content - 1), FALSE);
	s.vBar->SetPageSize(viewH);
	s.vBar->SetScrollPos(s.scrollY);
	s.hBar->SetScrollRange(0, std::max(0, widest - 1), FALSE);
	s.hBar->SetPageSize(viewW);
	s.hBar->SetScrollPos(s.scrollX);
	tree.Invalidate();
}

void TreeAccess::ScrollTo(CSkinTreeCtrl &tree, int y)
{
	auto &s = *tree.m_impl;
	const CRect view = ViewRect(tree);
	// Clamps to the content: content 500 in a 100-high view allows 0 to 400.
	s.scrollY = std::clamp(y, 0, std::max<int>(0, s.contentHeight() - view.Height()));
	if (s.vBar)
		s.vBar->SetScrollPos(s.scrollY);
	// An open editor is committed, not cancelled, since its box no longer sits over its row.
	if (s.edit)
		tree.EndEditLabelNow(FALSE);
	tree.Invalidate();
}

void TreeAccess::OnScroll(CSkinTreeCtrl &tree, bool vertical, WORD code, int pos)
{
	auto &s = *tree.m_impl;
	const CRect view = ViewRect(tree);
	// A line is one standard row vertically and 16 pixels horizontally; a page is the view's size.
	const int line = vertical ? s.standardHeight() : 16;
	const int page = vertical ? view.Height() : view.Width();
	int current = vertical ? s.scrollY : s.scrollX;
	switch (code) {
	case SB_LINEUP:
		current -= line;
		break;
	case SB_LINEDOWN:
		current += line;
		break;
	case SB_PAGEUP:
		current -= page;
		break;
	case SB_PAGEDOWN:
		current += page;
		break;
	case SB_THUMBTRACK:
	case SB_THUMBPOSITION:
		// A negative position is read as an unsigned 16-bit value: -2 becomes 65534.
		current = pos < 0 ? pos + 0x10000 : pos;
		break;
	case SB_TOP:
		current = 0;
		break;
	case SB_BOTTOM:
		// A large value that the clamp in ScrollTo or below brings down to the end.
		current = 0x7FFFFFFF / 2;
		break;
	default:
		return;
	}
	if (vertical) {
		ScrollTo(tree, current);
	} else {
		CScrollBarEx *bar = s.hBar.get();
		int lo = 0, hi = 0;
		bar->GetScrollRange(&lo, &hi);
		// After Relayout, hi + 1 - page equals widest minus the view width, the last offset that
		// still fills the view.
		s.scrollX = std::clamp(current, 0, std::max(0, hi + 1 - page));
		bar->SetScrollPos(s.scrollX);
		tree.Invalidate();
	}
}

} // namespace uikit
