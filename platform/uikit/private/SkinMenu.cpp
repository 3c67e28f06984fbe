/*
 * Draws popup menus in a skin menu style and wraps Windows menu handles so that their sub-menus
 * carry the same style id. CSkinMenu keeps only a style id. TrackPopupMenu looks that id up in the
 * current skin, or uses a built-in look when the skin lacks it, and hands a MenuStyleProxy and the
 * style's normal font to TrackPopupMenuStyled, which applies both to the QMenu it shows. Sub-menu
 * wrappers are made on demand, one per handle, and cached in m_subMenus. SetMenuStyle passes a new
 * id on to the wrappers already cached.
 */
#include "uikit/SkinMenu.h"

#include "uikit/private/SkinLog.h"
#include "uikit/private/SkinRegistry.h"
#include "win/layers_only/PopupMenu.h"

#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

// The look of IDR_MENU_DEFAULT, for a skin that does not carry the style.
uikit::MenuStyle fallbackStyle()
{
	// All three item states share the font, background and text offset set in the loop below. Only
	// the text colours differ, and the highlight state also gets its own background.
	uikit::MenuStyle style;
	style.id = QStringLiteral("IDR_MENU_DEFAULT");
	uikit::SkinFont font;
	// A negative height is a character height, so SkinRegistry::font turns -12 into a 12-pixel
	// font.
	font.height = -12;
	font.weight = 400;
	font.faceName = QStringLiteral("Tahoma");
	for (uikit::MenuItemStyle *item : {&style.normal, &style.highlight, &style.disabled}) {
		item->font = font;
		item->backgroundColor = 0xF9F8F7;
		item->x = 22;
		item->y = 2;
	}
	style.normal.textColor = 0x000000;
	style.highlight.textColor = 0xFFFFFF;
	style.highlight.backgroundColor = 0x0A246A;
	style.disabled.textColor = 0xA6A6A6;
	return style;
}

// Draws menus in a skin menu style.
class MenuStyleProxy : public QProxyStyle {
public:
	explicit MenuStyleProxy(const uikit::MenuStyle &style) : m_style(style) {}

	// Gives a one-pixel panel frame to hold the border drawn in drawPrimitive and no margins, so
	// items fill the panel edge to edge. Sub-menus open flush, without overlapping their parent.
	int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
	{
		switch (metric) {
		case PM_MenuPanelWidth:
			return 1;
		case PM_MenuHMargin:
		case PM_MenuVMargin:
			return 0;
		case PM_SubMenuOverlap:
			return 0;
		default:
			return QProxyStyle::pixelMetric(metric, option, widget);
		}
	}

