// The id header and the layout the program carries, read the way the kit reads them.
#include "ExpectedSkin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstring>

namespace {

QByteArray Resource(const char *type, int number)
{
	QFile file(QStringLiteral(":/%1/%2").arg(type).arg(number));
	if (!file.open(QIODevice::ReadOnly))
		return QByteArray();
	return file.readAll();
}

// A small element tree of the layout: name, attributes, children.
struct Node {
	QString name;
	QMap<QString, QString> attributes;
	QVector<Node> children;

	const Node *child(const QString &n) const
	{
		for (const Node &c : children)
			if (c.name == n)
				return &c;
		return nullptr;
	}
	QString value(const QString &n, const QString &attribute = QStringLiteral("Value")) const
	{
		const Node *c = child(n);
		return c ? c->attributes.value(attribute) : QString();
	}
	bool has(const QString &n) const { return child(n) != nullptr; }
};

bool ReadNode(QXmlStreamReader &xml, Node &node)
{
	node.name = xml.name().toString();
	for (const QXmlStreamAttribute &a : xml.attributes())
		node.attributes.insert(a.name().toString(), a.value().toString());
	while (xml.readNextStartElement()) {
		Node child;
		if (!ReadNode(xml, child))
			return false;
		node.children << child;
	}
	return !xml.hasError();
}

struct Layout {
	QByteArray bytes;
	Node root;
	QString error;
};

const Layout &TheLayout()
{
	static Layout layout = [] {
		Layout l;
		l.bytes = Resource("SKINFILES", 169);
		QXmlStreamReader xml(l.bytes);
		if (!xml.readNextStartElement() || !ReadNode(xml, l.root))
			l.error = xml.errorString();
		return l;
	}();
	return layout;
}

QVector<const Node *> Windows()
{
	QVector<const Node *> list;
	if (const Node *ws = TheLayout().root.child("Windows"))
		for (const Node &w : ws->children)
			list << &w;
	return list;
}

QSize Size(const QString &text)
{
	const QStringList p = text.split(',');
	return p.size() == 2 ? QSize(p[0].toInt(), p[1].toInt()) : QSize();
}

} // namespace

TEST(SkinHeader, HasTheFormatAndEveryStatedNumber)
{
	const QByteArray bytes = Resource("SKINFILES", 168);
	ASSERT_FALSE(bytes.isEmpty());
	ASSERT_TRUE(bytes.endsWith("\r\n"));
	EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends in CR LF";
	const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
	ASSERT_EQ(lines.size(), 4 + int(std::size(SkinIds::Names))) << "one line per id of the id header";
	EXPECT_EQ(lines[0], "//WARNING: DO NOT EDIT OR DELETE THIS HEADER FILE!\r");
	EXPECT_EQ(lines[1], "\r");
	EXPECT_EQ(lines[2], "#pragma once\r");
	EXPECT_EQ(lines[3], "\r");

	QMap<QString, int> numbers;
	int windows = 0, controls = 0;
	const QRegularExpression define(QStringLiteral("^#define (\\S+)( *) (\\d+)\\r$"));
	for (int i = 4; i < lines.size(); ++i) {
		const QString line = QString::fromLatin1(lines[i]);
		const auto m = define.match(line);
		ASSERT_TRUE(m.hasMatch()) << line.toStdString();
		const QString name = m.captured(1);
		EXPECT_EQ(name.size() + m.captured(2).size(), std::max<int>(30, name.size()))
		    << "padded to 30: " << name.toStdString();
		const SkinIds::Name &id = SkinIds::Names[i - 4];
		EXPECT_EQ(name.toStdString(), id.name) << "in the order of the id header";
		EXPECT_EQ(m.captured(3).toInt(), int(id.number)) << name.toStdString();
		EXPECT_FALSE(numbers.contains(name)) << name.toStdString();
		numbers.insert(name, m.captured(3).toInt());
		windows += name.startsWith("IDW_");
		controls += name.startsWith("IDC_");
	}
	EXPECT_EQ(windows, 23);
	EXPECT_EQ(controls, 230);
	EXPECT_EQ(numbers.size(), QSet<int>(numbers.cbegin(), numbers.cend()).size()) << "no number given twice";
	for (const ExpectedId &id : kExpectedIds)
		EXPECT_EQ(numbers.value(id.name, -1), id.number) << id.name;
}

