/*
 * Backs an edit window with a Qt widget wrapped in WindowBridge: a QPlainTextEdit when the style
 * has ES_MULTILINE, and a QLineEdit otherwise. The style bits at creation become widget settings,
 * and every text change is reported to the parent as EN_CHANGE. Selection, digit filtering and the
 * length limit act only on the single-line widget, while read-only and ReplaceSel act on both
 * kinds. Setters update the window style with ModifyStyle before changing the widget, so later
 * style reads match the widget's state.
 */
#include "win/Edit.h"

#include "win/layers_only/QtBridge.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

using orvane::win::WindowBridge;

BOOL CEdit::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
	return CWnd::Create(L"EDIT", L"", dwStyle, rect, pParentWnd, nID);
}

QWidget *CEdit::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs)
{
	const DWORD style = DWORD(cs.style);
	if (style & ES_MULTILINE) {
		auto *edit = new WindowBridge<QPlainTextEdit>(this, parent);
		edit->setReadOnly(style & ES_READONLY);
		// textChanged fires on programmatic changes as well as typing, so the parent gets
		// EN_CHANGE for both.
		QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
		                 [this] { orvane::win::NotifyParentCommand(*this, EN_CHANGE); });
		return edit;
	}
	auto *edit = new WindowBridge<QLineEdit>(this, parent);
	edit->setFrame(false);
	edit->setReadOnly(style & ES_READONLY);
	if (style & ES_PASSWORD)
		edit->setEchoMode(QLineEdit::Password);
	if (style & ES_NUMBER)
		edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
	QObject::connect(edit, &QLineEdit::textChanged, edit,
	                 [this] { orvane::win::NotifyParentCommand(*this, EN_CHANGE); });
	return edit;
}

// Example: with "hello", SetSel(2, -1) selects from 2 to 5, SetSel(0, 99) clamps to the whole
// text, and a start of -1 clears the selection. A multi-line edit is left unchanged.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
	if (auto *edit = qobject_cast<QLineEdit *>(orvane::win::WidgetOf(this))) {
		const int length = edit->text().size();
		int start = nStartChar < 0 ? length : std::min(nStartChar, length);
		int end = nEndChar < 0 ? length : std::min(nEndChar, length);
		if (nStartChar == -1) {
			edit->deselect();
			return;
		}
		edit->setSelection(start, end - start);
	}
}

void CEdit::GetSel(int &nStartChar, int &nEndChar) const
{
	// Both stay 0 when the widget is not a line edit.
	nStartChar = nEndChar = 0;
	if (auto *edit = qobject_cast<QLineEdit *>(orvane::win::WidgetOf(this))) {
		if (edit->hasSelectedText()) {
			nStartChar = edit->selectionStart();
			// selectionStart is the lower end whichever way the selection was made, so the end is
			// found by adding the length.
			nEndChar = nStartChar + edit->selectedText().size();
		} else {
			// With no selection, both ends sit at the caret.
			nStartChar = nEndChar = edit->cursorPosition();
		}
	}
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL)
{
	if (auto *edit = qobject_cast<QLineEdit *>(orvane::win::WidgetOf(this)))
		edit->insert(QString::fromWCharArray(lpszNewText ? lpszNewText : L""));
	else if (auto *plain = qobject_cast<QPlainTextEdit *>(orvane::win::WidgetOf(this)))
		plain->insertPlainText(QString::fromWCharArray(lpszNewText ? lpszNewText : L""));
}

void CEdit::SetReadOnly(BOOL bReadOnly)
{
	// As EM_SETREADONLY: the style tells the state afterwards.
	ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
	if (auto *edit = qobject_cast<QLineEdit *>(orvane::win::WidgetOf(this)))
		edit->setReadOnly(bReadOnly);
	else if (auto *plain = qobject_cast<QPlainTextEdit *>(orvane::win::WidgetOf(this)))
		plain->setReadOnly(bReadOnly);
}

// Replaces any current validator, which the edit owns, with a new digits-only one or with none; a
// multi-line edit only gets the style change.
void CEdit::SetDigitsOnly(BOOL bDigitsOnly)
{
	ModifyStyle(bDigitsOnly ? 0 : ES_NUMBER, bDigitsOnly ? ES_NUMBER : 0);
	if (auto *edit = qobject_cast<QLineEdit *>(orvane::win::WidgetOf(this))) {
		delete edit->validator();
		edit->setValidator(bDigitsOnly ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit) : nullptr);
	}
}

void CEdit::LimitText(int nChars)
{
	if (auto *edit = qobject_cast<QLineEdit *>(orvane::win::WidgetOf(this)))
		edit->setMaxLength(nChars <= 0 ? 32767 : nChars);
}
