#include "uikit/private/StatePainter.h"

#include "uikit/private/SkinRegistry.h"

#include <QFontMetrics>
#include <QPaintEngine>

#include <algorithm>

namespace uikit {

namespace {

// Splits length into (head, middle, tail) for a target length: the head ends before split, the tail starts
// after the one repeated pixel.
void splitAxis(int source, int split, int target, int &head, int &tail, int &sourceTail)
{
	const int s = std::clamp(split, 0, std::max(0, source - 1));
	head = s;
	sourceTail = std::max(0, source - s - 1);
	tail = sourceTail;
	if (head + tail > target) {
		const int total = head + tail;
		head = total > 0 ? target * head / total : 0;
		tail = target - head;
	}
}

// Cuts one cell of the grid on one axis to the part [areaStart, areaEnd) being made. A cell copied one to one is
// cut with its source; a repeated pixel stays that pixel; a cell shrunk in proportion (only ever smaller than
// the image) is left whole. False when nothing of the cell is in the part.
bool cutToArea(int &dst, int &dstLength, int &src, int &srcLength, int areaStart, int areaEnd)
{
	const int low = std::max(dst, areaStart);
	const int high = std::min(dst + dstLength, areaEnd);
	if (high <= low)
		return false;
	if (srcLength == dstLength) {
		src += low - dst;
		srcLength = high - low;
	} else if (srcLength != 1) {
		return true;
	}
	dst = low;
	dstLength = high - low;
	return true;
}

} // namespace

QImage NineGridScaled(const QImage &image, const QSize &size, const QPoint &split, const QRect &part)
{
	if (image.isNull() || size.isEmpty())
		return QImage();
	const QRect whole(QPoint(0, 0), size);
	const QRect area = part.isNull() ? whole : part & whole;
	if (area.isEmpty())
		return QImage();
	if (image.size() == size && area == whole)
		return image;
	QImage out(area.size(), image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
	// A size no memory can hold (a damaged layout) draws nothing.
	if (out.isNull())
		return QImage();
	out.fill(Qt::transparent);
	int left = 0, right = 0, sourceRight = 0, top = 0, bottom = 0, sourceBottom = 0;
	splitAxis(image.width(), split.x(), size.width(), left, right, sourceRight);
	splitAxis(image.height(), split.y(), size.height(), top, bottom, sourceBottom);
	const int sx = std::clamp(split.x(), 0, image.width() - 1);
	const int sy = std::clamp(split.y(), 0, image.height() - 1);
	// Source and target columns: head, repeated pixel, tail.
	const int srcX[3] = {0, sx, image.width() - sourceRight};
	const int srcW[3] = {sx, 1, sourceRight};
	const int dstX[3] = {0, left, size.width() - right};
	const int dstW[3] = {left, size.width() - left - right, right};
	const int srcY[3] = {0, sy, image.height() - sourceBottom};
	const int srcH[3] = {sy, 1, sourceBottom};
	const int dstY[3] = {0, top, size.height() - bottom};
	const int dstH[3] = {top, size.height() - top - bottom, bottom};
	QPainter painter(&out);
	painter.setCompositionMode(QPainter::CompositionMode_Source);
	for (int row = 0; row < 3; ++row) {
		for (int column = 0; column < 3; ++column) {
			if (dstW[column] <= 0 || dstH[row] <= 0 || srcW[column] <= 0 || srcH[row] <= 0)
				continue;
			// Cut to the part first, so the painter only ever sees coordinates inside the image it makes.
			int x = dstX[column], w = dstW[column], sxCell = srcX[column], swCell = srcW[column];
			int y = dstY[row], h = dstH[row], syCell = srcY[row], shCell = srcH[row];
			if (!cutToArea(x, w, sxCell, swCell, area.left(), area.right() + 1) ||
			    !cutToArea(y, h, syCell, shCell, area.top(), area.bottom() + 1))
				continue;
			painter.drawImage(QRect(x - area.left(), y - area.top(), w, h), image,
			                  QRect(sxCell, syCell, swCell, shCell));
		}
	}
	return out;
}

void DrawSkinImage(QPainter &painter, const QImage &image, const QRect &target, bool nineGrid, const QPoint &split)
{
	if (image.isNull() || target.isEmpty())
		return;
	if (image.size() == target.size()) {
		painter.drawImage(target.topLeft(), image);
		return;
	}
	// Only the part the device shows is drawn: a target far larger than any screen costs no more, and no
	// coordinate the painter sees is larger than the device.
	QRect shown;
	// In a paint event the engine's system clip is the part being painted, in the coordinates of the device
	// painted on: for a child widget that is its top-level window's, which the device transform (unlike the
	// combined one) reaches through the redirection offset.
	if (const QPaintEngine *engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
		shown = target & painter.deviceTransform().inverted().mapRect(engine->systemClip().boundingRect());
	else if (const QPaintDevice *device = painter.device())
		shown = target & painter.combinedTransform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
	if (shown.isEmpty())
		return;
	if (nineGrid) {
		painter.drawImage(shown.topLeft(),
		                  NineGridScaled(image, target.size(), split, shown.translated(-target.topLeft())));
	} else {
		// Stretched: the piece of the image that falls on the shown part.
		const double sx = double(image.width()) / target.width();
		const double sy = double(image.height()) / target.height();
		painter.drawImage(QRectF(shown), image,
		                  QRectF((shown.x() - target.x()) * sx, (shown.y() - target.y()) * sy, shown.width() * sx,
		                         shown.height() * sy));
	}
}

QImage CombinedPart(const QImage &image, int index, int count)
{
	if (image.isNull() || count <= 0 || index < 0 || index >= count || image.width() < count)
		return QImage();
	const int width = image.width() / count;
	return image.copy(index * width, 0, width, image.height());
}

int CombinedImageCount(ControlType type)
{
	switch (type) {
	case ControlType::Check:
	case ControlType::Radio:
		return 8;
	case ControlType::Progress:
		return 2;
	default:
		return 4;
	}
}

QImage ControlStateImage(const SkinControl &control, ImageState state, bool checked)
{
	const bool checkable = control.type == ControlType::Check || control.type == ControlType::Radio;
	if (control.combineImages && !control.combinedBackground.isEmpty()) {
		const QImage all = SkinRegistry::image(control.combinedBackground);
		const int count = CombinedImageCount(control.type);
		return CombinedPart(all, (checkable && checked ? 4 : 0) + int(state), count);
	}
	auto pick = [](const StateImages &images, ImageState s) -> QString {
		return images.image[s].isEmpty() ? images.image[StateNormal] : images.image[s];
	};
	if (checkable && checked) {
		if (!control.checkedBackground.image[state].isEmpty())
			return SkinRegistry::image(control.checkedBackground.image[state]);
		if (!control.checkedBackground.image[StateNormal].isEmpty())
			return SkinRegistry::image(control.checkedBackground.image[StateNormal]);
	}
	return SkinRegistry::image(pick(control.background, state));
}

QFont ControlFont(const SkinControl &control, ImageState state, bool checked)
{
	const bool checkable = control.type == ControlType::Check || control.type == ControlType::Radio;
	if (checkable && checked && !control.checkedSameFontAsNormal[state] && !control.checkedFontId[state].isEmpty())
		return SkinRegistry::font(control.checkedFontId[state]);
	return SkinRegistry::font(control.fontId[state]);
}

QColor ControlTextColor(const SkinControl &control, ImageState state, bool checked)
{
	const bool checkable = control.type == ControlType::Check || control.type == ControlType::Radio;
	const QString &plain = control.sameColorAsNormal[state] ? control.colorId[StateNormal] : control.colorId[state];
	const QColor unchecked = SkinRegistry::color(plain, Qt::black);
	if (checkable && checked && !control.checkedSameColorAsNormal[state] && !control.checkedColorId[state].isEmpty())
		return SkinRegistry::color(control.checkedColorId[state], unchecked);
	return unchecked;
}

int TextFlags(const TextAlignment &alignment, ControlType type, bool wrap)
{
	int h = Qt::AlignLeft;
	int v = Qt::AlignTop;
	if (type == ControlType::PushButton) {
		h = Qt::AlignHCenter;
		v = Qt::AlignVCenter;
	} else if (type == ControlType::Check || type == ControlType::Radio || type == ControlType::Progress) {
		v = Qt::AlignVCenter;
		if (type == ControlType::Progress)
			h = Qt::AlignHCenter;
	}
	switch (alignment.horizontal) {
	case TextAlignment::Left:
		h = Qt::AlignLeft;
		break;
	case TextAlignment::HCenter:
		h = Qt::AlignHCenter;
		break;
	case TextAlignment::Right:
		h = Qt::AlignRight;
		break;
	case TextAlignment::HDefault:
		break;
	}
	switch (alignment.vertical) {
	case TextAlignment::Top:
		v = Qt::AlignTop;
		break;
	case TextAlignment::VCenter:
		v = Qt::AlignVCenter;
		break;
	case TextAlignment::Bottom:
		v = Qt::AlignBottom;
		break;
	case TextAlignment::VDefault:
		break;
	}
	return h | v | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

QRect TextBox(const QRect &rect, const TextAlignment &alignment)
{
	QRect box = rect;
	if (alignment.horizontal == TextAlignment::Right)
		box.setRight(box.right() - alignment.horizontalOffset);
	else
		box.setLeft(box.left() + alignment.horizontalOffset);
	if (alignment.vertical == TextAlignment::Bottom)
		box.setBottom(box.bottom() - alignment.verticalOffset);
	else
		box.setTop(box.top() + alignment.verticalOffset);
	return box;
}

void DrawControlText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                     const TextAlignment &alignment, ControlType type, bool wrap)
{
	if (text.isEmpty())
		return;
	painter.save();
	painter.setFont(font);
	painter.setPen(color);
	// Windows shows "&&" as "&" and an "&x" mnemonic without underline here.
	QString shown = text;
	if (type == ControlType::PushButton || type == ControlType::Check || type == ControlType::Radio) {
		shown.replace(QLatin1String("&&"), QStringLiteral("\x01"));
		shown.remove(QLatin1Char('&'));
		shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
	}
	const QRect box = TextBox(rect, alignment);
	const QFontMetrics metrics(font);
	// A box one line high shows one whole line, cut with an ellipsis, rather than two lines each cut in half.
	if (wrap && box.height() < 2 * metrics.lineSpacing() && metrics.horizontalAdvance(shown) > box.width()) {
		wrap = false;
		shown = metrics.elidedText(shown, Qt::ElideRight, box.width());
	}
	painter.drawText(box, TextFlags(alignment, type, wrap), shown);
	painter.restore();
}

} // namespace uikit
