/*
 * A window built from a skin window layout. PreCreateWindow finds the layout by the window's id,
 * keeps a copy and sizes the window to the layout's normal background. The bridged WindowFace
 * paints that background, nine-grid stretched when the layout resizes. On a top-level window it
 * also moves the window by its title band and resizes it by its borders. OnCreate creates a child
 * control or a rectangle entry for each layout control, in layout order. Each OnSize then moves
 * the anchored entries and renews the mask region. Close and minimize skin buttons are handled in
 * OnCommand, and modal use runs through DoModal.
 */
#include "uikit/UIWnd.h"

#include "uikit/ControlMessages.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/SkinEdit.h"
#include "uikit/SkinProgressCtrl.h"
#include "uikit/SkinStatic.h"
#include "uikit/SkinTreeCtrl.h"
#include "uikit/SliderCtrlEx.h"
#include "uikit/private/MaskRegion.h"
#include "uikit/private/SkinLog.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/Resources.h"
#include "win/layers_only/QtBridge.h"
#include "win/layers_only/ResourceStore.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <iterator>
#include <vector>

// Everything the window derives from its layout. The controls are owned here and live as long as
// the state. Border resizing starts enabled.
struct CUIWnd::State {
	std::unique_ptr<uikit::SkinWindow> skin;
	std::vector<std::unique_ptr<CWnd>> controls;
	std::vector<CRectCtrl> rects;
	bool borderResize = true;
	QImage background; // the normal background at the window's current size
};

namespace {

// Width in pixels of the band along each edge that grabs a border for resizing.
constexpr int BorderGrip = 4;

// The normal-state background at its own size; that size is the window's design size, from which
// anchored controls are moved.
QImage naturalBackground(const uikit::SkinWindow &skin)
{
	return uikit::SkinRegistry::image(skin.background.image[uikit::StateNormal]);
}

class WindowFace : public QWidget {
public:
	WindowFace(QWidget *parent, CUIWnd *owner) : QWidget(parent), m_owner(owner) {}

	const uikit::SkinWindow *skin() const { return m_owner->GetSkinWindow(); }

protected:
	// A resizing layout stretches the background around resizingPoint to the whole face. Any other
	// layout draws the background once at its own size from the top-left corner.
	void paintEvent(QPaintEvent *) override
	{
		const uikit::SkinWindow *layout = skin();
		if (!layout)
			return;
		QPainter painter(this);
		const QImage image = naturalBackground(*layout);
		if (image.isNull())
			return;
		if (layout->isResizing)
			uikit::DrawSkinImage(painter, image, rect(), true, layout->resizingPoint);
		else
			painter.drawImage(QPoint(0, 0), image);
	}

	// Edges are found only on a top-level face whose layout has a resizing border and whose owner
	// allows border resizing. Near a corner, two edges are returned.
	Qt::Edges edgesAt(const QPoint &pos) const
	{
		const uikit::SkinWindow *layout = skin();
		if (!layout || !layout->resizingBorder || !m_owner->IsBorderResizeEnabled() || !isWindow())
			return {};
		Qt::Edges edges;
		if (pos.x() < BorderGrip)
			edges |= Qt::LeftEdge;
		if (pos.x() >= width() - BorderGrip)
			edges |= Qt::RightEdge;
		if (pos.y() < BorderGrip)
			edges |= Qt::TopEdge;
		if (pos.y() >= height() - BorderGrip)
			edges |= Qt::BottomEdge;
		return edges;
	}

