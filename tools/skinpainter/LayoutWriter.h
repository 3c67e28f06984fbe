// Writes the id header "Resource.h" and the layout "the.xui" from the skin's sources.
#pragma once

#include "SkinSource.h"

#include <QByteArray>
#include <QHash>
#include <QPoint>

class LayoutWriter {
public:
	// points: the 9-grid split point of each image, by lower-case file name.
	LayoutWriter(const SkinSource &source, const QHash<QString, QPoint> &points) : m_source(source), m_points(points) {}

	// ASCII, CR LF, one #define per id.
	QByteArray resourceHeader() const;
	// UTF-8 with a byte-order mark, CR LF, tabs, every value in attributes.
	QByteArray layout() const;

	// The frames a combined image holds side by side for a control type.
	static int combinedFrames(const QString &type);

private:
	void window(QString &out, const SkinWindow &w) const;
	void control(QString &out, const SkinControl &c) const;
	QString fontId(const SkinControl &c, const QString &key) const;
	QString colorId(const SkinControl &c, const QString &key) const;

	const SkinSource &m_source;
	const QHash<QString, QPoint> &m_points;
};
