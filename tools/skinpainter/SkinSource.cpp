/*
 * Reads the skin's text sources into SkinSource and checks them against each other. load reads the
 * id list and the palette, then each window file in the order windows.txt gives, then runs check,
 * which needs the ids, fonts and colours already loaded. Every parser splits lines with
 * SplitSkinLine and stops at the first bad line, leaving a "path:line: message" in error. A
 * palette "font" line can only address fonts that an earlier "fonts" line has created.
 */
#include "SkinSource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

// Appends to lines rather than replacing them, and decodes the file as UTF-8.
bool ReadLines(const QString &path, QStringList &lines, QString &error)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		error = QStringLiteral("cannot read %1").arg(path);
		return false;
	}
	QTextStream in(&file);
	in.setCodec("UTF-8");
	while (!in.atEnd())
		lines << in.readLine();
	return true;
}

// Needs exactly count comma-separated integers, each trimmed: "1, 2,3,4" with count 4 gives
// {1,2,3,4}, while "1,2,3" fails. On a bad number out may already hold the values read before it.
bool ParseInts(const QString &text, int count, QVector<int> &out)
{
	const QStringList parts = text.split(',');
	if (parts.size() != count)
		return false;
	out.clear();
	for (const QString &p : parts) {
		bool ok = false;
		out << p.trimmed().toInt(&ok);
		if (!ok)
			return false;
	}
	return true;
}

// key=value words; a bare word is a flag.
void SplitKeyValues(const QStringList &words, int from, QMap<QString, QString> &values, QStringList &flags)
{
	// Splits at the first '=', so "text=a=b" stores key "text" with value "a=b". A key given twice
	// keeps its last value, because QMap::insert replaces.
	for (int i = from; i < words.size(); ++i) {
		const int eq = words[i].indexOf('=');
		if (eq < 0)
			flags << words[i];
		else
			values.insert(words[i].left(eq), words[i].mid(eq + 1));
	}
}

// A window-file line whose first word is one of these describes a control.
const QStringList kControlTypes = {"STATIC", "PUSHBUTTON", "CHECK",    "EDIT",     "COMBOBOX",
                                   "RADIO",  "TREECTRL",   "SLIDEREX", "PROGRESS", "RECT"};
// Keys whose values name image files. This order is the order in which imageNames lists them.
const QStringList kImageKeys = {"img", "n", "h", "s", "d", "cn", "ch", "cs", "cd", "mark", "thumb"};

} // namespace

QStringList SplitSkinLine(const QString &line, bool *ok)
{
	QStringList words;
	QString word;
	bool inWord = false, quoted = false;
	*ok = true;
	// Worked example: a "b c" d gives the three words a, b c and d. An empty pair of quotes still
	// yields an empty word, because the quote sets inWord.
	for (int i = 0; i < line.size(); ++i) {
		const QChar c = line[i];
		if (quoted) {
			// A backslash escapes only inside quotes. At the very end of the line it is kept as
			// written, and the quote stays open.
			if (c == '\\' && i + 1 < line.size()) {
				word += line[++i];
			} else if (c == '"') {
				quoted = false;
			} else {
				word += c;
			}
			continue;
		}
		if (c == '"') {
			quoted = true;
			inWord = true;
		} else if (c == ' ' || c == '\t') {
			if (inWord)
				words << word;
			word.clear();
			inWord = false;
		} else if (c == '#' && words.isEmpty() && !inWord) {
			break; // a comment line
		} else {
			word += c;
			inWord = true;
		}
	}
	// The words are still returned; the palette and window parsers reject the line when ok is
	// false.
	if (quoted)
		*ok = false;
	if (inWord)
		words << word;
	return words;
}

bool SkinControl::hasOwnImages() const
{
	// True as soon as any image key holds a non-empty value.
	for (const QString &key : kImageKeys)
		if (!value(key).isEmpty())
			return true;
	return false;
}

QStringList SkinControl::imageNames() const
{
	QStringList names;
	// The same file named under two keys is listed twice.
	for (const QString &key : kImageKeys)
		if (!value(key).isEmpty())
			names << value(key);
	return names;
}

bool SkinSource::load(const QString &folder, QString &error)
{
	// The ids must be read first, because check looks up every window and control id in them.
	if (!ReadIdList(folder + "/ids.txt", lowestId, highestId, ids, error) ||
	    !loadPalette(folder + "/palette.txt", error))
		return false;
	QStringList order;
	if (!ReadLines(folder + "/windows.txt", order, error))
		return false;
	for (const QString &line : order) {
		const QString name = line.trimmed();
		// Names in windows.txt are trimmed; blank lines and lines starting with '#' are skipped.
		if (name.isEmpty() || name.startsWith('#'))
			continue;
		if (!loadWindow(folder + "/windows/" + name, error))
			return false;
	}
	return check(error);
}

