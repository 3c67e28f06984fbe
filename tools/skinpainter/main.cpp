// The skin painter: reads resources/skin and writes the skin's bitmaps, "Resource.h" and "the.xui", the
// resource tree the program embeds them from, and on request a preview of every window.
//
//   orvane_skinpainter --source <resources/skin> --out <folder> [--preview <folder>] [--web-page <url>]
//   orvane_skinpainter --source <resources/skin> --ids-header <file>
//   orvane_skinpainter --menus <resources/menus> --out <folder> --ids-header <file>
//
// The second form writes only the C++ header of ids.txt (namespace SkinIds), which the windows and the tests
// take their ids from; it is its own step so that repainting the skin rebuilds none of them. The third writes
// the menus with their numbers put in, their resource tree and the C++ header of their ids (namespace MenuIds).

#include "IdList.h"
#include "LayoutWriter.h"
#include "MenuWriter.h"
#include "Preview.h"
#include "SkinArt.h"
#include "SkinSource.h"
#include "core/SkinBitmapTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTextStream>

namespace {

// Images the layout names that the program does not carry; the kit draws nothing for them. Only the tree root's
// image, which the kit does not look for at load time: any other would be reported at every start.
const QStringList kNotCarried = {"ZazaTreeRootItemBk.bmp"};

bool WriteFile(const QString &path, const QByteArray &bytes)
{
	QFile file(path);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
		QTextStream(stderr) << "skinpainter: cannot write " << path << "\n";
		return false;
	}
	return true;
}

QByteArray BmpBytes(const QImage &image)
{
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
	return bytes;
}

bool ContainsNoCase(const QStringList &list, const QString &name)
{
	for (const QString &s : list)
		if (s.compare(name, Qt::CaseInsensitive) == 0)
			return true;
	return false;
}

int Fail(const QString &message)
{
	QTextStream(stderr) << "skinpainter: " << message << "\n";
	return 1;
}

} // namespace

