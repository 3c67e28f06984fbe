/*
 * Holds the one current skin and an image cache in a function-local static, and turns skin fonts
 * and colours into Qt ones. set and release replace the skin, empty the image cache and refresh
 * the popup look through ApplyPopupLook. Each image path is loaded once. A null result is cached
 * as well, so a missing or unreadable file is not looked up again until the skin changes.
 */
#include "uikit/private/SkinRegistry.h"

#include "uikit/private/PopupLook.h"
#include "uikit/private/SkinLog.h"
#include "win/Files.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace uikit {

namespace {

struct State {
	std::unique_ptr<Skin> skin;
	QHash<QString, QImage> images; // by full path as asked, lower case
};

State &state()
{
	static State s;
	return s;
}

// Maps a Windows weight onto Qt's scale in bands of 100 centred on each step: 400 gives Normal,
// 700 gives Bold, and 0 or less, meaning unset, gives Normal.
int qtWeight(int weight)
{
	if (weight <= 0)
		return QFont::Normal;
	if (weight <= 150)
		return QFont::Thin;
	if (weight <= 250)
		return QFont::ExtraLight;
	if (weight <= 350)
		return QFont::Light;
	if (weight <= 450)
		return QFont::Normal;
	if (weight <= 550)
		return QFont::Medium;
	if (weight <= 650)
		return QFont::DemiBold;
	if (weight <= 750)
		return QFont::Bold;
	if (weight <= 850)
		return QFont::ExtraBold;
	return QFont::Black;
}

} // namespace

const Skin *SkinRegistry::skin() { return state().skin.get(); }

void SkinRegistry::set(std::unique_ptr<Skin> skin)
{
	// Cached images belong to the outgoing skin and are dropped before it is replaced.
	state().images.clear();
	state().skin = std::move(skin);
	ApplyPopupLook(state().skin.get());
}

void SkinRegistry::release()
{
	state().images.clear();
	state().skin.reset();
	ApplyPopupLook(nullptr);
}

QImage SkinRegistry::image(const QString &name)
{
	if (name.isEmpty() || !state().skin)
		return QImage();
	// The folder carries a trailing '/', so the name is appended as is.
	return imageFromPath(state().skin->folder + name);
}

QImage SkinRegistry::imageFromPath(const QString &path)
{
	if (path.isEmpty())
		return QImage();
	QString native = path;
	// Backslashes become '/' and the key is lower-cased, so "Img\\A.png" and "img/a.png" share one
	// cache entry.
	native.replace(QLatin1Char('\\'), QLatin1Char('/'));
	const QString key = native.toLower();
	const auto cached = state().images.constFind(key);
	if (cached != state().images.constEnd())
		return *cached;
	const QString resolved = QString::fromStdString(ResolvePathIgnoringCase(native.toStdString()));
	QImage image;
	// A missing file yields a null image without a log line; only an existing file that fails to
	// decode is logged. Both outcomes are cached.
	if (QFileInfo(resolved).isFile() && !image.load(resolved))
		qCWarning(uikitLog).noquote() << "image" << resolved << "cannot be read";
	state().images.insert(key, image);
	return image;
}

namespace {

constexpr int MaxFontPixels = 1000;

} // namespace

QFont SkinRegistry::defaultFont()
{
	QFont f(QStringLiteral("Tahoma"));
	f.setStyleHint(QFont::SansSerif);
	f.setPixelSize(11);
	return f;
}

QFont SkinRegistry::font(const SkinFont &logical)
{
	if (logical.isDefault())
		return defaultFont();
	// A logical font with no face name still uses Tahoma.
	QFont f(logical.faceName.isEmpty() ? QStringLiteral("Tahoma") : logical.faceName);
	f.setStyleHint(QFont::SansSerif);
	// A negative height is the character height; a positive one the cell height, about a fifth taller. A damaged
	// layout's height is held to a size a font can have.
	const int height = std::clamp(logical.height, -MaxFontPixels, MaxFontPixels);
	// The height is first held to ±1000. A positive height is scaled by 4/5 and rounded, so 15
	// becomes (60 + 2) / 5 = 12, while -12 gives 12 directly. A height of 0 with a face name gives
	// 0 pixels, which falls back to 11.
	int pixels = height < 0 ? -height : (height * 4 + 2) / 5;
	if (pixels <= 0)
		pixels = 11;
	f.setPixelSize(pixels);
	f.setWeight(qtWeight(logical.weight));
	f.setItalic(logical.italic);
	f.setUnderline(logical.underline);
	f.setStrikeOut(logical.strikeOut);
	return f;
}

QFont SkinRegistry::font(const QString &fontId)
{
	// An empty id, no loaded skin or an unknown id all give the default font, Tahoma at 11 pixels.
	if (fontId.isEmpty() || !state().skin)
		return defaultFont();
	const SkinFont *logical = state().skin->findFont(fontId);
	return logical ? font(*logical) : defaultFont();
}

QColor SkinRegistry::color(const QString &colorId, const QColor &fallback)
{
	if (colorId.isEmpty() || !state().skin)
		return fallback;
	const std::optional<COLORREF> value = state().skin->findColor(colorId);
	return value ? ToQColor(*value) : fallback;
}

} // namespace uikit
