/*
 * Implements a skinned combo box. CreateFromSkin maps a SkinControl onto a COMBOBOX window with or
 * without an edit field. CreateBackingWidget builds a ComboFace, which is a QComboBox with a list
 * view of fixed row height, and wires its signals to CBN_* notifications. The message map answers
 * the CB_* messages through the CComboBox methods. ComboFace paints the skin background and, when
 * it is not editable, draws the current text itself. On each drop-down it first notifies the
 * parent, then recolours the list from the current pop-up look.
 */
#include "uikit/SkinComboBox.h"

#include "uikit/ControlMessages.h"
#include "uikit/private/ControlFace.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/layers_only/PopupLook.h"
#include "win/layers_only/QtBridge.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstring>
#include <optional>

namespace {

// Keeps Qt's width hint but gives every row the same fixed height, the skin's item height.
class RowHeight : public QStyledItemDelegate {
public:
	RowHeight(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}
	QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
	{
		return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
	}

private:
	int m_height;
};

class ComboFace : public QComboBox {
public:
	ComboFace(QWidget *parent, CSkinComboBox *owner) : QComboBox(parent), m_owner(owner) { setAttribute(Qt::WA_Hover); }

	void showPopup() override
	{
		orvane::win::NotifyParentCommand(*m_owner, CBN_DROPDOWN);
		TakePopupLook();
		// The parent hears CBN_DROPDOWN, and the list takes the pop-up look, before Qt shows the
		// list.
		QComboBox::showPopup();
	}
	void hidePopup() override
	{
		QComboBox::hidePopup();
		// CBN_CLOSEUP is sent only after Qt has hidden the list.
		orvane::win::NotifyParentCommand(*m_owner, CBN_CLOSEUP);
	}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		const uikit::ControlLook &look = m_owner->Look();
		// An open list is shown as the pressed state.
		const uikit::ImageState state = uikit::WidgetState(*this, view() && view()->isVisible());
		uikit::PaintControl(painter, look, rect(), state, false, QString(), false);
		if (isEditable())
			return; // the edit field draws its own text
		// The text keeps clear of the drop button on the right. A zero horizontal offset becomes 3
		// pixels, and the text is always centred vertically.
		QRect box = rect().adjusted(0, 0, -look.skin.buttonWidth, 0);
		uikit::TextAlignment align = look.skin.textAlignment;
		if (align.horizontalOffset == 0)
			align.horizontalOffset = 3;
		align.vertical = uikit::TextAlignment::VCenter;
		uikit::DrawControlText(painter, box, currentText(), uikit::ControlFont(look.skin, state, false),
		                       uikit::ControlTextColor(look.skin, state, false), align, uikit::ControlType::Static,
		                       false);
	}

private:
	// The skin has no colours of its own for a drop-down list: it takes the skin's pop-up look (as tool tips and
	// system message boxes do), at each opening, since the skin may have changed since the last.
	void TakePopupLook()
	{
		QAbstractItemView *list = view();
		const std::optional<orvane::win::PopupLook> &look = orvane::win::CurrentPopupLook();
		// Without a current pop-up look the list keeps the palette it already has.
		if (!list || !look)
			return;
		list->setPalette(look->palette);
		// The list sits in its own pop-up frame, which is recoloured too unless it is the combo's
		// own window.
		if (QWidget *frame = list->window(); frame && frame != window())
			frame->setPalette(look->palette);
	}

	CSkinComboBox *m_owner;
};

// A null LPARAM reads as empty text.
QString toQt(LPARAM text) { return QString::fromWCharArray(text ? reinterpret_cast<const wchar_t *>(text) : L""); }

} // namespace

BEGIN_MESSAGE_MAP(CSkinComboBox, CComboBox)
	ON_MESSAGE(CB_ADDSTRING, OnAddString)
	ON_MESSAGE(CB_INSERTSTRING, OnInsertString)
	ON_MESSAGE(CB_DELETESTRING, OnDeleteString)
	ON_MESSAGE(CB_GETCOUNT, OnGetCount)
	ON_MESSAGE(CB_GETCURSEL, OnGetCurSel)
	ON_MESSAGE(CB_SETCURSEL, OnSetCurSel)
	ON_MESSAGE(CB_FINDSTRING, OnFindString)
	ON_MESSAGE(CB_RESETCONTENT, OnResetContent)
	ON_MESSAGE(CB_GETLBTEXT, OnGetLBText)
	ON_MESSAGE(CB_GETLBTEXTLEN, OnGetLBTextLen)
	ON_MESSAGE(CB_SETEDITSEL, OnSetEditSel)
END_MESSAGE_MAP()

CSkinComboBox::CSkinComboBox() : m_look(std::make_unique<uikit::ControlLook>()) {}

CSkinComboBox::~CSkinComboBox()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSkinComboBox::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd)
{
	m_look->skin = control;
	// comboHasEdit chooses between an editable drop-down and a plain drop-down list.
	DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0) |
	              (control.comboHasEdit ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
	if (control.tabStop.value_or(true))
		style |= WS_TABSTOP;
	const QRect r = control.rect;
	return CWnd::Create(L"COMBOBOX", L"", style, CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
	                    pParentWnd, UINT(control.id));
}

