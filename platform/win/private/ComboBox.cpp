/*
 * Backs CComboBox with a QComboBox. CreateBackingWidget builds the widget from the CREATESTRUCT
 * style, and user activation, typed edits and popup opening and closing reach the parent as CBN_
 * notifications. Each list method looks up the QComboBox for this window and returns CB_ERR when
 * there is none or an index is out of range.
 */
#include "win/ComboBox.h"

#include "win/layers_only/QtBridge.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Sends CBN_DROPDOWN before the popup opens and CBN_CLOSEUP after it closes, each only while the
// widget is still bridged to a window.
class ComboWidget : public orvane::win::WindowBridge<QComboBox> {
public:
	using WindowBridge<QComboBox>::WindowBridge;

	void showPopup() override
	{
		if (CWnd *window = BridgedWindow())
			orvane::win::NotifyParentCommand(*window, CBN_DROPDOWN);
		QComboBox::showPopup();
	}
	void hidePopup() override
	{
		QComboBox::hidePopup();
		if (CWnd *window = BridgedWindow())
			orvane::win::NotifyParentCommand(*window, CBN_CLOSEUP);
	}
};

QComboBox *ComboOf(const CWnd *window) { return qobject_cast<QComboBox *>(orvane::win::WidgetOf(window)); }

QString ToQt(LPCTSTR text) { return QString::fromWCharArray(text ? text : L""); }

} // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
	return CWnd::Create(L"COMBOBOX", L"", dwStyle, rect, pParentWnd, nID);
}

QWidget *CComboBox::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs)
{
	auto *combo = new ComboWidget(this, parent);
	// The type is in the low two bits; only CBS_DROPDOWN gets a line edit, so CBS_SIMPLE and
	// CBS_DROPDOWNLIST boxes are not editable.
	const bool editable = (DWORD(cs.style) & 0x3) == CBS_DROPDOWN;
	combo->setEditable(editable);
	// NoInsert keeps typed text out of the list, so items come only from the methods below.
	combo->setInsertPolicy(QComboBox::NoInsert);
	// activated fires only on a user's choice, so SetCurSel sends no CBN_SELCHANGE.
	QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
	                 [this](int) { orvane::win::NotifyParentCommand(*this, CBN_SELCHANGE); });
	if (editable) {
		QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
		                 [this] { orvane::win::NotifyParentCommand(*this, CBN_EDITCHANGE); });
	}
	return combo;
}

int CComboBox::AddString(LPCTSTR lpszString)
{
	QComboBox *combo = ComboOf(this);
	if (!combo)
		return CB_ERR;
	combo->addItem(ToQt(lpszString));
	return combo->count() - 1;
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
	QComboBox *combo = ComboOf(this);
	if (!combo || nIndex > combo->count())
		return CB_ERR;
	// A negative index appends, as does an index equal to the count; anything past the count was
	// rejected above.
	const int at = nIndex < 0 ? combo->count() : nIndex;
	combo->insertItem(at, ToQt(lpszString));
	return at;
}

int CComboBox::DeleteString(UINT nIndex)
{
	QComboBox *combo = ComboOf(this);
	if (!combo || int(nIndex) >= combo->count())
		return CB_ERR;
	combo->removeItem(int(nIndex));
	// Returns the remaining count, e.g. 2 after deleting from a list of 3.
	return combo->count();
}

void CComboBox::ResetContent()
{
	if (QComboBox *combo = ComboOf(this))
		combo->clear();
}

int CComboBox::GetCount() const
{
	QComboBox *combo = ComboOf(this);
	return combo ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
	QComboBox *combo = ComboOf(this);
	return combo && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
	QComboBox *combo = ComboOf(this);
	if (!combo)
		return CB_ERR;
	// Any out-of-range index, -1 included, clears the selection and still reports CB_ERR.
	if (nSelect < 0 || nSelect >= combo->count()) {
		combo->setCurrentIndex(-1);
		return CB_ERR;
	}
	combo->setCurrentIndex(nSelect);
	return nSelect;
}

int CComboBox::GetLBText(int nIndex, CString &rString) const
{
	QComboBox *combo = ComboOf(this);
	if (!combo || nIndex < 0 || nIndex >= combo->count())
		return CB_ERR;
	rString = CString(combo->itemText(nIndex).toStdWString());
	return rString.GetLength();
}

// Fetches the whole text just to measure it; CB_ERR for a bad index.
int CComboBox::GetLBTextLen(int nIndex) const
{
	CString text;
	return GetLBText(nIndex, text);
}

// Searches cyclically from the item after nStartAfter for a case-insensitive prefix, wrapping
// round; -1 starts at 0. E.g. four items and nStartAfter 2 try 3, 0, 1, 2. An empty list gives
// CB_ERR.
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const
{
	QComboBox *combo = ComboOf(this);
	if (!combo)
		return CB_ERR;
	const QString prefix = ToQt(lpszString);
	const int count = combo->count();
	for (int step = 1; step <= count; ++step) {
		const int index = (nStartAfter + step + count) % count;
		if (combo->itemText(index).startsWith(prefix, Qt::CaseInsensitive))
			return index;
	}
	return CB_ERR;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
	QComboBox *combo = ComboOf(this);
	if (!combo || nIndex < 0 || nIndex >= combo->count())
		return DWORD_PTR(CB_ERR);
	// Items never given data yield 0, since an invalid QVariant converts to 0.
	return DWORD_PTR(combo->itemData(nIndex).toULongLong());
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
	QComboBox *combo = ComboOf(this);
	if (!combo || nIndex < 0 || nIndex >= combo->count())
		return CB_ERR;
	combo->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData));
	return 0;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
	if (QComboBox *combo = ComboOf(this)) {
		if (bShowIt)
			combo->showPopup();
		else
			combo->hidePopup();
	}
}
