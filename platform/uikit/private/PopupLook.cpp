/*
 * Derives a pop-up look from the skin's message window and installs it. LookOf samples the
 * window's background beside its text control, takes the text colour and font, and takes the
 * middle of the OK button's image, then spreads these over a palette. ApplyPopupLook sets the
 * tool-tip palette and font from that look and hands the look on to the win layer. Qt's own
 * tool-tip palette and font are saved at the first skinned look, and put back and forgotten when a
 * later call yields no look.
 */
#include "uikit/private/PopupLook.h"

#include "uikit/private/SkinModel.h"
#include "uikit/private/SkinRegistry.h"
#include "win/layers_only/PopupLook.h"

#include <QApplication>
#include <QToolTip>

#include <optional>

namespace uikit {

namespace {

constexpr int kMessageTextId = 1136;
constexpr int kMessageOkId = 1126;

// Returns the first window in skin order whose idName matches, or null when none does.
const SkinWindow *MessageWindow(const Skin &skin)
{
	for (const SkinWindow &window : skin.windows)
		if (window.idName == QLatin1String("IDW_MESSAGEWINDOW1"))
			return &window;
	return nullptr;
}

// A non-empty combined image wins over the per-state images; otherwise the first state's image is
// used.
QImage FirstImage(const StateImages &images, const QString &combined)
{
	if (!combined.isEmpty())
		return SkinRegistry::image(combined);
	return SkinRegistry::image(images.image[0]);
}

std::optional<orvane::win::PopupLook> LookOf(const Skin &skin)
{
	const SkinWindow *window = MessageWindow(skin);
	if (!window)
		return std::nullopt;
	const SkinControl *text = window->findControl(kMessageTextId);
	const SkinControl *ok = window->findControl(kMessageOkId);
	const QImage background = FirstImage(window->background, QString());
	// Without a text control or a background image there is nothing to sample, and the caller
	// falls back to Qt's look. A missing OK button is allowed.
	if (!text || background.isNull())
		return std::nullopt;
	// The body beside the text, clear of the title line and the text itself.
	const QPoint inBody(std::max(1, text->rect.left() / 2), text->rect.center().y());
	// The sample point must lie inside the image. For example, a text rect at left 40 with centre
	// y 20 samples (20, 20); a left of 0 or 1 still gives x 1.
	if (!background.rect().contains(inBody))
		return std::nullopt;
	const QColor body = background.pixelColor(inBody);
	const QColor ink = SkinRegistry::color(text->colorId[0], QColor(Qt::black));
	// This lighter(140) body colour stays the accent unless an OK button image contains its own
	// middle point.
	QColor accent = body.lighter(140);
	if (ok) {
		const QImage button = FirstImage(ok->background, ok->combinedBackground);
		const QPoint middle(ok->rect.width() / 2, ok->rect.height() / 2);
		if (button.rect().contains(middle))
			accent = button.pixelColor(middle);
	}
	orvane::win::PopupLook look;
	QPalette &p = look.palette;
	// Starting from the application palette keeps the Disabled group, and any role not set below,
	// as Qt has them.
	p = QApplication::palette();
	for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
		p.setColor(group, QPalette::Window, body);
		p.setColor(group, QPalette::WindowText, ink);
		p.setColor(group, QPalette::Base, body.darker(115));
		p.setColor(group, QPalette::AlternateBase, body);
		p.setColor(group, QPalette::Text, ink);
		p.setColor(group, QPalette::Button, accent);
		p.setColor(group, QPalette::ButtonText, ink);
		p.setColor(group, QPalette::Highlight, accent);
		p.setColor(group, QPalette::HighlightedText, ink);
		p.setColor(group, QPalette::ToolTipBase, body);
		p.setColor(group, QPalette::ToolTipText, ink);
		p.setColor(group, QPalette::Light, body.lighter(130));
		p.setColor(group, QPalette::Midlight, body.lighter(115));
		p.setColor(group, QPalette::Mid, body.darker(120));
		p.setColor(group, QPalette::Dark, body.darker(150));
		p.setColor(group, QPalette::Shadow, body.darker(200));
	}
	look.font = SkinRegistry::font(text->fontId[0]);
	return look;
}

// Qt's own tool-tip look, to come back to when the skin goes.
struct PlainToolTips {
	QPalette palette;
	QFont font;
};
std::optional<PlainToolTips> &plainToolTips()
{
	static std::optional<PlainToolTips> plain;
	return plain;
}

} // namespace

void ApplyPopupLook(const Skin *skin)
{
	// Tool tips need a widget application, so under a plain core application this returns at once.
	if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
		return;
	std::optional<orvane::win::PopupLook> look = skin ? LookOf(*skin) : std::nullopt;
	// Qt's values are saved only at the first skinned look, so switching from one skin to another
	// never overwrites them.
	if (look && !plainToolTips())
		plainToolTips() = PlainToolTips{QToolTip::palette(), QToolTip::font()};
	if (look) {
		QToolTip::setPalette(look->palette);
		QToolTip::setFont(look->font);
	} else if (plainToolTips()) {
		QToolTip::setPalette(plainToolTips()->palette);
		QToolTip::setFont(plainToolTips()->font);
		plainToolTips().reset();
	}
	// The win layer gets the look, or nullopt, on every call, so readers such as the combo box's
	// drop-down list follow the same switch.
	orvane::win::SetPopupLook(std::move(look));
}

} // namespace uikit
