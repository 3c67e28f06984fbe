// The current skin and what is made from it: images by file name (cached, found without regard to case),
// fonts and colours by id. Used on the user-interface thread only.
#pragma once

#include "uikit/private/SkinModel.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <memory>

namespace uikit {

class SkinRegistry {
public:
	// The loaded skin; null while none is.
	static const Skin *skin();
	static void set(std::unique_ptr<Skin> skin);
	static void release();

	// An image of the current skin's folder by its file name as the layout writes it; a null image when the
	// name is empty, no skin is loaded or the file does not exist or cannot be read.
	static QImage image(const QString &name);
	// An image by a full path (also '\\' separated), found without regard to case; null when it is not there.
	static QImage imageFromPath(const QString &path);

	// The Qt font of a logical font; the default font for a default or unknown one.
	static QFont font(const SkinFont &font);
	static QFont font(const QString &fontId);
	static QFont defaultFont();
	// A colour by id; fallback when the id is empty or unknown.
	static QColor color(const QString &colorId, const QColor &fallback);
};

inline QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }
inline COLORREF ToColorRef(const QColor &color)
{
	return RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue()));
}

} // namespace uikit
