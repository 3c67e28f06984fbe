/*
 * Implements a skinned push, check or radio button. CreateFromSkin turns a SkinControl into a
 * BUTTON window's style. CreateBackingWidget builds the ButtonFace widget and makes it checkable
 * from that style, and ButtonFace paints from the owner's ControlLook. The setters change the
 * look's colours and images and can repaint. Clicks on the widget reach the parent as BN_CLICKED,
 * and BM_GETCHECK, BM_SETCHECK and BM_CLICK are answered through the button's own methods and
 * widget.
 */
#include "uikit/SkinButton.h"

#include "uikit/ControlMessages.h"
#include "uikit/private/ControlFace.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/layers_only/GdiObjects.h"
#include "win/layers_only/QtBridge.h"

#include <QAbstractButton>
#include <QPainter>

using orvane::win::WindowBridge;

namespace {

class ButtonFace : public QAbstractButton {
public:
	ButtonFace(QWidget *parent, CSkinButton *owner) : QAbstractButton(parent), m_owner(owner)
	{
		// Hover makes Qt repaint on entering and leaving, so the highlighted state can follow the
		// pointer.
		setAttribute(Qt::WA_Hover);
	}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		const uikit::ImageState state = uikit::WidgetState(*this, isDown());
		uikit::PaintControl(painter, m_owner->Look(), rect(), state, isCheckable() && isChecked(), text());
	}
	// Replaces Qt's toggle: a check box flips, while a radio button only ever becomes checked.
	void nextCheckState() override
	{
		if (!isCheckable())
			return;
		if (m_owner->Look().skin.type == uikit::ControlType::Radio) {
			// A radio button checks itself and clears the rest of its group.
			if (parentWidget()) {
				// Only direct siblings that are radio faces with the same RadioGroup number are
				// cleared.
				for (ButtonFace *other :
				     parentWidget()->findChildren<ButtonFace *>(QString(), Qt::FindDirectChildrenOnly))
					if (other != this && other->m_owner->RadioGroup() == m_owner->RadioGroup() &&
					    other->m_owner->Look().skin.type == uikit::ControlType::Radio)
						other->setChecked(false);
			}
			setChecked(true);
		} else {
			setChecked(!isChecked());
		}
	}

private:
	CSkinButton *m_owner;
};

} // namespace

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
	ON_MESSAGE(BM_GETCHECK, OnGetCheck)
	ON_MESSAGE(BM_SETCHECK, OnSetCheck)
	ON_MESSAGE(BM_CLICK, OnClickMessage)
END_MESSAGE_MAP()

CSkinButton::CSkinButton() : m_look(std::make_unique<uikit::ControlLook>()) {}

CSkinButton::~CSkinButton()
{
	// The widget paints from m_look: it goes first.
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSkinButton::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd, int radioGroup)
{
	m_look->skin = control;
	m_radioGroup = radioGroup;
	// Visibility, the disabled state and the check or radio behaviour come from the skin. A radio
	// marked isGroup starts a new WS_GROUP.
	DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0);
	if (control.type == uikit::ControlType::Check)
		style |= BS_AUTOCHECKBOX;
	else if (control.type == uikit::ControlType::Radio)
		style |= BS_AUTORADIOBUTTON | (control.isGroup ? WS_GROUP : 0);
	// A tabStop that is not set counts as a tab stop.
	if (control.tabStop.value_or(true))
		style |= WS_TABSTOP;
	const QRect r = control.rect;
	const CString caption(control.caption.toStdWString());
	// The right and bottom are left + width and top + height, which RECT treats as exclusive
	// edges.
	if (!CWnd::Create(L"BUTTON", caption, style, CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
	                  pParentWnd, UINT(control.id)))
		return FALSE;
	// SetToolTipText works through the widget, so it has to follow Create.
	if (control.toolTipEnabled)
		SetToolTipText(CString(control.toolTip.toStdWString()));
	return TRUE;
}

CSkinButton::Kind CSkinButton::GetButtonKind() const
{
	switch (m_look->skin.buttonKind) {
	case uikit::SkinControl::ButtonKind::MinimizeBox:
		return Kind::MinimizeBox;
	case uikit::SkinControl::ButtonKind::CloseBox:
		return Kind::CloseBox;
	default:
		return Kind::Normal;
	}
}

QWidget *CSkinButton::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs)
{
	auto *button = new WindowBridge<ButtonFace>(this, parent, this);
	// Only the BS_TYPEMASK bits decide checkability, so push buttons stay uncheckable.
	const DWORD type = DWORD(cs.style) & BS_TYPEMASK;
	button->setCheckable(type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON ||
	                     type == BS_RADIOBUTTON);
	// The button is the connection's context, so the connection ends with the widget.
	QObject::connect(button, &QAbstractButton::clicked, button,
	                 [this] { orvane::win::NotifyParentCommand(*this, BN_CLICKED); });
	return button;
}

namespace {

std::array<QColor, uikit::StateCount> colors(COLORREF n, COLORREF h, COLORREF s, COLORREF d)
{
	return {uikit::ToQColor(n), uikit::ToQColor(h), uikit::ToQColor(s), uikit::ToQColor(d)};
}

} // namespace

void CSkinButton::SetTextColors(COLORREF normal, COLORREF highlight, COLORREF pressed, COLORREF disabled, BOOL bRedraw)
{
	m_look->textColors = colors(normal, highlight, pressed, disabled);
	if (bRedraw)
		Invalidate();
}

void CSkinButton::SetCheckedTextColors(COLORREF normal, COLORREF highlight, COLORREF pressed, COLORREF disabled,
                                       BOOL bRedraw)
{
	m_look->checkedTextColors = colors(normal, highlight, pressed, disabled);
	if (bRedraw)
		Invalidate();
}

void CSkinButton::SetBkBitmaps(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled, BOOL bRedraw,
                               BOOL)
{
	const HBITMAP handles[uikit::StateCount] = {hNormal, hHighlight, hPressed, hDisabled};
	std::array<QImage, uikit::StateCount> images;
	bool any = false;
	for (int i = 0; i < uikit::StateCount; ++i) {
		if (handles[i])
			images[size_t(i)] = orvane::win::ImageOfBitmap(handles[i]);
		any = any || !images[size_t(i)].isNull();
	}
	// Null handles leave null images. When no handle yields an image, the backgrounds are reset
	// rather than stored as all-null.
	if (any)
		m_look->backgrounds = images;
	else
		m_look->backgrounds.reset();
	if (bRedraw)
		Invalidate();
}

void CSkinButton::SetToolTipText(LPCTSTR text)
{
	// Works only once WidgetOf yields a widget. Null text clears the tip.
	if (QWidget *widget = orvane::win::WidgetOf(this))
		widget->setToolTip(QString::fromWCharArray(text ? text : L""));
}

LRESULT CSkinButton::OnGetCheck(WPARAM, LPARAM) { return GetCheck(); }

LRESULT CSkinButton::OnSetCheck(WPARAM wParam, LPARAM)
{
	// wParam is the check state that BM_SETCHECK carries, and the answer is always 0.
	SetCheck(int(wParam));
	return 0;
}

LRESULT CSkinButton::OnClickMessage(WPARAM, LPARAM)
{
	if (auto *button = qobject_cast<QAbstractButton *>(orvane::win::WidgetOf(this)))
		button->click();
	return 0;
}