TEST(SkinLayout, IsUtf8WithBomCrLfAndTabs)
{
	const QByteArray &bytes = TheLayout().bytes;
	ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
	EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
	EXPECT_FALSE(bytes.contains("\n ")) << "elements are indented with tabs";
	ASSERT_TRUE(TheLayout().error.isEmpty()) << TheLayout().error.toStdString();
	const Node &root = TheLayout().root;
	EXPECT_EQ(root.name, "LibUIDKUI");
	QStringList order;
	for (const Node &c : root.children)
		order << c.name;
	EXPECT_EQ(order, QStringList({"Version", "DPI", "Windows", "Resources", "Styles"}));
	EXPECT_EQ(root.value("Version", "Version"), "0700");
	EXPECT_EQ(root.value("Version", "Build"), "4467");
	EXPECT_EQ(root.value("Version", "ChangeList"), "4485");
	EXPECT_EQ(root.value("DPI", "LogPixelsX"), "96");
	EXPECT_EQ(root.value("DPI", "LogPixelsY"), "96");
}

TEST(SkinLayout, HasTheWindowsWithTheirSizesBandsMasksAndAreas)
{
	const QVector<const Node *> windows = Windows();
	ASSERT_EQ(windows.size(), int(kExpectedWindows.size()));
	int useMask = 0, maskOne = 0, resizing = 0;
	for (size_t i = 0; i < kExpectedWindows.size(); ++i) {
		const ExpectedWindow &e = kExpectedWindows[i];
		const Node &w = *windows[int(i)];
		SCOPED_TRACE(e.id);
		EXPECT_EQ(w.value("ID"), e.id);
		EXPECT_EQ(w.value("BackgroundNormal", "RelativePath").toLower(), QString(e.background).toLower());
		EXPECT_EQ(w.value("TitleBarHeight").toInt(), e.titleBar);
		EXPECT_EQ(w.value("ImageResizeMode"), "9Grid");
		EXPECT_EQ(w.value("Alpha"), "255");
		EXPECT_EQ(w.value("WindowType"), "Normal");
		EXPECT_EQ(w.value("BackgroundHide", "RelativePath"),
		          QString(e.id) == "IDW_MAIN" ? QString("Main.bmp") : w.value("BackgroundNormal", "RelativePath"));
		if (e.splitX >= 0) {
			EXPECT_EQ(w.value("IsResizing"), "true");
			EXPECT_EQ(w.value("ResizingPoint", "X").toInt(), e.splitX);
			EXPECT_EQ(w.value("ResizingPoint", "Y").toInt(), e.splitY);
			++resizing;
		} else {
			EXPECT_FALSE(w.has("IsResizing"));
		}
		EXPECT_EQ(w.value("IsResizingBorder") == "true", e.border);
		if (*e.mask) {
			EXPECT_EQ(w.value("IsUseMaskColor"), "true");
			EXPECT_EQ(w.value("MaskColorResID"), e.mask);
		} else {
			EXPECT_FALSE(w.has("IsUseMaskColor"));
		}
		useMask += w.value("IsUseMaskColor") == "true";
		maskOne += w.value("MaskColorResID") == "IDR_COLOR_1";
		const bool settings = QString(e.id) == "IDW_SETTING";
		EXPECT_EQ(w.value("ClientArea", "Size"), settings ? "426,523" : "0,0");
		EXPECT_EQ(w.value("ClientArea", "Location"), settings ? "130,30" : "0,0");
		EXPECT_EQ(w.has("IsAppWindow"), QString(e.id) == "IDW_CONTACTDETAILS");
		if (w.has("IsAppWindow")) {
			EXPECT_EQ(w.value("IsAppWindow"), "false");
		}
		if (w.has("IsLayeredWindow")) {
			EXPECT_EQ(w.value("IsLayeredWindow"), "false");
		}
	}
	EXPECT_EQ(useMask, 12);
	EXPECT_EQ(maskOne, 15)
	    << "the settings window too: a mask colour the layout does not hold would be reported at every start";
	EXPECT_EQ(resizing, 8);
}

