// Draws every bitmap of the skin: window backgrounds from the window files, and the control images.
#pragma once

#include "SkinSource.h"

#include <QImage>
#include <QPainter>

class SkinArt {
public:
	explicit SkinArt(const SkinSource &source) : m_source(source) {}

	// The bitmap of a file name of the table, 24-bit; a null image for a name the painter does not know.
	QImage draw(const QString &file) const;
	// How many state frames an image holds side by side.
	int frames(const QString &file) const;
	// The 9-grid split point of one frame of the image.
	QPoint splitPoint(const QString &file, const QSize &frame) const;

	// The shared colours of the look.
	static QColor body();
	static QColor band();
	static QColor card();
	static QColor line();
	static QColor accent(int state = 0);
	static QColor green(int state = 0);
	static QColor red(int state = 0);
	static QColor muted();
	static QColor mask();

private:
	QImage windowBackground(const SkinWindow &w, int state) const;
	void paintControlLook(QPainter &p, const SkinControl &c, int state) const;
	QImage controlImage(const QString &file) const;

	const SkinSource &m_source;
};

// Draws image into target with the image's split point kept: the row and column at the point stretch.
void DrawNineGrid(QPainter &p, const QRect &target, const QImage &image, QPoint point);
