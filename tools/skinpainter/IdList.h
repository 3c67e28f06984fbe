// Lists of named numbers (the skin's window and control ids, the menus and their commands), one "NAME NUMBER"
// a line, and the C++ header the program takes them from, so each number is written in one place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

struct IdEntry {
	QString name;
	int number = 0;
};

// Reads path: blank lines and lines starting with "#" are skipped. Every name is a C identifier and every
// number lies in [lowest, highest]; a name or a number given twice is an error. False with a message on error.
bool ReadIdList(const QString &path, int lowest, int highest, QVector<IdEntry> &ids, QString &error);

// The C++ header of ids: an unscoped enum `Id` of them in namespace space (so a class takes them with
// `using enum space::Id;`) and `Names`, the name and number of each in the order of the list.
QByteArray IdHeader(const QVector<IdEntry> &ids, const QString &source, const QString &space);

// Writes bytes to path unless it already holds them, so what includes the file is rebuilt only on a change.
bool WriteFileIfChanged(const QString &path, const QByteArray &bytes);