	void mousePressEvent(QMouseEvent *event) override
	{
		const uikit::SkinWindow *layout = skin();
		if (event->button() != Qt::LeftButton || !layout) {
			QWidget::mousePressEvent(event);
			return;
		}
		// The press remembers the edges under it, the global point and the window's geometry.
		// Every later move is measured from these, so small steps do not add up rounding errors.
		m_resizeEdges = edgesAt(event->pos());
		m_pressGlobal = event->globalPos();
		m_startGeometry = window()->geometry();
		const int band = layout->titleBarHeight;
		// Dragging never starts on a border. A title band of 0 never drags, a negative band drags
		// from anywhere, and otherwise only presses above the band drag.
		m_dragging = !m_resizeEdges && band != 0 && (band < 0 || event->pos().y() < band);
		event->accept();
	}
	void mouseMoveEvent(QMouseEvent *event) override
	{
		const QPoint delta = event->globalPos() - m_pressGlobal;
		if (m_dragging && (event->buttons() & Qt::LeftButton)) {
			window()->move(m_startGeometry.topLeft() + delta);
		} else if (m_resizeEdges && (event->buttons() & Qt::LeftButton)) {
			// Each dragged edge stops 40 pixels short of the opposite edge. For example, a
			// 100-wide window dragged 90 pixels in by its left edge moves that edge only 60.
			QRect g = m_startGeometry;
			if (m_resizeEdges & Qt::LeftEdge)
				g.setLeft(std::min(g.left() + delta.x(), g.right() - 40));
			if (m_resizeEdges & Qt::RightEdge)
				g.setRight(std::max(g.right() + delta.x(), g.left() + 40));
			if (m_resizeEdges & Qt::TopEdge)
				g.setTop(std::min(g.top() + delta.y(), g.bottom() - 40));
			if (m_resizeEdges & Qt::BottomEdge)
				g.setBottom(std::max(g.bottom() + delta.y(), g.top() + 40));
			setGeometry(g);
		} else {
			const Qt::Edges edges = edgesAt(event->pos());
			// Top-left and bottom-right corners get the falling diagonal cursor, and the other two
			// corners the rising one.
			if ((edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge)))
				setCursor(((edges & Qt::LeftEdge) != 0) == ((edges & Qt::TopEdge) != 0) ? Qt::SizeFDiagCursor
				                                                                        : Qt::SizeBDiagCursor);
			else if (edges & (Qt::LeftEdge | Qt::RightEdge))
				setCursor(Qt::SizeHorCursor);
			else if (edges)
				setCursor(Qt::SizeVerCursor);
			else
				unsetCursor();
		}
		QWidget::mouseMoveEvent(event);
	}
	void mouseReleaseEvent(QMouseEvent *event) override
	{
		// Releasing the button ends both a drag and a resize.
		m_dragging = false;
		m_resizeEdges = {};
		QWidget::mouseReleaseEvent(event);
	}

private:
	CUIWnd *m_owner;
	bool m_dragging = false;
	Qt::Edges m_resizeEdges;
	QPoint m_pressGlobal;
	QRect m_startGeometry;
};

// QRect's right() and bottom() are the last pixel inside, while CRect's are one past it, so width
// and height are added to the top-left.
CRect toCRect(const QRect &r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

// Where a layout entry goes when its window grows by (dx, dy) from its background's size.
QRect anchored(const QRect &original, const uikit::LayoutMode &mode, int dx, int dy)
{
	QRect r = original;
	switch (mode.horizontal) {
	case uikit::LayoutMode::Right:
		r.translate(dx, 0);
		break;
	case uikit::LayoutMode::HStretch:
		r.setWidth(std::max(0, r.width() + dx));
		break;
	default:
		break;
	}
	switch (mode.vertical) {
	case uikit::LayoutMode::Bottom:
		r.translate(0, dy);
		break;
	case uikit::LayoutMode::VStretch:
		r.setHeight(std::max(0, r.height() + dy));
		break;
	default:
		break;
	}
	return r;
}

// The title is the string resource of that number; an id without one leaves the window untitled.
QString loadTitle(UINT id)
{
	// LoadStringW gives the number of characters copied, 0 when there is no string, so a missing
	// string gives an empty title. Titles longer than the buffer are cut short.
	if (id == 0)
		return QString();
	wchar_t text[256] = {};
	const int length = LoadStringW(AfxGetInstanceHandle(), id, text, int(std::size(text)));
	return QString::fromWCharArray(text, length);
}

} // namespace

