#include "win/private/WidgetText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace orvane::win {

namespace {

QString ToQt(const CString &text) { return QString::fromWCharArray(text.GetString(), text.GetLength()); }
CString FromQt(const QString &text) { return CString(text.toStdWString()); }

// The toolkit lays out a word it must break anywhere in time that grows with the square of its length (seconds
// for one of 60 000 characters, as one message can hold). A text holding a word this long wraps anywhere, in
// linear time; that word wraps the same, the others of that text may break inside.
constexpr int kLongestWordWrappedAtBoundaries = 1000;

bool HasLongWord(const QString &text)
{
	int run = 0;
	for (const QChar c : text)
		if ((run = c.isSpace() ? 0 : run + 1) >= kLongestWordWrappedAtBoundaries)
			return true;
	return false;
}

void SetPlainText(QPlainTextEdit *edit, const QString &text)
{
	edit->setWordWrapMode(HasLongWord(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
	edit->setPlainText(text);
}

} // namespace

void ApplyWidgetText(QWidget *widget, const CString &text)
{
	if (!widget)
		return;
	const QString qt = ToQt(text);
	if (auto *edit = qobject_cast<QLineEdit *>(widget))
		edit->setText(qt);
	else if (auto *button = qobject_cast<QAbstractButton *>(widget))
		button->setText(qt);
	else if (auto *label = qobject_cast<QLabel *>(widget))
		label->setText(qt);
	else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
		if (combo->isEditable())
			combo->setEditText(qt);
	} else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
		SetPlainText(plain, qt);
	else if (auto *rich = qobject_cast<QTextEdit *>(widget))
		rich->setPlainText(qt);
	else if (widget->isWindow())
		widget->setWindowTitle(qt);
}

// Editable widgets hold their own text; for the others the window's recorded text is the text.
bool ReadWidgetText(const QWidget *widget, CString &text)
{
	if (auto *edit = qobject_cast<const QLineEdit *>(widget))
		text = FromQt(edit->text());
	else if (auto *combo = qobject_cast<const QComboBox *>(widget))
		text = FromQt(combo->currentText());
	else if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
		text = FromQt(plain->toPlainText());
	else if (auto *rich = qobject_cast<const QTextEdit *>(widget))
		text = FromQt(rich->toPlainText());
	else
		return false;
	return true;
}

} // namespace orvane::win