QWidget *CSkinComboBox::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs)
{
	auto *combo = new orvane::win::WindowBridge<ComboFace>(this, parent, this);
	// The low two style bits hold the combo kind, and only CBS_DROPDOWN is editable.
	const bool editable = (DWORD(cs.style) & 0x3) == CBS_DROPDOWN;
	combo->setEditable(editable);
	// Qt itself never adds typed text as an item.
	combo->setInsertPolicy(QComboBox::NoInsert);
	combo->setFont(uikit::ControlFont(m_look->skin, uikit::StateNormal, false));
	auto *list = new QListView(combo);
	list->setItemDelegate(new RowHeight(m_look->skin.dropListItemHeight, list));
	combo->setView(list);
	// Visible rows are the list height divided by the row height, at least one. For example, 120
	// over 20 gives 6, and a zero item height counts as 1.
	combo->setMaxVisibleItems(std::max(1, m_look->skin.dropListHeight / std::max(1, m_look->skin.dropListItemHeight)));
	// activated fires on the user's choice, so from here only that sends CBN_SELCHANGE.
	QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
	                 [this](int) { orvane::win::NotifyParentCommand(*this, CBN_SELCHANGE); });
	if (editable) {
		QLineEdit *edit = combo->lineEdit();
		edit->setFrame(false);
		QPalette palette = edit->palette();
		// A transparent base lets the skin background show through the edit field.
		palette.setColor(QPalette::Base, Qt::transparent);
		palette.setColor(QPalette::Text, uikit::ControlTextColor(m_look->skin, uikit::StateNormal, false));
		edit->setPalette(palette);
		const uikit::TextAlignment &align = m_look->skin.textAlignment;
		edit->setTextMargins(align.horizontalOffset, align.verticalOffset, 0, 0);
		// textEdited, unlike textChanged, fires only for typing, so text set by code sends no
		// CBN_EDITCHANGE.
		QObject::connect(edit, &QLineEdit::textEdited, combo,
		                 [this] { orvane::win::NotifyParentCommand(*this, CBN_EDITCHANGE); });
	}
	return combo;
}

BOOL CSkinComboBox::SetEditSel(int nStartChar, int nEndChar)
{
	auto *combo = qobject_cast<QComboBox *>(orvane::win::WidgetOf(this));
	// FALSE when there is no widget or it has no edit field, as in a drop-down list.
	if (!combo || !combo->lineEdit())
		return FALSE;
	QLineEdit *edit = combo->lineEdit();
	const int length = edit->text().size();
	// A negative index means the end of the text, and an index past the end is clamped to it. For
	// example, with 5 characters, (2, -1) selects 2..5.
	const int start = nStartChar < 0 ? length : std::min(nStartChar, length);
	const int end = nEndChar < 0 ? length : std::min(nEndChar, length);
	edit->setSelection(start, end - start);
	// An empty range only places the cursor.
	if (start == end)
		edit->setCursorPosition(end);
	return TRUE;
}

LRESULT CSkinComboBox::OnAddString(WPARAM, LPARAM lParam) { return AddString(CString(toQt(lParam).toStdWString())); }

LRESULT CSkinComboBox::OnInsertString(WPARAM wParam, LPARAM lParam)
{
	return InsertString(int(wParam), CString(toQt(lParam).toStdWString()));
}

LRESULT CSkinComboBox::OnDeleteString(WPARAM wParam, LPARAM) { return DeleteString(UINT(wParam)); }
LRESULT CSkinComboBox::OnGetCount(WPARAM, LPARAM) { return GetCount(); }
LRESULT CSkinComboBox::OnGetCurSel(WPARAM, LPARAM) { return GetCurSel(); }
LRESULT CSkinComboBox::OnSetCurSel(WPARAM wParam, LPARAM) { return SetCurSel(int(wParam)); }

LRESULT CSkinComboBox::OnFindString(WPARAM wParam, LPARAM lParam)
{
	return FindString(int(wParam), CString(toQt(lParam).toStdWString()));
}

LRESULT CSkinComboBox::OnResetContent(WPARAM, LPARAM)
{
	ResetContent();
	return 0;
}

LRESULT CSkinComboBox::OnGetLBText(WPARAM wParam, LPARAM lParam)
{
	CString text;
	// CB_ERR for an index that GetLBText rejects, or for a null buffer.
	if (GetLBText(int(wParam), text) == CB_ERR || !lParam)
		return CB_ERR;
	// The caller's buffer holds CB_GETLBTEXTLEN + 1 characters, as on Windows.
	std::memcpy(reinterpret_cast<wchar_t *>(lParam), text.GetString(), sizeof(wchar_t) * size_t(text.GetLength() + 1));
	// The length returned leaves out the terminator that was copied.
	return text.GetLength();
}

LRESULT CSkinComboBox::OnGetLBTextLen(WPARAM wParam, LPARAM) { return GetLBTextLen(int(wParam)); }

LRESULT CSkinComboBox::OnSetEditSel(WPARAM, LPARAM lParam)
{
	// Start and end come as signed 16-bit words, so 0xFFFF reads as -1, the end of the text. A
	// failure answers CB_ERR.
	return SetEditSel(short(LOWORD(DWORD_PTR(lParam))), short(HIWORD(DWORD_PTR(lParam)))) ? TRUE : CB_ERR;
}