bool SkinSource::loadPalette(const QString &path, QString &error)
{
	QStringList lines;
	if (!ReadLines(path, lines, error))
		return false;
	for (int n = 0; n < lines.size(); ++n) {
		bool ok = true;
		const QStringList words = SplitSkinLine(lines[n], &ok);
		const QString where = QStringLiteral("%1:%2").arg(path).arg(n + 1);
		if (!ok) {
			error = where + ": unterminated quote";
			return false;
		}
		if (words.isEmpty())
			continue;
		QMap<QString, QString> values;
		QStringList flags;
		if (words[0] == "fonts" && words.size() == 2) {
			// A count that is not a number reads as 0 and empties the font list. A second "fonts"
			// line resizes the list again.
			const int count = words[1].toInt();
			fonts.resize(count);
			for (int i = 0; i < count; ++i)
				fonts[i].id = QStringLiteral("IDR_FONT_%1").arg(i + 1);
		} else if (words[0] == "font" && words.size() >= 2) {
			// Font numbers are 1-based, so "font 1" fills fonts[0].
			const int index = words[1].toInt();
			if (index < 1 || index > fonts.size()) {
				error = where + ": font number out of range";
				return false;
			}
			SplitKeyValues(words, 2, values, flags);
			SkinFont &f = fonts[index - 1];
			// Absent keys give height 0, width 0, weight 400 and quality 1. With no height and no
			// face, isDefault() is true.
			f.height = values.value("height").toInt();
			f.width = values.value("width", "0").toInt();
			f.weight = values.value("weight", "400").toInt();
			f.quality = values.value("quality", "1").toInt();
			f.face = values.value("face");
		} else if (words[0] == "color" && words.size() == 3) {
			const int index = words[1].toInt();
			// Colours must come in order: the third colour line must read "color 3 #00BBGGRR",
			// nine characters counting the '#'. The hex value is kept as a COLORREF, so its lowest
			// byte becomes red in SkinColor::color.
			if (index != colors.size() + 1 || !words[2].startsWith('#') || words[2].size() != 9) {
				error = where + ": colours must be numbered in order, as #00BBGGRR";
				return false;
			}
			SkinColor c;
			c.id = QStringLiteral("IDR_COLOR_%1").arg(index);
			c.colorref = words[2].mid(1).toUInt(&ok, 16);
			colors << c;
		} else if (words[0] == "menu" && words.size() >= 2) {
			MenuStyleItem item;
			item.element = words[1];
			for (int i = 2; i < words.size(); ++i) {
				const int eq = words[i].indexOf('=');
				if (eq < 0) {
					error = where + ": menu attributes are key=value";
					return false;
				}
				// Menu attributes keep their file order and any repeated keys, unlike a control's
				// QMap.
				item.attributes.append({words[i].left(eq), words[i].mid(eq + 1)});
			}
			menuStyle << item;
		} else {
			error = where + ": unknown line";
			return false;
		}
	}
	return true;
}

