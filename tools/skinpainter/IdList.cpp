/*
 * Reads lists of "NAME NUMBER" lines and turns them into a generated C++ header. ReadIdList keeps
 * the accepted entries in file order, and its order is the order of the header. It stops at the
 * first bad line and gives a message with file and line. WriteFileIfChanged leaves a file
 * untouched when it already holds the same bytes.
 */
#include "IdList.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

bool ReadIdList(const QString &path, int lowest, int highest, QVector<IdEntry> &ids, QString &error)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		error = QStringLiteral("cannot read %1").arg(path);
		return false;
	}
	static const QRegularExpression entry(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s+(\\d+)$"));
	QSet<QString> names;
	QSet<int> numbers;
	QTextStream in(&file);
	in.setCodec("UTF-8");
	// n counts every line, blank and comment lines too, so "path:n" in a message is the file's own
	// line number.
	for (int n = 1; !in.atEnd(); ++n) {
		const QString line = in.readLine().trimmed();
		if (line.isEmpty() || line.startsWith('#'))
			continue;
		const QString where = QStringLiteral("%1:%2").arg(path).arg(n);
		const auto m = entry.match(line);
		bool ok = false;
		// A line that doesn't match leaves ok false, and so does a number too large for int. Both
		// give the same message.
		const int number = m.hasMatch() ? m.captured(2).toInt(&ok) : 0;
		if (!ok) {
			error = where + ": expected a name and its number";
			return false;
		}
		if (number < lowest || number > highest) {
			error = QStringLiteral("%1: %2 is outside %3 to %4").arg(where).arg(number).arg(lowest).arg(highest);
			return false;
		}
		const QString name = m.captured(1);
		// The name is checked before the number, so a line that repeats both reports the name.
		if (names.contains(name)) {
			error = QStringLiteral("%1: %2 listed twice").arg(where, name);
			return false;
		}
		if (numbers.contains(number)) {
			error = QStringLiteral("%1: %2 already has number %3").arg(where, name).arg(number);
			return false;
		}
		names.insert(name);
		numbers.insert(number);
		ids.append({name, number});
	}
	return true;
}

QByteArray IdHeader(const QVector<IdEntry> &ids, const QString &source, const QString &space)
{
	QString out;
	out += "// Written by the skin painter from " + source + "; change the ids there.\n";
	out += "#pragma once\n\nnamespace " + space + "\n{\n\nenum Id : unsigned int {\n";
	for (const IdEntry &id : ids)
		out += QStringLiteral("\t%1 = %2,\n").arg(id.name).arg(id.number);
	out += "};\n\nstruct Name {\n\tconst char *name;\n\tunsigned int number;\n};\n\n";
	out += "inline constexpr Name Names[] = {\n";
	for (const IdEntry &id : ids)
		out += QStringLiteral("\t{\"%1\", %1},\n").arg(id.name);
	out += "};\n\n} // namespace " + space + "\n";
	return out.toLatin1();
}

bool WriteFileIfChanged(const QString &path, const QByteArray &bytes)
{
	QFile file(path);
	// If the file can't be opened or holds other bytes, it is closed and reopened for writing,
	// which truncates it.
	if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
		return true;
	file.close();
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
		QTextStream(stderr) << "skinpainter: cannot write " << path << "\n";
		return false;
	}
	return true;
}