BEGIN_MESSAGE_MAP(CUIWnd, CWnd)
	ON_WM_CREATE()
	ON_WM_SIZE()
	ON_MESSAGE(WM_UIKIT_RELAYOUT_CHILD, OnRelayoutChild)
END_MESSAGE_MAP()

CUIWnd::CUIWnd(CWnd *pParentWnd) : m_state(std::make_unique<State>()), m_pOwner(pParentWnd) {}

CUIWnd::~CUIWnd()
{
	// The children and the face read the state: the window goes before it.
	if (m_hWnd)
		DestroyWindow();
}

const uikit::SkinWindow *CUIWnd::GetSkinWindow() const { return m_state->skin.get(); }

BOOL CUIWnd::PreCreateWindow(CREATESTRUCT &cs)
{
	// InitWindowID may give the window its id. If that leaves the id 0, the id set before is kept.
	const UINT given = m_nID;
	InitWindowID();
	if (m_nID == 0)
		m_nID = given;
	const uikit::Skin *skin = uikit::SkinRegistry::skin();
	const uikit::SkinWindow *layout = skin ? skin->findWindow(int(m_nID)) : nullptr;
	// Without a layout for the id, creation is refused.
	if (!layout) {
		qCWarning(uikitLog) << "no skin window" << m_nID << "in the loaded skin; the window is not created";
		return FALSE;
	}
	// The window keeps its own copy of the layout.
	m_state->skin = std::make_unique<uikit::SkinWindow>(*layout);
	const QImage background = naturalBackground(*layout);
	// The background's size overrides the size asked for; without a background, the asked-for size
	// stands.
	if (!background.isNull()) {
		cs.cx = background.width();
		cs.cy = background.height();
	}
	return CWnd::PreCreateWindow(cs);
}

QWidget *CUIWnd::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	return new orvane::win::WindowBridge<WindowFace>(this, parent, this);
}

// Runs again from empty on each creation. The first control that cannot be created fails the whole
// window with -1. Rect entries make no window and are kept only as CRectCtrl rectangles.
int CUIWnd::OnCreate(LPCREATESTRUCT)
{
	m_state->controls.clear();
	m_state->rects.clear();
	const uikit::SkinWindow *layout = m_state->skin.get();
	if (!layout)
		return -1;
	// A radio starts a new group when it is marked as a group start or follows a push button or
	// check box. Other buttons end a run of radios. For example, Radio, Radio, Check, Radio gives
	// the radios groups 1, 1 and 2.
	int radioGroup = 0;
	bool inRadioGroup = false;
	for (const uikit::SkinControl &control : layout->controls) {
		std::unique_ptr<CWnd> window;
		BOOL made = FALSE;
		switch (control.type) {
		case uikit::ControlType::Static: {
			auto c = std::make_unique<CSkinStatic>();
			made = c->CreateFromSkin(control, this);
			window = std::move(c);
			break;
		}
		case uikit::ControlType::PushButton:
		case uikit::ControlType::Check:
		case uikit::ControlType::Radio: {
			if (control.type == uikit::ControlType::Radio) {
				if (control.isGroup || !inRadioGroup)
					++radioGroup;
				inRadioGroup = true;
			} else {
				inRadioGroup = false;
			}
			auto c = std::make_unique<CSkinButton>();
			made = c->CreateFromSkin(control, this, radioGroup);
			window = std::move(c);
			break;
		}
		case uikit::ControlType::Edit: {
			auto c = std::make_unique<CSkinEdit>();
			made = c->CreateFromSkin(control, this);
			window = std::move(c);
			break;
		}
		case uikit::ControlType::ComboBox: {
			auto c = std::make_unique<CSkinComboBox>();
			made = c->CreateFromSkin(control, this);
			window = std::move(c);
			break;
		}
		case uikit::ControlType::SliderEx: {
			auto c = std::make_unique<CSliderCtrlEx>();
			made = c->CreateFromSkin(control, this);
			window = std::move(c);
			break;
		}
		case uikit::ControlType::Progress: {
			auto c = std::make_unique<CSkinProgressCtrl>();
			made = c->CreateFromSkin(control, this);
			window = std::move(c);
			break;
		}
		case uikit::ControlType::TreeCtrl: {
			auto c = std::make_unique<CSkinTreeCtrl>();
			made = c->CreateFromSkin(control, this);
			window = std::move(c);
			break;
		}
		case uikit::ControlType::Rect:
			m_state->rects.emplace_back(UINT(control.id), toCRect(control.rect));
			continue;
		}
		if (!made) {
			qCWarning(uikitLog) << "control" << control.idName << "of window" << layout->idName << "cannot be created";
			return -1;
		}
		m_state->controls.push_back(std::move(window));
	}
	// Places the anchored controls and sets the mask once the children exist.
	OnSize(SIZE_RESTORED, 0, 0);
	return 0;
}

