// Composes each window from its background and its controls' images and captions, as the kit draws it.
#pragma once

#include "SkinArt.h"

#include <QHash>

class Preview {
public:
	Preview(const SkinSource &source, const QHash<QString, QImage> &images, const QHash<QString, QPoint> &points)
	    : m_source(source), m_images(images), m_points(points)
	{
	}

	// variant 0 shows every control normal; 1 under the pointer, checked boxes ticked; 2 pressed; 3 disabled.
	QImage render(const SkinWindow &w, int variant) const;

private:
	QImage image(const QString &name) const;
	QImage frame(const QString &name, int index, int count) const;
	void caption(QPainter &p, const SkinControl &c, const QRect &r, int variant) const;

	const SkinSource &m_source;
	const QHash<QString, QImage> &m_images;
	const QHash<QString, QPoint> &m_points;
};
