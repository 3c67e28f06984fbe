/*
 * A tree view whose messages are answered by this class, with a Qt widget for its face. Create
 * makes the window, adds two CScrollBarEx children and lays them out. CreateFromSkin first stores
 * the skin control and indent, then calls Create. DefWindowProc maps TVM_ messages onto the member
 * methods. It hands mouse, keyboard, scroll and size messages to TreeAccess, which also paints
 * TreeFace. The state these parts share lives in Impl.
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

class TreeFace : public QWidget {
public:
	TreeFace(QWidget *parent, CSkinTreeCtrl *owner) : QWidget(parent), m_owner(owner) {}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		TreeAccess::Paint(*m_owner, painter);
	}

private:
	CSkinTreeCtrl *m_owner;
};

} // namespace uikit

CSkinTreeCtrl::CSkinTreeCtrl() : m_impl(std::make_unique<Impl>()) {}

CSkinTreeCtrl::~CSkinTreeCtrl()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSkinTreeCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
	if (!CWnd::Create(L"SysTreeView32", L"", dwStyle, rect, pParentWnd, nID))
		return FALSE;
	// The scroll bars are children of this window, so they can only be made after it exists.
	// Relayout then places and sizes them.
	m_impl->vBar = std::make_unique<CScrollBarEx>();
	m_impl->hBar = std::make_unique<CScrollBarEx>();
	m_impl->vBar->Create(SBS_VERT, CRect(0, 0, m_impl->vBarWidth, 10), this, 0);
	m_impl->hBar->Create(SBS_HORZ, CRect(0, 0, 10, DefaultScrollBarWidth), this, 0);
	uikit::TreeAccess::Relayout(*this);
	return TRUE;
}

BOOL CSkinTreeCtrl::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd)
{
	// The tree keeps its own copy of the control, and rowsDirty makes the rows rebuild. The indent
	// is the collapse image's width + 8, but at least 16, so a 12-pixel image gives 20.
	m_impl->skin = std::make_unique<uikit::SkinControl>(control);
	m_impl->rowsDirty = true;
	const QImage button = uikit::SkinRegistry::image(control.collapseImage);
	if (!button.isNull())
		m_impl->indent = std::max(16, button.width() + 8);
	// Buttons, lines at the root and full-row selection are always on; show-selection-always
	// follows the skin.
	const DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0) |
	                    TVS_HASBUTTONS | TVS_LINESATROOT | TVS_FULLROWSELECT |
	                    (control.showSelectionAlways ? TVS_SHOWSELALWAYS : 0);
	const QRect r = control.rect;
	return Create(style, CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), pParentWnd,
	              UINT(control.id));
}

QWidget *CSkinTreeCtrl::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	return new orvane::win::WindowBridge<uikit::TreeFace>(this, parent, this);
}

LRESULT CSkinTreeCtrl::Notify(UINT code, NMHDR *header)
{
	// Without a window there is no parent to tell, so the notification yields 0.
	if (!m_hWnd)
		return 0;
	return orvane::win::NotifyParent(*this, code, header);
}

// ---- the window procedure ----

LRESULT CSkinTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	Impl &s = *m_impl;
	// The point is decoded from lParam for every message but used only by the mouse cases.
	const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
	switch (message) {
	case TVM_INSERTITEMW:
		return ptrResult(InsertItem(reinterpret_cast<const TVINSERTSTRUCTW *>(lParam)));
	case TVM_DELETEITEM:
		return DeleteItem(itemOf(lParam));
	case TVM_EXPAND:
		return Expand(itemOf(lParam), UINT(wParam));
	case TVM_GETITEMRECT: {
		auto *rect = reinterpret_cast<RECT *>(lParam);
		if (!rect)
			return FALSE;
		// The item comes in the rectangle's first bytes.
		HTREEITEM h = nullptr;
		// The handle is copied out bytewise because the RECT's first bytes hold an HTREEITEM, not
		// coordinates; GetItemRect then overwrites the same RECT.
		std::memcpy(&h, rect, sizeof h);
		return GetItemRect(h, rect, BOOL(wParam));
	}
	case TVM_GETCOUNT:
		return GetCount();
	case TVM_GETINDENT:
		return GetIndent();
	case TVM_SETINDENT:
		return SetIndent(UINT(wParam));
	case TVM_GETNEXTITEM:
		return ptrResult(GetNextItem(itemOf(lParam), UINT(wParam)));
	case TVM_SELECTITEM:
		return Select(itemOf(lParam), UINT(wParam));
	case TVM_GETVISIBLECOUNT:
		return GetVisibleCount();
	case TVM_HITTEST:
		return ptrResult(HitTest(reinterpret_cast<TVHITTESTINFO *>(lParam)));
	case TVM_ENSUREVISIBLE:
		return EnsureVisible(itemOf(lParam));
	case TVM_ENDEDITLABELNOW:
		return EndEditLabelNow(BOOL(wParam));
	case TVM_SETITEMHEIGHT: {
		// As with the native message, the previous height is returned.
		const SHORT old = GetItemHeight();
		SetItemHeight(SHORT(wParam));
		return old;
	}
	case TVM_GETITEMHEIGHT:
		return GetItemHeight();
	case TVM_SETBKCOLOR:
		return LRESULT(SetBkColor(COLORREF(lParam)));
	case TVM_GETBKCOLOR:
		return LRESULT(GetBkColor());
	case TVM_SETTEXTCOLOR:
		return LRESULT(SetTextColor(COLORREF(lParam)));
	case TVM_GETTEXTCOLOR:
		return LRESULT(GetTextColor());
	case TVM_GETITEMSTATE:
		return GetItemState(itemOf(wParam), UINT(lParam));
	case TVM_GETITEMW:
		return GetItem(reinterpret_cast<TVITEMW *>(lParam));
	case TVM_SETITEMW:
		return SetItem(reinterpret_cast<const TVITEMW *>(lParam));
	case TVM_EDITLABELW: {
		CEdit *edit = EditLabel(itemOf(lParam));
		return edit ? LRESULT(reinterpret_cast<std::uintptr_t>(edit->m_hWnd)) : 0;
	}
	case WM_SETREDRAW:
		// While redraw is off, the face stops updating. Turning it back on lays out and repaints
		// once to show changes made in the meantime.
		s.redraw = wParam != 0;
		if (QWidget *face = orvane::win::WidgetOf(this))
			face->setUpdatesEnabled(s.redraw);
		if (s.redraw) {
			uikit::TreeAccess::Relayout(*this);
			Invalidate();
		}
		return 0;
	case WM_TREE_RETIRE_EDITS:
		// Edit controls set aside in retired are destroyed when this message arrives.
		s.retired.clear();
		return 0;
	case WM_SIZE:
		uikit::TreeAccess::Relayout(*this);
		return CWnd::DefWindowProc(message, wParam, lParam);
	case WM_VSCROLL:
	case WM_HSCROLL:
		uikit::TreeAccess::OnScroll(*this, message == WM_VSCROLL, LOWORD(wParam), short(HIWORD(wParam)));
		return 0;
	case WM_MOUSEWHEEL:
		// One notch (WHEEL_DELTA) scrolls three standard rows, and a positive delta moves up. With
		// a row height of 20, one notch scrolls 60 pixels.
		uikit::TreeAccess::ScrollTo(*this,
		                            s.scrollY - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * s.standardHeight() / WHEEL_DELTA);
		return 0;
	case WM_LBUTTONDOWN:
		uikit::TreeAccess::OnLeftDown(*this, pt);
		return 0;
	case WM_MOUSEMOVE:
		uikit::TreeAccess::OnMouseMove(*this, pt, (wParam & MK_LBUTTON) != 0);
		return 0;
	case WM_LBUTTONUP:
		uikit::TreeAccess::OnLeftUp(*this, pt);
		return 0;
	case WM_LBUTTONDBLCLK:
		uikit::TreeAccess::OnDoubleClick(*this, pt);
		return 0;
	case WM_RBUTTONDOWN:
		// A right-button press only takes focus; the click is reported on release as NM_RCLICK.
		SetFocus();
		return 0;
	case WM_RBUTTONUP: {
		NMHDR header;
		Notify(UINT(NM_RCLICK), &header);
		return 0;
	}
	case WM_MOUSELEAVE:
		// Repaints only when an item was hot, to clear its highlight.
		if (s.hot) {
			s.hot = nullptr;
			Invalidate();
		}
		return 0;
	case WM_TIMER:
		if (wParam == EditTimerId) {
			// The edit timer fires once. Label editing starts only when there is a caret item, no
			// editor is open and the window has TVS_EDITLABELS.
			KillTimer(EditTimerId);
			if (s.caret && !s.edit && (GetStyle() & TVS_EDITLABELS))
				EditLabel(s.caret->handle);
			return 0;
		}
		return CWnd::DefWindowProc(message, wParam, lParam);
	case WM_KEYDOWN:
		uikit::TreeAccess::OnKeyDown(*this, UINT(wParam));
		return 0;
	case WM_SETFOCUS:
	case WM_KILLFOCUS:
		Invalidate();
		return CWnd::DefWindowProc(message, wParam, lParam);
	case WM_DESTROY:
		// The label editor and retired editors are released while the window still exists, before
		// default destruction runs.
		s.edit.reset();
		s.editNode = nullptr;
		s.retired.clear();
		return CWnd::DefWindowProc(message, wParam, lParam);
	default:
		return CWnd::DefWindowProc(message, wParam, lParam);
	}
}