	// Every item is itemHeight tall; a separator is 2 * normal.y + 1, so 5 for y = 2. Width is the
	// label, plus 24 and the shortcut text when a tab is present, plus max(iconAreaWidth,
	// normal.x) + 8 + 24, with a floor of 120. Example: a 50-pixel label with no tab and both
	// values at 22 gives 50 + 22 + 32 = 104, which is raised to 120.
	QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
	                       const QWidget *widget) const override
	{
		if (type != CT_MenuItem)
			return QProxyStyle::sizeFromContents(type, option, size, widget);
		const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
		if (item && item->menuItemType == QStyleOptionMenuItem::Separator)
			return QSize(size.width(), 2 * m_style.normal.y + 1);
		// Sizes are measured with the normal font only, even when the highlight or disabled state
		// uses another font.
		const QFontMetrics metrics(uikit::SkinRegistry::font(m_style.normal.font));
		QString text = item ? item->text : QString();
		const int tab = text.indexOf(QLatin1Char('\t'));
		int width = metrics.horizontalAdvance(tab >= 0 ? text.left(tab) : text);
		if (tab >= 0)
			width += 24 + metrics.horizontalAdvance(text.mid(tab + 1));
		width += std::max(m_style.iconAreaWidth, m_style.normal.x) + 8 + 24;
		return QSize(std::max(width, 120), m_style.itemHeight);
	}

	// Draws the frame as a one-pixel rectangle in borderColor. The rect is shrunk by one on the
	// right and bottom because a pen-drawn rectangle reaches one pixel past its width and height.
	void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
	                   const QWidget *widget) const override
	{
		if (element == PE_FrameMenu) {
			painter->setPen(uikit::ToQColor(m_style.borderColor));
			painter->setBrush(Qt::NoBrush);
			painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
			return;
		}
		if (element == PE_PanelMenu) {
			painter->fillRect(option->rect, uikit::ToQColor(m_style.normal.backgroundColor));
			return;
		}
		QProxyStyle::drawPrimitive(element, option, painter, widget);
	}

	// A menu item is painted in layers: the row in the normal background, then a left-to-right
	// gradient from iconAreaStart to iconAreaEnd across iconAreaWidth, then either a separator
	// line or the check mark, label, shortcut and sub-menu arrow.
	void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
	                 const QWidget *widget) const override
	{
		if (element == CE_MenuEmptyArea) {
			painter->fillRect(option->rect, uikit::ToQColor(m_style.normal.backgroundColor));
			return;
		}
		if (element != CE_MenuItem) {
			QProxyStyle::drawControl(element, option, painter, widget);
			return;
		}
		const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
		if (!item)
			return;
		const QRect r = item->rect;
		const QRect icon(r.left(), r.top(), m_style.iconAreaWidth, r.height());
		painter->save();
		painter->fillRect(r, uikit::ToQColor(m_style.normal.backgroundColor));
		QLinearGradient gradient(icon.topLeft(), icon.topRight());
		gradient.setColorAt(0, uikit::ToQColor(m_style.iconAreaStart));
		gradient.setColorAt(1, uikit::ToQColor(m_style.iconAreaEnd));
		painter->fillRect(icon, gradient);
		if (item->menuItemType == QStyleOptionMenuItem::Separator) {
			painter->setPen(uikit::ToQColor(m_style.separatorColor));
			const int y = r.center().y();
			// The separator starts just right of the icon strip plus the left margin and stops the
			// right margin short of the row's edge.
			painter->drawLine(icon.right() + 1 + m_style.separatorLeftMargin, y,
			                  r.right() - m_style.separatorRightMargin, y);
			painter->restore();
			return;
		}
		const bool enabled = item->state & State_Enabled;
		// Disabled wins over selected: a selected disabled item still uses the disabled look, and
		// hot requires enabled.
		const bool hot = enabled && (item->state & State_Selected);
		const uikit::MenuItemStyle &look = !enabled ? m_style.disabled : hot ? m_style.highlight : m_style.normal;
		// Normal rows keep the row fill. Hot and disabled rows get their own background, inset by
		// one pixel on every side.
		if (hot || !enabled)
			painter->fillRect(r.adjusted(1, 1, -1, -1), uikit::ToQColor(look.backgroundColor));
		if (item->checked) {
			// A tick (or a dot for radio items) in the icon area.
			painter->setRenderHint(QPainter::Antialiasing);
			painter->setPen(QPen(uikit::ToQColor(look.textColor), 1.6));
			const QPoint c = icon.center();
			if (item->checkType == QStyleOptionMenuItem::Exclusive) {
				painter->setBrush(uikit::ToQColor(look.textColor));
				painter->drawEllipse(c, 3, 3);
			} else {
				painter->drawPolyline(QPolygon({c + QPoint(-4, 0), c + QPoint(-1, 3), c + QPoint(4, -3)}));
			}
			painter->setRenderHint(QPainter::Antialiasing, false);
		}
		painter->setFont(uikit::SkinRegistry::font(look.font));
		painter->setPen(uikit::ToQColor(look.textColor));
		// The text box starts max(iconAreaWidth, look.x) + 6 from the left and is offset
		// vertically by look.y - 2, so 0 for y = 2. It leaves 20 pixels on the right for the
		// arrow. The label is drawn left-aligned and the text after a tab right-aligned in the
		// same box.
		const QRect textBox = r.adjusted(std::max(m_style.iconAreaWidth, look.x) + 6, look.y - 2, -20, 0);
		QString text = item->text;
		const int tab = text.indexOf(QLatin1Char('\t'));
		const QString shortcut = tab >= 0 ? text.mid(tab + 1) : QString();
		if (tab >= 0)
			text = text.left(tab);
		painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text);
		if (!shortcut.isEmpty())
			painter->drawText(textBox, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
		if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
			painter->setPen(Qt::NoPen);
			painter->setBrush(uikit::ToQColor(look.textColor));
			// The arrow is a filled triangle 4 wide and 8 tall, 10 pixels in from the row's right
			// edge.
			const int x = r.right() - 10, y = r.center().y();
			painter->drawPolygon(QPolygon({QPoint(x, y - 4), QPoint(x + 4, y), QPoint(x, y + 4)}));
		}
		painter->restore();
	}

