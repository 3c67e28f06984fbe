// The skin's sources as the painter reads them: the id list, the palette and one file per window.
#pragma once

#include "IdList.h"

#include <QColor>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

struct SkinFont {
	QString id;
	int height = 0;
	int width = 0;
	int weight = 0;
	int quality = 0;
	QString face;
	bool isDefault() const { return height == 0 && face.isEmpty(); }
};

struct SkinColor {
	QString id;
	quint32 colorref = 0; // 0x00BBGGRR
	QColor color() const { return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF); }
};

// One line of a window file: a control with its type, id, rectangle and keyed values.
struct SkinControl {
	QString type;
	QString id;
	QRect rect;
	QMap<QString, QString> values; // text, tip, kind, img, n, h, s, d, cn, ch, cs, cd, mark, thumb, paint, font...
	QStringList flags;             // hidden, disabled, readonly, password, multiline, vscroll, group
	int line = 0;

	QString value(const QString &key, const QString &fallback = QString()) const { return values.value(key, fallback); }
	bool has(const QString &flag) const { return flags.contains(flag); }
	// Images of the control, combined or by state; empty when it takes its look from the window.
	bool hasOwnImages() const;
	QStringList imageNames() const;
};

struct SkinWindow {
	QString id;
	QString file;
	QSize size;
	QStringList backgrounds; // normal, highlight, selected, disabled
	QString hide;
	int titleBar = 0;
	QString maskColor;
	bool useMask = false;
	bool resizing = false;
	QPoint resizingPoint;
	bool border = false;
	QRect client;
	QString appWindow;
	QString layered;
	QString look;
	QVector<SkinControl> controls;
};

struct MenuStyleItem {
	QString element;
	QVector<QPair<QString, QString>> attributes;
};

class SkinSource {
public:
	// Reads ids.txt, palette.txt, windows.txt and the window files under folder; false with a message on error.
	bool load(const QString &folder, QString &error);

	QVector<IdEntry> ids; // in the order of ids.txt
	// The numbers a window or control id may take.
	static constexpr int lowestId = 1000;
	static constexpr int highestId = 32767;
	QVector<SkinFont> fonts;
	QVector<SkinColor> colors;
	QVector<MenuStyleItem> menuStyle;
	QVector<SkinWindow> windows;

	int number(const QString &id) const;
	const SkinFont *font(int index) const;
	QColor color(int index) const;
	const SkinWindow *window(const QString &id) const;

private:
	bool loadPalette(const QString &path, QString &error);
	bool loadWindow(const QString &path, QString &error);
	bool check(QString &error) const;
};

// Splits a line into words; a word in double quotes may hold blanks and \" escapes. A line whose first word
// starts with "#" is a comment.
QStringList SplitSkinLine(const QString &line, bool *ok);