bool SkinSource::loadWindow(const QString &path, QString &error)
{
	QStringList lines;
	if (!ReadLines(path, lines, error))
		return false;
	SkinWindow w;
	// Only the file name is kept; check uses it in its messages.
	w.file = QFileInfo(path).fileName();
	for (int n = 0; n < lines.size(); ++n) {
		bool ok = true;
		const QStringList words = SplitSkinLine(lines[n], &ok);
		const QString where = QStringLiteral("%1:%2").arg(path).arg(n + 1);
		if (!ok) {
			error = where + ": unterminated quote";
			return false;
		}
		if (words.isEmpty())
			continue;
		const QString &key = words[0];
		QVector<int> v;
		if (kControlTypes.contains(key)) {
			// A control line is TYPE ID x,y,w,h. Every word from the fourth on is a key=value or a
			// flag.
			if (words.size() < 3 || !ParseInts(words[2], 4, v)) {
				error = where + ": a control is TYPE ID x,y,w,h [key=value...] [flags]";
				return false;
			}
			SkinControl c;
			c.type = key;
			c.id = words[1];
			c.rect = QRect(v[0], v[1], v[2], v[3]);
			// The 1-based line number, used by check when it reports this control.
			c.line = n + 1;
			SplitKeyValues(words, 3, c.values, c.flags);
			w.controls << c;
		} else if (key == "window" && words.size() == 2) {
			w.id = words[1];
		} else if (key == "size" && words.size() == 2 && ParseInts(words[1], 2, v)) {
			w.size = QSize(v[0], v[1]);
		} else if (key == "background" && words.size() == 5) {
			// Words 1 to 4, in the order normal, highlight, selected, disabled.
			w.backgrounds = words.mid(1);
		} else if (key == "hide" && words.size() == 2) {
			w.hide = words[1];
		} else if (key == "titlebar" && words.size() == 2) {
			w.titleBar = words[1].toInt();
		} else if (key == "mask" && (words.size() == 2 || words.size() == 3)) {
			w.maskColor = words[1];
			// Any third word is accepted, but only "use" turns the mask on.
			w.useMask = words.size() == 3 && words[2] == "use";
		} else if (key == "resizing" && words.size() == 2 && ParseInts(words[1], 2, v)) {
			w.resizing = true;
			w.resizingPoint = QPoint(v[0], v[1]);
		} else if (key == "border" && words.size() == 1) {
			w.border = true;
		} else if (key == "client" && words.size() == 2 && ParseInts(words[1], 4, v)) {
			w.client = QRect(v[0], v[1], v[2], v[3]);
		} else if (key == "appwindow" && words.size() == 2) {
			w.appWindow = words[1];
		} else if (key == "layered" && words.size() == 2) {
			w.layered = words[1];
		} else if (key == "look" && words.size() == 2) {
			w.look = words[1];
		} else {
			// A known key with the wrong number of words or bad numbers also ends up here.
			error = where + ": unknown line";
			return false;
		}
	}
	// A repeated key has already overwritten the earlier value. QSize::isEmpty rejects a size with
	// a width or height of 0 or less.
	if (w.id.isEmpty() || w.size.isEmpty() || w.backgrounds.size() != 4) {
		error = path + ": a window needs window, size and background lines";
		return false;
	}
	windows << w;
	return true;
}

bool SkinSource::check(QString &error) const
{
	QSet<QString> known;
	for (const IdEntry &id : ids)
		known.insert(id.name);
	for (const SkinWindow &w : windows) {
		// Window ids must carry the IDW_ prefix, and control ids the IDC_ prefix, as well as
		// appear in ids.txt.
		if (!w.id.startsWith("IDW_") || !known.contains(w.id)) {
			error = QStringLiteral("%1: window %2 is not in ids.txt").arg(w.file, w.id);
			return false;
		}
		for (const SkinControl &c : w.controls) {
			if (!c.id.startsWith("IDC_") || !known.contains(c.id)) {
				error = QStringLiteral("%1:%2: control %3 is not in ids.txt").arg(w.file).arg(c.line).arg(c.id);
				return false;
			}
			for (const QString &k : {QStringLiteral("font"), QStringLiteral("fonth")}) {
				// 0 means no font and passes the check; text that is not a number also reads as 0.
				// The upper bound is inclusive because font numbers are 1-based.
				const int f = c.value(k, "0").toInt();
				if (f < 0 || f > fonts.size()) {
					error = QStringLiteral("%1:%2: no font %3").arg(w.file).arg(c.line).arg(f);
					return false;
				}
			}
			for (const QString &k : {QStringLiteral("color"), QStringLiteral("colorh")}) {
				const int f = c.value(k, "0").toInt();
				if (f < 0 || f > colors.size()) {
					error = QStringLiteral("%1:%2: no colour %3").arg(w.file).arg(c.line).arg(f);
					return false;
				}
			}
		}
	}
	return true;
}

int SkinSource::number(const QString &id) const
{
	// A linear search that returns the first match, or -1 when the id is unknown.
	for (const IdEntry &e : ids)
		if (e.name == id)
			return e.number;
	return -1;
}

const SkinFont *SkinSource::font(int index) const
{
	// Takes the 1-based number used in the files; 0 and out-of-range numbers give nullptr.
	return index >= 1 && index <= fonts.size() ? &fonts[index - 1] : nullptr;
}

QColor SkinSource::color(int index) const
{
	// Colour 0, meaning none, and any out-of-range number give white.
	return index >= 1 && index <= colors.size() ? colors[index - 1].color() : QColor(Qt::white);
}

const SkinWindow *SkinSource::window(const QString &id) const
{
	// The returned pointer points into windows and stays valid only while that vector is not
	// resized.
	for (const SkinWindow &w : windows)
		if (w.id == id)
			return &w;
	return nullptr;
}
