// A window's text on its Qt widget: editable widgets hold their own text, the others show the window's.
#pragma once

#include "win/CString.h"

class QWidget;

namespace orvane::win {

// Shows text on the widget in the widget's own way (an edit's text, a button's or label's caption, a top-level
// window's title); nothing for a null widget or one that shows no text.
void ApplyWidgetText(QWidget *widget, const CString &text);
// The text an editable widget holds; false (text untouched) for the others, whose text is the window's.
bool ReadWidgetText(const QWidget *widget, CString &text);

} // namespace orvane::win
