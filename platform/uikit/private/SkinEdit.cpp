/*
 * Implements a skinned edit control. CreateFromSkin turns a SkinControl into an EDIT window's
 * style. CreateBackingWidget builds a QPlainTextEdit face for ES_MULTILINE and a QLineEdit face
 * otherwise, and each paints the skin background under Qt's own text drawing. Every text change
 * reaches the parent as EN_CHANGE. Line counting and line scrolling act only on the multi-line
 * face; the single-line face counts as one line and does not scroll.
 */
#include "uikit/SkinEdit.h"

#include "uikit/ControlMessages.h"
#include "uikit/private/ControlFace.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/layers_only/QtBridge.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

// The layout's text colour and font over a transparent base, so the background image shows.
void styleText(QWidget &widget, const uikit::ControlLook &look)
{
	QPalette palette = widget.palette();
	palette.setColor(QPalette::Base, Qt::transparent);
	// The normal and disabled states each get the skin's text colour; the font is always the
	// normal state's.
	palette.setColor(QPalette::Text, uikit::ControlTextColor(look.skin, uikit::StateNormal, false));
	palette.setColor(QPalette::Disabled, QPalette::Text,
	                 uikit::ControlTextColor(look.skin, uikit::StateDisabled, false));
	widget.setPalette(palette);
	widget.setFont(uikit::ControlFont(look.skin, uikit::StateNormal, false));
}

class LineFace : public QLineEdit {
public:
	// There is no frame, so the skin background is all that surrounds the text.
	LineFace(QWidget *parent, CSkinEdit *owner) : QLineEdit(parent), m_owner(owner) { setFrame(false); }

protected:
	void paintEvent(QPaintEvent *event) override
	{
		{
			// The painter ends before the base paint, which opens its own painter on the same
			// widget.
			QPainter painter(this);
			uikit::PaintControl(painter, m_owner->Look(), rect(), uikit::WidgetState(*this, false), false, QString(),
			                    false);
		}
		QLineEdit::paintEvent(event);
	}

private:
	CSkinEdit *m_owner;
};

class TextFace : public QPlainTextEdit {
public:
	TextFace(QWidget *parent, CSkinEdit *owner) : QPlainTextEdit(parent), m_owner(owner)
	{
		setFrameShape(QFrame::NoFrame);
		viewport()->setAutoFillBackground(false);
	}

protected:
	void paintEvent(QPaintEvent *event) override
	{
		{
			// Painted on the viewport, where QPlainTextEdit draws its text, and sized to the
			// viewport.
			QPainter painter(viewport());
			uikit::PaintControl(painter, m_owner->Look(), viewport()->rect(), uikit::WidgetState(*this, false), false,
			                    QString(), false);
		}
		QPlainTextEdit::paintEvent(event);
	}

private:
	CSkinEdit *m_owner;
};

} // namespace

BEGIN_MESSAGE_MAP(CSkinEdit, CEdit)
	ON_MESSAGE(EM_GETLINECOUNT, OnGetLineCount)
	ON_MESSAGE(EM_LINESCROLL, OnLineScroll)
END_MESSAGE_MAP()

CSkinEdit::CSkinEdit() : m_look(std::make_unique<uikit::ControlLook>()) {}

CSkinEdit::~CSkinEdit()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSkinEdit::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd)
{
	m_look->skin = control;
	DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0);
	if (control.tabStop.value_or(true))
		style |= WS_TABSTOP;
	if (control.multiline)
		style |= ES_MULTILINE;
	if (control.password)
		style |= ES_PASSWORD;
	if (control.readOnly)
		style |= ES_READONLY;
	if (control.autoHScroll)
		style |= ES_AUTOHSCROLL;
	if (control.vScroll)
		style |= WS_VSCROLL;
	const QRect r = control.rect;
	if (!CWnd::Create(L"EDIT", L"", style, CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
	                  pParentWnd, UINT(control.id)))
		return FALSE;
	// The initial text is set through the window after it exists, and only when the skin gives
	// one.
	if (!control.caption.isEmpty())
		SetWindowText(CString(control.caption.toStdWString()));
	return TRUE;
}

QWidget *CSkinEdit::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs)
{
	const DWORD style = DWORD(cs.style);
	if (style & ES_MULTILINE) {
		auto *edit = new orvane::win::WindowBridge<TextFace>(this, parent, this);
		edit->setReadOnly(style & ES_READONLY);
		// A vertical bar appears only with WS_VSCROLL, and a horizontal bar never does. Long lines
		// wrap at the widget width unless autoHScroll is set.
		edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
		edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		edit->setLineWrapMode(m_look->skin.autoHScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
		styleText(*edit, *m_look);
		QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
		                 [this] { orvane::win::NotifyParentCommand(*this, EN_CHANGE); });
		return edit;
	}
	auto *edit = new orvane::win::WindowBridge<LineFace>(this, parent, this);
	edit->setReadOnly(style & ES_READONLY);
	if (style & ES_PASSWORD)
		edit->setEchoMode(QLineEdit::Password);
	const uikit::TextAlignment &align = m_look->skin.textAlignment;
	edit->setTextMargins(align.horizontalOffset, align.verticalOffset, 0, 0);
	styleText(*edit, *m_look);
	// textChanged, unlike textEdited, also fires for text set by code.
	QObject::connect(edit, &QLineEdit::textChanged, edit,
	                 [this] { orvane::win::NotifyParentCommand(*this, EN_CHANGE); });
	return edit;
}

int CSkinEdit::GetLineCount() const
{
	if (auto *plain = qobject_cast<QPlainTextEdit *>(orvane::win::WidgetOf(this)))
		return std::max(1, plain->document()->lineCount());
	return 1;
}

void CSkinEdit::LineScroll(int nLines, int)
{
	// Moves the vertical scroll bar's value by nLines. The column count is ignored, and the
	// single-line face does nothing.
	if (auto *plain = qobject_cast<QPlainTextEdit *>(orvane::win::WidgetOf(this))) {
		QScrollBar *bar = plain->verticalScrollBar();
		bar->setValue(bar->value() + nLines);
	}
}

LRESULT CSkinEdit::OnGetLineCount(WPARAM, LPARAM) { return GetLineCount(); }

LRESULT CSkinEdit::OnLineScroll(WPARAM wParam, LPARAM lParam)
{
	// EM_LINESCROLL carries the column count in wParam and the line count in lParam.
	LineScroll(int(lParam), int(wParam));
	return TRUE;
}