// dx and dy are how far the face is larger than the background. Without a background both are 0,
// and every entry keeps its layout place.
void CUIWnd::OnSize(UINT, int, int)
{
	QWidget *face = orvane::win::WidgetOf(this);
	const uikit::SkinWindow *layout = m_state->skin.get();
	if (!face || !layout)
		return;
	const QImage natural = naturalBackground(*layout);
	const QSize size = face->size();
	const int dx = natural.isNull() ? 0 : size.width() - natural.width();
	const int dy = natural.isNull() ? 0 : size.height() - natural.height();
	for (const uikit::SkinControl &control : layout->controls) {
		// Entries anchored to the top-left keep the place they were created at.
		if (control.layout.horizontal == uikit::LayoutMode::HDefault &&
		    control.layout.vertical == uikit::LayoutMode::VDefault)
			continue;
		const QRect target = anchored(control.rect, control.layout, dx, dy);
		// A Rect entry moves every rectangle child with its id.
		if (control.type == uikit::ControlType::Rect) {
			for (CRectCtrl &rect : m_state->rects)
				if (rect.GetDlgCtrlID() == UINT(control.id))
					rect.SetRect(toCRect(target));
			continue;
		}
		for (const auto &child : m_state->controls) {
			if (child->GetDlgCtrlID() != control.id || !child->GetSafeHwnd())
				continue;
			QWidget *widget = orvane::win::WidgetOf(child.get());
			if (!widget)
				continue;
			// The window is asked before each child moves. A handler answering 0 keeps the child
			// where it is; this class's own handler answers 1.
			if (SendMessage(WM_UIKIT_RELAYOUT_CHILD, WPARAM(control.id),
			                LPARAM(reinterpret_cast<std::uintptr_t>(child->m_hWnd))))
				child->MoveWindow(target.x(), target.y(), target.width(), target.height());
		}
	}
	// The region: every pixel of the background that is not the mask colour.
	if (layout->useMaskColor) {
		// A missing mask colour or background leaves the region as it was.
		const std::optional<COLORREF> mask =
		    uikit::SkinRegistry::skin() ? uikit::SkinRegistry::skin()->findColor(layout->maskColorId) : std::nullopt;
		if (mask && !natural.isNull()) {
			// A resizing layout's mask comes from the same nine-grid image the face paints at the
			// new size.
			const QImage shown =
			    layout->isResizing ? uikit::NineGridScaled(natural, size, layout->resizingPoint) : natural;
			face->setMask(uikit::MaskRegion(shown, *mask));
		}
	}
	face->update();
}

LRESULT CUIWnd::OnRelayoutChild(WPARAM, LPARAM) { return 1; }