private:
	uikit::MenuStyle m_style;
};

} // namespace

CSkinMenu::CSkinMenu() = default;

CSkinMenu::~CSkinMenu()
{
	// Sub-menus belong to this menu's handle: they only let go of it.
	for (auto &[handle, sub] : m_subMenus)
		sub->Detach();
}

// A null id becomes the empty id. The id is stored even when the skin lacks it; TRUE only reports
// whether the current skin has that style.
BOOL CSkinMenu::SetMenuStyle(LPCTSTR lpszStyleId)
{
	m_style = lpszStyleId ? lpszStyleId : L"";
	for (auto &[handle, sub] : m_subMenus)
		sub->m_style = m_style;
	const uikit::Skin *skin = uikit::SkinRegistry::skin();
	return skin && skin->findMenuStyle(QString::fromWCharArray(m_style.GetString())) ? TRUE : FALSE;
}

// Each HMENU gets a single wrapper, owned by this menu and kept for its lifetime, so repeated
// calls return the same pointer. A new wrapper copies the current style id.
CSkinMenu *CSkinMenu::GetSubMenu(int nPos)
{
	HMENU sub = ::GetSubMenu(m_hMenu, nPos);
	if (!sub)
		return nullptr;
	auto &slot = m_subMenus[sub];
	if (!slot) {
		slot = std::make_unique<CSkinMenu>();
		slot->Attach(sub);
		slot->m_style = m_style;
	}
	return slot.get();
}

// Fails when the handle is not a menu or there is no owner window; the rectangle argument is
// ignored. TPM_RETURNCMD is always added so the chosen command comes back here. If the caller
// asked for it, the command is returned; otherwise it is posted to the owner as WM_COMMAND, and
// FALSE means the menu was dismissed (command 0).
BOOL CSkinMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd *pWnd, LPCRECT)
{
	if (!m_hMenu || !IsMenu(m_hMenu) || !pWnd || !pWnd->GetSafeHwnd())
		return FALSE;
	const uikit::Skin *skin = uikit::SkinRegistry::skin();
	const uikit::MenuStyle *found = skin ? skin->findMenuStyle(QString::fromWCharArray(m_style.GetString())) : nullptr;
	if (!found)
		qCInfo(uikitLog) << "menu style" << QString::fromWCharArray(m_style.GetString()) << "not in the skin";
	const uikit::MenuStyle &look = found ? *found : fallbackStyle();
	// The proxy and font are locals captured by reference in the lambda, so they must stay alive
	// for as long as TrackPopupMenuStyled shows the menu.
	MenuStyleProxy style(look);
	const QFont font = uikit::SkinRegistry::font(look.normal.font);
	const HWND owner = pWnd->m_hWnd;
	const UINT command = orvane::win::TrackPopupMenuStyled(m_hMenu, nFlags | TPM_RETURNCMD, x, y, owner,
	                                                       [&style, &font](QMenu &menu, HMENU) {
		                                                       menu.setStyle(&style);
		                                                       menu.setFont(font);
	                                                       });
	if (nFlags & TPM_RETURNCMD)
		return BOOL(command);
	if (!command)
		return FALSE;
	::PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(command), 0), 0);
	return TRUE;
}
