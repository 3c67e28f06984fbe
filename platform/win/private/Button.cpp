/*
 * Creates button windows backed by Qt buttons. The style's button type picks a check box, radio
 * button or push button widget, each click is sent to the parent as BN_CLICKED, and GetCheck and
 * SetCheck read and write the widget's checked state.
 */
#include "win/Button.h"

#include "win/layers_only/QtBridge.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using orvane::win::WindowBridge;

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
	return CWnd::Create(L"BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

QWidget *CButton::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs)
{
	QAbstractButton *button = nullptr;
	switch (DWORD(cs.style) & BS_TYPEMASK) {
	case BS_CHECKBOX:
	case BS_AUTOCHECKBOX:
		button = new WindowBridge<QCheckBox>(this, parent);
		break;
	case BS_RADIOBUTTON:
	case BS_AUTORADIOBUTTON:
		button = new WindowBridge<QRadioButton>(this, parent);
		break;
	default:
		button = new WindowBridge<QPushButton>(this, parent);
		break;
	}
	// Plain check boxes and radio buttons change only when the program says so.
	const DWORD type = DWORD(cs.style) & BS_TYPEMASK;
	// Qt flips the state before it emits clicked. This slot is connected before the notification,
	// so it flips the state back first, and the parent's BN_CLICKED handler still sees the old
	// state.
	if (type == BS_CHECKBOX || type == BS_RADIOBUTTON) {
		QObject::connect(button, &QAbstractButton::clicked, button,
		                 [button](bool checked) { button->setChecked(!checked); });
	}
	// Only auto radio buttons exclude one another. Exclusion is turned off for the rest, so a
	// checked sibling is never cleared behind the program's back.
	if (type == BS_AUTORADIOBUTTON)
		button->setAutoExclusive(true);
	else
		button->setAutoExclusive(false);
	QObject::connect(button, &QAbstractButton::clicked, button,
	                 [this] { orvane::win::NotifyParentCommand(*this, BN_CLICKED); });
	return button;
}

int CButton::GetCheck() const
{
	auto *button = qobject_cast<QAbstractButton *>(orvane::win::WidgetOf(this));
	return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
	auto *button = qobject_cast<QAbstractButton *>(orvane::win::WidgetOf(this));
	// Push buttons are not checkable and are left alone; any value other than BST_CHECKED
	// unchecks.
	if (button && button->isCheckable())
		button->setChecked(nCheck == BST_CHECKED);
}