TEST(SkinLayout, BackgroundsHaveTheWindowSizesAndMagentaOnlyWhereMasked)
{
	for (const ExpectedWindow &e : kExpectedWindows) {
		SCOPED_TRACE(e.id);
		// The normal background is one of the carried bitmaps; find it by its file name's resource.
		QByteArray dib;
		for (const auto &entry : std::vector<std::pair<const char *, int>>{{"Main_N.bmp", 155},
		                                                                   {"Friends.bmp", 149},
		                                                                   {"CallPhones_N.bmp", 140},
		                                                                   {"History.bmp", 151},
		                                                                   {"NEW_CONTACT_DETAILS.bmp", 291},
		                                                                   {"NEW_CHAT.bmp", 290},
		                                                                   {"NEW_VIDEO_N.bmp", 292},
		                                                                   {"ONLINE_WINDOW.bmp", 293},
		                                                                   {"NEW_LOGIN.bmp", 310},
		                                                                   {"New_Advanced.bmp", 305},
		                                                                   {"NEW_MESSAGEBOX1.bmp", 311},
		                                                                   {"NEW_MESSAGEBOX2.bmp", 312},
		                                                                   {"Setting.bmp", 328},
		                                                                   {"TaskBk.bmp", 321},
		                                                                   {"AUDIOCODECTaskBk.bmp", 299},
		                                                                   {"VideoCodecTaskBk.bmp", 323},
		                                                                   {"NEW_UPDATEWINDOW.bmp", 327},
		                                                                   {"dial_toolbar.bmp", 338}})
			if (QString(entry.first).compare(e.background, Qt::CaseInsensitive) == 0)
				dib = Resource("BITMAP", entry.second);
		ASSERT_GE(dib.size(), 40);
		qint32 width, height;
		quint16 bits;
		std::memcpy(&width, dib.constData() + 4, 4);
		std::memcpy(&height, dib.constData() + 8, 4);
		std::memcpy(&bits, dib.constData() + 14, 2);
		EXPECT_EQ(width, e.width);
		EXPECT_EQ(std::abs(height), e.height);
		EXPECT_EQ(bits, 24);
		const int stride = (width * 3 + 3) / 4 * 4;
		ASSERT_GE(dib.size(), 40 + stride * std::abs(height));
		auto pixelIsMagenta = [&](int x, int y) {
			const int row = height > 0 ? std::abs(height) - 1 - y : y;
			const uchar *p = reinterpret_cast<const uchar *>(dib.constData()) + 40 + row * stride + x * 3;
			return p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF;
		};
		int magenta = 0;
		for (int y = 0; y < std::abs(height); ++y)
			for (int x = 0; x < width; ++x)
				magenta += pixelIsMagenta(x, y);
		if (*e.mask) {
			EXPECT_TRUE(pixelIsMagenta(0, 0)) << "rounded corners are cut out";
			EXPECT_FALSE(pixelIsMagenta(width / 2, std::abs(height) / 2));
			EXPECT_LT(magenta, width * std::abs(height) / 50);
		} else {
			EXPECT_EQ(magenta, 0);
		}
	}
}