int main(int argc, char **argv)
{
	qputenv("QT_QPA_PLATFORM", "offscreen");
	QGuiApplication app(argc, argv);
	QString sourceDir, menusDir, outDir, previewDir, idsHeader, webPage = QStringLiteral("https://orvane.example/");
	const QStringList args = app.arguments();
	for (int i = 1; i + 1 < args.size(); i += 2) {
		if (args[i] == "--source")
			sourceDir = args[i + 1];
		else if (args[i] == "--out")
			outDir = args[i + 1];
		else if (args[i] == "--preview")
			previewDir = args[i + 1];
		else if (args[i] == "--menus")
			menusDir = args[i + 1];
		else if (args[i] == "--ids-header")
			idsHeader = args[i + 1];
		else if (args[i] == "--web-page")
			webPage = args[i + 1];
		else
			return Fail("unknown argument " + args[i]);
	}
	if (!menusDir.isEmpty()) {
		QString error;
		if (outDir.isEmpty() || idsHeader.isEmpty())
			return Fail("usage: orvane_skinpainter --menus <folder> --out <folder> --ids-header <file>");
		return WriteMenus(menusDir, outDir, idsHeader, error) ? 0 : Fail(error);
	}
	if (!sourceDir.isEmpty() && !idsHeader.isEmpty()) {
		QVector<IdEntry> ids;
		QString error;
		if (!ReadIdList(sourceDir + "/ids.txt", SkinSource::lowestId, SkinSource::highestId, ids, error))
			return Fail(error);
		return WriteFileIfChanged(idsHeader, IdHeader(ids, "resources/skin/ids.txt", "SkinIds")) ? 0 : 1;
	}
	if (sourceDir.isEmpty() || outDir.isEmpty())
		return Fail("usage: orvane_skinpainter --source <folder> --out <folder> [--preview <folder>]");

	SkinSource source;
	QString error;
	if (!source.load(sourceDir, error))
		return Fail(error);
	// Captions may name settings of the build.
	for (SkinWindow &w : source.windows)
		for (SkinControl &c : w.controls)
			if (c.values.contains("text"))
				c.values["text"].replace(QStringLiteral("@WEB_PAGE@"), webPage);

	// Every image the layout names is one the program carries, or one it knowingly leaves out.
	QStringList carried;
	for (size_t i = 0; i < SkinBitmapCount; ++i)
		carried << QString::fromLatin1(SkinBitmapTable[i].file);
	for (const SkinWindow &w : source.windows) {
		QStringList names = w.backgrounds;
		names << w.hide;
		for (const SkinControl &c : w.controls)
			names << c.imageNames();
		for (const QString &n : names)
			if (!n.isEmpty() && !ContainsNoCase(carried, n) && !ContainsNoCase(kNotCarried, n))
				return Fail(QStringLiteral("%1 names %2, which the skin does not carry").arg(w.file, n));
	}

	SkinArt art(source);
	QHash<QString, QImage> images;
	const QString skinDir = outDir + "/skin";
	const QString resourceDir = outDir + "/resources";
	QDir().mkpath(skinDir);
	QDir().mkpath(resourceDir + "/BITMAP");
	QDir().mkpath(resourceDir + "/SKINFILES");
	QString qrc = "<RCC>\n<qresource prefix=\"/BITMAP\">\n";
	QSet<int> numbers;
	for (size_t i = 0; i < SkinBitmapCount; ++i) {
		const SkinBitmapEntry &b = SkinBitmapTable[i];
		const QString file = QString::fromLatin1(b.file);
		if (numbers.contains(b.resource))
			continue;
		numbers.insert(b.resource);
		const QImage image = art.draw(file);
		if (image.isNull())
			return Fail("no drawing for " + file);
		for (const SkinWindow &w : source.windows)
			if (ContainsNoCase(w.backgrounds, file) && image.size() != w.size)
				return Fail(QStringLiteral("%1 is %2x%3, %4 needs %5x%6")
				                .arg(file)
				                .arg(image.width())
				                .arg(image.height())
				                .arg(w.id)
				                .arg(w.size.width())
				                .arg(w.size.height()));
		images.insert(file.toLower(), image);
		const QByteArray bmp = BmpBytes(image);
		if (bmp.size() <= 14 || !WriteFile(skinDir + "/" + file, bmp))
			return Fail("cannot encode " + file);
		// A bitmap resource is the file without its 14-byte file header.
		if (!WriteFile(QStringLiteral("%1/BITMAP/%2").arg(resourceDir).arg(b.resource), bmp.mid(14)))
			return 1;
		qrc += QStringLiteral("\t<file alias=\"%1\">resources/BITMAP/%1</file>\n").arg(b.resource);
	}
	qrc += "</qresource>\n<qresource prefix=\"/SKINFILES\">\n";

	// Split points in plain parts of each frame, so stretching never runs through a glyph.
	QHash<QString, QPoint> points;
	for (auto it = images.cbegin(); it != images.cend(); ++it) {
		const int width = it.value().width() / art.frames(it.key());
		const int height = it.value().height();
		points.insert(it.key(), art.splitPoint(it.key(), QSize(width, height)));
	}
	LayoutWriter writer(source, points);
	const QByteArray header = writer.resourceHeader();
	const QByteArray layout = writer.layout();
	if (!WriteFile(skinDir + "/Resource.h", header) || !WriteFile(skinDir + "/the.xui", layout) ||
	    !WriteFile(resourceDir + "/SKINFILES/168", header) || !WriteFile(resourceDir + "/SKINFILES/169", layout))
		return 1;
	qrc += "\t<file alias=\"168\">resources/SKINFILES/168</file>\n";
	qrc += "\t<file alias=\"169\">resources/SKINFILES/169</file>\n";
	qrc += "</qresource>\n</RCC>\n";
	if (!WriteFile(outDir + "/skin.qrc", qrc.toUtf8()))
		return 1;

	if (!previewDir.isEmpty()) {
		QDir().mkpath(previewDir);
		Preview preview(source, images, points);
		static const char *const variants[] = {"", "_hover", "_pressed", "_disabled"};
		for (const SkinWindow &w : source.windows)
			for (int v = 0; v < 4; ++v) {
				const QImage shot = preview.render(w, v);
				const QString name = QStringLiteral("%1/%2%3.png").arg(previewDir, w.id, variants[v]);
				if (shot.isNull() || !shot.save(name))
					return Fail("cannot write " + name);
			}
	}
	return 0;
}