// Only clicks of skin buttons that are direct children of this window are handled here. A minimize
// box minimizes the top-level window. A close box ends a modal loop with the button's id as the
// result, or closes a modeless window. A normal button takes the default handling.
BOOL CUIWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
	const HWND from = reinterpret_cast<HWND>(std::uintptr_t(lParam));
	if (from && HIWORD(wParam) == BN_CLICKED) {
		auto *button = dynamic_cast<CSkinButton *>(CWnd::FromHandle(from));
		if (button && button->GetParent() == this) {
			switch (button->GetButtonKind()) {
			case CSkinButton::Kind::MinimizeBox:
				if (CWnd *top = GetTopLevelParent())
					top->ShowWindow(SW_MINIMIZE);
				return TRUE;
			case CSkinButton::Kind::CloseBox:
				if (IsModal()) {
					EndDialog(int(LOWORD(wParam)));
					CWnd::OnCommand(wParam, lParam);
				} else {
					// Posted: the button that asks is still inside its click.
					PostMessage(WM_CLOSE);
				}
				return TRUE;
			case CSkinButton::Kind::Normal:
				break;
			}
		}
	}
	return CWnd::OnCommand(wParam, lParam);
}

BOOL CUIWnd::CreateTopLevel(UINT nIDTitleAndIcon, DWORD dwStyle, CWnd *pParentWnd, BOOL, BOOL)
{
	// The window is always made a popup. Visibility is removed so the window shows only after it
	// has been centred.
	const DWORD style = (dwStyle & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
	const QString title = loadTitle(nIDTitleAndIcon);
	// The 100 by 100 size gives way to the background's size in PreCreateWindow when there is a
	// background.
	if (!CreateEx(0, nullptr, CString(title.toStdWString()), style, CRect(0, 0, 100, 100), pParentWnd, 0))
		return FALSE;
	if (QWidget *face = orvane::win::WidgetOf(this)) {
		if (nIDTitleAndIcon != 0)
			if (HICON icon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(nIDTitleAndIcon)))
				face->setWindowIcon(orvane::win::IconOf(icon));
		if (QScreen *screen = QGuiApplication::primaryScreen()) {
			const QRect area = screen->availableGeometry();
			// Centred on the primary screen's available area.
			face->move(area.center() - QPoint(face->width() / 2, face->height() / 2));
		}
	}
	if (dwStyle & WS_VISIBLE)
		orvane::win::ShowCreatedWindow(*this);
	return TRUE;
}

INT_PTR CUIWnd::DoModal(CWnd *pParentWnd)
{
	m_pOwner = pParentWnd;
	return DoModal();
}

INT_PTR CUIWnd::DoModal()
{
	// A window made here for the loop is destroyed after the loop; one that existed before is only
	// hidden.
	bool created = false;
	if (!m_hWnd) {
		if (!CreateTopLevel(0, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, m_pOwner))
			return -1;
		created = true;
	}
	// The owner is disabled only if it was enabled, so only an owner disabled here is enabled
	// again. It is enabled again only if its window still exists.
	CWnd *owner = m_pOwner && m_pOwner->GetSafeHwnd() && m_pOwner->IsWindowEnabled() ? m_pOwner : nullptr;
	if (owner)
		owner->EnableWindow(FALSE);
	const HWND hWnd = m_hWnd;
	const int result = RunModalLoop();
	if (owner && owner->GetSafeHwnd())
		owner->EnableWindow(TRUE);
	// The window is hidden only if the handle still belongs to this object after the loop.
	if (CWnd::FromHandle(hWnd) == this) {
		ShowWindow(SW_HIDE);
		if (created)
			DestroyWindow();
	}
	return result;
}

// The layout's client area, or an empty rectangle without a layout.
CRect CUIWnd::GetClientAreaRect() const { return m_state->skin ? toCRect(m_state->skin->clientArea) : CRect(); }

void CUIWnd::GetClientAreaRect(LPRECT rect) const
{
	if (rect)
		*rect = GetClientAreaRect();
}

CRectCtrl *CUIWnd::GetRectChild(UINT nID)
{
	for (CRectCtrl &rect : m_state->rects)
		if (rect.GetDlgCtrlID() == nID)
			return &rect;
	return nullptr;
}

void CUIWnd::EnableBorderResize(BOOL bEnable) { m_state->borderResize = bEnable; }

BOOL CUIWnd::IsBorderResizeEnabled() const { return m_state->borderResize; }