TEST(SkinLayout, HasEveryControlWithItsTypeAndFlags)
{
	const QVector<const Node *> windows = Windows();
	ASSERT_EQ(windows.size(), int(kExpectedWindows.size()));
	QMap<QString, int> counts;
	for (size_t i = 0; i < kExpectedWindows.size(); ++i) {
		const ExpectedWindow &e = kExpectedWindows[i];
		SCOPED_TRACE(e.id);
		const Node *list = windows[int(i)]->child("Controls");
		ASSERT_NE(list, nullptr);
		ASSERT_EQ(list->children.size(), int(e.controls.size()));
		for (size_t k = 0; k < e.controls.size(); ++k) {
			const ExpectedControl &x = e.controls[k];
			const Node &c = list->children[int(k)];
			SCOPED_TRACE(x.id);
			++counts[c.name];
			EXPECT_EQ(c.name, x.type);
			EXPECT_EQ(c.value("ID"), x.id);
			const QSize size = Size(c.value("Rect", "Size"));
			const QSize place = Size(c.value("Rect", "Location"));
			EXPECT_TRUE(size.width() > 0 && size.height() > 0);
			EXPECT_TRUE(place.width() >= 0 && place.height() >= 0 && place.width() + size.width() <= e.width + 1 &&
			            place.height() + size.height() <= e.height)
			    << "inside the window";
			if (QString(x.type) == "RECT") {
				EXPECT_EQ(c.children.size(), 3);
				continue;
			}
			const QString flags = x.flags;
			EXPECT_EQ(c.value("IsVisible") == "false", flags.contains('h'));
			EXPECT_EQ(c.value("IsDisabled") == "true", flags.contains('d'));
			if (x.caption) {
				EXPECT_EQ(c.value("Caption"), QString::fromUtf8(x.caption));
			}
			EXPECT_EQ(c.value("ToolTip", "Enable"), *x.tooltip ? "true" : "false");
			EXPECT_EQ(c.value("ToolTip", "ToolTip"), QString::fromUtf8(x.tooltip));
			if (QString(x.type) == "PUSHBUTTON") {
				EXPECT_EQ(c.value("ButtonType"), flags.contains('m')   ? "MinimizeBox"
				                                 : flags.contains('c') ? "CloseBox"
				                                                       : "Normal");
			}
			if (QString(x.type) == "EDIT") {
				EXPECT_EQ(c.value("IsReadOnly") == "true", flags.contains('r'));
				EXPECT_EQ(c.value("IsPassword") == "true", flags.contains('p'));
			}
			if (QString(x.type) == "COMBOBOX") {
				EXPECT_EQ(c.value("ComboStyle"), flags.contains('l') ? "DropDown List" : "DropDown");
				EXPECT_EQ(c.value("ButtonWidth"), "16");
			}
			if (QString(x.type) == "RADIO") {
				EXPECT_EQ(c.value("IsGroup") == "true", flags.contains('g'));
			}
			for (const char *state : {"FontResN", "FontResH", "FontResS", "FontResD"}) {
				const QString font = c.value(state);
				EXPECT_TRUE(font.isEmpty() ||
				            QRegularExpression("^IDR_FONT_([1-9]|[1-4][0-9]|5[01])$").match(font).hasMatch());
			}
		}
	}
	const QMap<QString, int> expected = {{"STATIC", 175},  {"PUSHBUTTON", 69}, {"CHECK", 38},   {"EDIT", 34},
	                                     {"COMBOBOX", 12}, {"RADIO", 9},       {"TREECTRL", 5}, {"SLIDEREX", 4},
	                                     {"PROGRESS", 3},  {"RECT", 2}};
	EXPECT_EQ(counts, expected);
}

