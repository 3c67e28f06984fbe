/*
 * Makes a copy of each *.menu file in which the name after each MENUITEM becomes its number from
 * ids.txt, and stores the copy under the menu's own number. It also lists the copies in a Qt
 * resource file. Any unknown name stops the run before more files are written.
 */
#include "MenuWriter.h"

#include "IdList.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

namespace {

bool Translate(const QString &path, const QHash<QString, int> &numbers, QByteArray &out, QString &error)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly)) {
		error = QStringLiteral("cannot read %1").arg(path);
		return false;
	}
	static const QRegularExpression item(QStringLiteral("^(\\s*MENUITEM\\s+)(\\S+)(.*)$"));
	// The text is split on '\n' and rejoined with the same separators. This keeps the bytes of the
	// other lines exactly, including any '\r' and a missing final newline.
	const QList<QByteArray> lines = file.readAll().split('\n');
	for (int n = 0; n < lines.size(); ++n) {
		const QString line = QString::fromUtf8(lines[n]);
		const auto m = item.match(line);
		if (!m.hasMatch()) {
			out += lines[n];
		} else if (!numbers.contains(m.captured(2))) {
			error = QStringLiteral("%1:%2: %3 is not in ids.txt").arg(path).arg(n + 1).arg(m.captured(2));
			return false;
		} else {
			out += (m.captured(1) + QString::number(numbers.value(m.captured(2))) + m.captured(3)).toUtf8();
		}
		if (n + 1 < lines.size())
			out += '\n';
	}
	return true;
}

} // namespace

bool WriteMenus(const QString &folder, const QString &out, const QString &header, QString &error)
{
	QVector<IdEntry> ids;
	if (!ReadIdList(folder + "/ids.txt", 0, 65535, ids, error))
		return false;
	QHash<QString, int> numbers;
	for (const IdEntry &id : ids)
		numbers.insert(id.name, id.number);
	QDir().mkpath(out);
	QString qrc = "<RCC>\n<qresource prefix=\"/MENU\">\n";
	// Files are sorted by name, so menus.qrc comes out the same on every run and
	// WriteFileIfChanged can leave it alone.
	const QStringList files = QDir(folder).entryList({"*.menu"}, QDir::Files, QDir::Name);
	for (const QString &name : files) {
		// Drops ".menu", so "IDR_MAIN.menu" gives the menu name "IDR_MAIN", which must itself be
		// listed in ids.txt.
		const QString menu = name.chopped(5);
		if (!numbers.contains(menu)) {
			error = QStringLiteral("%1/%2: the menu %3 is not in ids.txt").arg(folder, name, menu);
			return false;
		}
		QByteArray bytes;
		if (!Translate(folder + "/" + name, numbers, bytes, error))
			return false;
		const int number = numbers.value(menu);
		if (!WriteFileIfChanged(QStringLiteral("%1/%2.menu").arg(out).arg(number), bytes))
			return false;
		qrc += QStringLiteral("\t<file alias=\"%1\">%1.menu</file>\n").arg(number);
	}
	qrc += "</qresource>\n</RCC>\n";
	// Because of the short-circuit, the header is written only if menus.qrc was written.
	return WriteFileIfChanged(out + "/menus.qrc", qrc.toUtf8()) &&
	       WriteFileIfChanged(header, IdHeader(ids, "resources/menus/ids.txt", "MenuIds"));
}
