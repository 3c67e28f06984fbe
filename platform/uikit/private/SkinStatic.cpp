/*
 * A static text control painted from the skin. CreateFromSkin copies the layout's control into the
 * look and creates a STATIC window with its caption. CreateBackingWidget supplies a StaticFace
 * label that paints through PaintControl in the normal or disabled state, using the label's
 * current text. SetTextColor replaces the look's per-state text colours.
 */
#include "uikit/SkinStatic.h"

#include "uikit/private/ControlFace.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/layers_only/QtBridge.h"

#include <QLabel>
#include <QPainter>

namespace {

class StaticFace : public QLabel {
public:
	StaticFace(QWidget *parent, CSkinStatic *owner) : QLabel(parent), m_owner(owner) {}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		uikit::PaintControl(painter, m_owner->Look(), rect(), isEnabled() ? uikit::StateNormal : uikit::StateDisabled,
		                    false, text());
	}

private:
	CSkinStatic *m_owner;
};

} // namespace

CSkinStatic::CSkinStatic() : m_look(std::make_unique<uikit::ControlLook>()) {}

CSkinStatic::~CSkinStatic()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSkinStatic::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd)
{
	m_look->skin = control;
	const DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0);
	const QRect r = control.rect;
	return CWnd::Create(L"STATIC", CString(control.caption.toStdWString()), style,
	                    CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), pParentWnd,
	                    UINT(control.id));
}

void CSkinStatic::SetTextColor(COLORREF normal, COLORREF disabled, BOOL bRedraw)
{
	const QColor n = uikit::ToQColor(normal);
	const QColor d = uikit::ToQColor(disabled);
	// The normal colour serves the normal, highlight and pressed states, and the other colour the
	// disabled state. Nothing is repainted unless bRedraw is set.
	m_look->textColors = std::array<QColor, uikit::StateCount>{n, n, n, d};
	if (bRedraw)
		Invalidate();
}

QWidget *CSkinStatic::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	auto *label = new orvane::win::WindowBridge<StaticFace>(this, parent, this);
	// As on Windows, a plain text lets mouse input through to the window beneath (the drag band).
	label->setAttribute(Qt::WA_TransparentForMouseEvents);
	return label;
}