TEST(SkinLayout, HasTheFontsColoursAndMenuStyle)
{
	const Node *resources = TheLayout().root.child("Resources");
	ASSERT_NE(resources, nullptr);
	const Node *fonts = resources->child("Fonts");
	const Node *colors = resources->child("Colors");
	ASSERT_TRUE(fonts && colors);
	ASSERT_EQ(fonts->children.size(), 51);
	ASSERT_EQ(colors->children.size(), 15);
	struct F {
		int id, height, weight;
		const char *face;
	};
	const QVector<F> named = {
	    {2, -12, 400, "Tahoma"},        {4, -12, 700, "Trebuchet MS"}, {7, -13, 700, "Tahoma"},
	    {9, -11, 400, "Trebuchet MS"},  {34, -11, 700, "Tahoma"},      {35, -11, 400, "Tahoma"},
	    {38, -13, 400, "Trebuchet MS"}, {39, -12, 400, "Verdana"},     {44, -13, 700, "Trebuchet MS"},
	    {45, -12, 700, "Tahoma"},       {48, -12, 400, "Tahoma"},      {51, -13, 700, "Tahoma"}};
	for (int i = 0; i < 51; ++i) {
		const Node &f = fonts->children[i];
		EXPECT_EQ(f.value("ID"), QStringLiteral("IDR_FONT_%1").arg(i + 1));
		const Node *font = f.child("Font");
		ASSERT_NE(font, nullptr);
		auto it = std::find_if(named.begin(), named.end(), [&](const F &n) { return n.id == i + 1; });
		if (it == named.end()) {
			EXPECT_EQ(font->attributes.value("Height"), "0");
			EXPECT_EQ(font->attributes.value("FaceName"), "");
			continue;
		}
		EXPECT_EQ(font->attributes.value("Height").toInt(), it->height);
		EXPECT_EQ(font->attributes.value("Weight").toInt(), it->weight);
		EXPECT_EQ(font->attributes.value("FaceName"), it->face);
		EXPECT_EQ(font->attributes.value("CharSet"), "0");
		EXPECT_EQ(font->attributes.value("OutPrecision"), "3");
		EXPECT_EQ(font->attributes.value("ClipPrecision"), "2");
		EXPECT_EQ(font->attributes.value("PitchAndFamily"), "34");
		EXPECT_EQ(font->attributes.value("Quality"), it->id == 48 ? "2" : "1");
		EXPECT_EQ(font->attributes.value("Width"), it->id == 48 ? "400" : "0");
	}
	const QStringList values = {"#00FF00FF", "#00000000", "#00FFFFFF", "#00F0FBFF", "#00E16941",
	                            "#00C0DCC0", "#00808080", "#003C3C3C", "#00F1F1F1", "#00FF4600",
	                            "#00FF0000", "#00000000", "#00FF4600", "#00969696", "#00F0FBFF"};
	for (int i = 0; i < 15; ++i) {
		EXPECT_EQ(colors->children[i].value("ID"), QStringLiteral("IDR_COLOR_%1").arg(i + 1));
		EXPECT_EQ(colors->children[i].value("Color"), values[i]);
	}

	const Node *styles = TheLayout().root.child("Styles");
	ASSERT_NE(styles, nullptr);
	ASSERT_EQ(styles->children.size(), 24);
	for (const Node &list : styles->children)
		EXPECT_EQ(list.children.size(), list.name == "Menus" ? 1 : 0) << list.name.toStdString();
	const Node *menu = styles->child("Menus")->child("STYLE_MENU");
	ASSERT_NE(menu, nullptr);
	EXPECT_EQ(menu->value("ID"), "IDR_MENU_DEFAULT");
	EXPECT_EQ(menu->value("NormalMenuItem", "BackgroundColor"), "#00F7F8F9");
	EXPECT_EQ(menu->value("NormalMenuItem", "FaceName"), "Tahoma");
	EXPECT_EQ(menu->value("NormalMenuItem", "Height"), "-12");
	EXPECT_EQ(menu->value("HighlightMenuItem", "BackgroundColor"), "#006A240A");
	EXPECT_EQ(menu->value("HighlightMenuItem", "TextColor"), "#00FFFFFF");
	EXPECT_EQ(menu->value("DisabledMenuItem", "TextColor"), "#00A6A6A6");
	EXPECT_EQ(menu->value("Separator", "LineColor"), "#00A6A6A6");
	EXPECT_EQ(menu->value("IconArea", "Width"), "22");
	EXPECT_EQ(menu->value("IconArea", "EndColor"), "#00CCD4D7");
	EXPECT_EQ(menu->value("MenuBorder", "FlatBorderColor"), "#00666666");
	EXPECT_EQ(menu->value("MenuItemHeight"), "23");
}
