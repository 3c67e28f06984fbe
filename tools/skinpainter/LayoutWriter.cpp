#include "LayoutWriter.h"

namespace {

QString Escape(const QString &text)
{
	QString out;
	for (const QChar c : text) {
		switch (c.unicode()) {
		case '&':
			out += "&amp;";
			break;
		case '<':
			out += "&lt;";
			break;
		case '>':
			out += "&gt;";
			break;
		case '"':
			out += "&quot;";
			break;
		default:
			out += c;
		}
	}
	return out;
}

QString Bool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// One element with attributes on one line.
class Emitter {
public:
	explicit Emitter(QString &out) : m_out(out) {}
	void open(int depth, const QString &name) { m_out += QString(depth, '\t') + '<' + name + ">\r\n"; }
	void close(int depth, const QString &name) { m_out += QString(depth, '\t') + "</" + name + ">\r\n"; }
	void leaf(int depth, const QString &name, const QVector<QPair<QString, QString>> &attributes)
	{
		m_out += QString(depth, '\t') + '<' + name;
		for (const auto &a : attributes)
			m_out += ' ' + a.first + "=\"" + Escape(a.second) + '"';
		m_out += " />\r\n";
	}
	void value(int depth, const QString &name, const QString &v) { leaf(depth, name, {{"Value", v}}); }
	void path(int depth, const QString &name, const QString &v) { leaf(depth, name, {{"RelativePath", v}}); }

private:
	QString &m_out;
};

QString Pair(int a, int b) { return QStringLiteral("%1,%2").arg(a).arg(b); }

const char *const kStates[] = {"Normal", "Highlight", "Selected", "Disabled"};
const char *const kStateKeys[] = {"n", "h", "s", "d"};
const char *const kCheckedKeys[] = {"cn", "ch", "cs", "cd"};
const char *const kStateLetters[] = {"N", "H", "S", "D"};

const int D = 4; // depth of a control's children

} // namespace

int LayoutWriter::combinedFrames(const QString &type) { return type == "CHECK" || type == "RADIO" ? 8 : 4; }

QByteArray LayoutWriter::resourceHeader() const
{
	QString out;
	out += "//WARNING: DO NOT EDIT OR DELETE THIS HEADER FILE!\r\n\r\n";
	out += "#pragma once\r\n\r\n";
	for (const IdEntry &id : m_source.ids)
		out += "#define " + id.name.leftJustified(30, ' ') + ' ' + QString::number(id.number) + "\r\n";
	return out.toLatin1();
}

QByteArray LayoutWriter::layout() const
{
	QString out;
	Emitter e(out);
	out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
	out += "<!--Orvane skin layout, written by the skin painter from resources/skin.-->\r\n";
	e.open(0, "LibUIDKUI");
	e.leaf(1, "Version", {{"Version", "0700"}, {"Build", "4467"}, {"ChangeList", "4485"}});
	e.leaf(1, "DPI", {{"LogPixelsX", "96"}, {"LogPixelsY", "96"}});
	e.open(1, "Windows");
	for (const SkinWindow &w : m_source.windows)
		window(out, w);
	e.close(1, "Windows");

	e.open(1, "Resources");
	e.open(2, "Fonts");
	for (const SkinFont &f : m_source.fonts) {
		e.open(3, "FONT");
		e.value(4, "ID", f.id);
		const bool def = f.isDefault();
		e.leaf(4, "Font",
		       {{"Height", QString::number(f.height)},
		        {"Width", QString::number(f.width)},
		        {"lfEscapement", "0"},
		        {"Orientation", "0"},
		        {"Weight", QString::number(def ? 400 : f.weight)},
		        {"Italic", "0"},
		        {"Underline", "0"},
		        {"StrikeOut", "0"},
		        {"CharSet", "0"},
		        {"OutPrecision", def ? "0" : "3"},
		        {"ClipPrecision", def ? "0" : "2"},
		        {"Quality", QString::number(def ? 0 : f.quality)},
		        {"PitchAndFamily", def ? "0" : "34"},
		        {"FaceName", f.face}});
		e.close(3, "FONT");
	}
	e.close(2, "Fonts");
	e.open(2, "Colors");
	for (const SkinColor &c : m_source.colors) {
		e.open(3, "COLOR");
		e.value(4, "ID", c.id);
		e.value(4, "Color", QStringLiteral("#%1").arg(c.colorref, 8, 16, QChar('0')).toUpper());
		e.close(3, "COLOR");
	}
	e.close(2, "Colors");
	e.close(1, "Resources");

	e.open(1, "Styles");
	static const char *const lists[] = {"PushButtons", "CheckBoxes",   "RadioButtons",  "ComboBoxes",   "Statics",
	                                    "Edits",       "Sliders",      "Progresses",    "Spins",        "HotKeys",
	                                    "IPAdresses",  "SliderExes",   "ListControls",  "TreeControls", "TreeLists",
	                                    "RichEdits",   "HtmlControls", "DateTimes",     "WaveControls", "Menus",
	                                    "Menubars",    "Headers",      "HorScrollbars", "VerScrollbars"};
	for (const char *list : lists) {
		if (QLatin1String(list) != QLatin1String("Menus")) {
			e.open(2, list);
			e.close(2, list);
			continue;
		}
		e.open(2, list);
		e.open(3, "STYLE_MENU");
		e.value(4, "ID", "IDR_MENU_DEFAULT");
		for (const MenuStyleItem &item : m_source.menuStyle) {
			QVector<QPair<QString, QString>> attributes;
			for (const auto &a : item.attributes) {
				if (a.first != "font") {
					attributes << a;
					continue;
				}
				const QStringList f = a.second.split(',');
				attributes << QPair<QString, QString>{"Height", f.value(1)} << QPair<QString, QString>{"Width", "0"}
				           << QPair<QString, QString>{"lfEscapement", "0"}
				           << QPair<QString, QString>{"Orientation", "0"}
				           << QPair<QString, QString>{"Weight", f.value(2)} << QPair<QString, QString>{"Italic", "0"}
				           << QPair<QString, QString>{"Underline", "0"} << QPair<QString, QString>{"StrikeOut", "0"}
				           << QPair<QString, QString>{"CharSet", "0"} << QPair<QString, QString>{"OutPrecision", "3"}
				           << QPair<QString, QString>{"ClipPrecision", "2"} << QPair<QString, QString>{"Quality", "1"}
				           << QPair<QString, QString>{"PitchAndFamily", "34"}
				           << QPair<QString, QString>{"FaceName", f.value(0)};
			}
			e.leaf(4, item.element, attributes);
		}
		e.close(3, "STYLE_MENU");
		e.close(2, list);
	}
	e.close(1, "Styles");
	e.close(0, "LibUIDKUI");
	return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

void LayoutWriter::window(QString &out, const SkinWindow &w) const
{
	Emitter e(out);
	e.open(2, "Window");
	e.value(3, "ID", w.id);
	e.leaf(3, "LayoutMode", {{"Horizontal", "Default"}, {"Vertical", "Default"}});
	for (int i = 0; i < 4; ++i)
		e.path(3, QStringLiteral("Background") + kStates[i], w.backgrounds[i]);
	e.value(3, "ImageResizeMode", "9Grid");
	e.value(3, "Alpha", "255");
	e.value(3, "AlphaFormat", "AC_SRC_ALPHA");
	e.value(3, "TitleBarHeight", QString::number(w.titleBar));
	e.value(3, "Tag", "");
	e.path(3, "BackgroundHide", w.hide);
	if (w.useMask)
		e.value(3, "IsUseMaskColor", "true");
	if (!w.maskColor.isEmpty())
		e.value(3, "MaskColorResID", w.maskColor);
	if (w.resizing)
		e.value(3, "IsResizing", "true");
	e.leaf(3, "ResizingPoint",
	       {{"X", QString::number(w.resizingPoint.x())}, {"Y", QString::number(w.resizingPoint.y())}});
	e.value(3, "XRepeatPixel", "1");
	e.value(3, "YRepeatPixel", "1");
	e.value(3, "WindowType", "Normal");
	e.leaf(3, "ClientArea",
	       {{"Size", Pair(w.client.width(), w.client.height())}, {"Location", Pair(w.client.x(), w.client.y())}});
	e.open(3, "Controls");
	for (const SkinControl &c : w.controls)
		control(out, c);
	e.close(3, "Controls");
	if (!w.appWindow.isEmpty())
		e.value(3, "IsAppWindow", w.appWindow);
	if (!w.layered.isEmpty())
		e.value(3, "IsLayeredWindow", w.layered);
	if (w.border)
		e.value(3, "IsResizingBorder", "true");
	e.close(2, "Window");
}

QString LayoutWriter::fontId(const SkinControl &c, const QString &key) const
{
	const int n = c.value(key, c.value("font", "0")).toInt();
	return n > 0 ? QStringLiteral("IDR_FONT_%1").arg(n) : QString();
}

QString LayoutWriter::colorId(const SkinControl &c, const QString &key) const
{
	const int n = c.value(key, c.value("color", "0")).toInt();
	return n > 0 ? QStringLiteral("IDR_COLOR_%1").arg(n) : QString();
}

void LayoutWriter::control(QString &out, const SkinControl &c) const
{
	Emitter e(out);
	e.open(D - 1, c.type);
	e.value(D, "ID", c.id);
	e.leaf(D, "Rect", {{"Size", Pair(c.rect.width(), c.rect.height())}, {"Location", Pair(c.rect.x(), c.rect.y())}});
	const QStringList layout = c.value("layout", "Default/Default").split('/');
	e.leaf(D, "LayoutMode", {{"Horizontal", layout.value(0)}, {"Vertical", layout.value(1)}});
	if (c.type == "RECT") {
		e.close(D - 1, c.type);
		return;
	}
	if (c.has("hidden"))
		e.value(D, "IsVisible", "false");
	if (c.has("disabled"))
		e.value(D, "IsDisabled", "true");

	const QString combined = c.value("img");
	e.path(D, "BkCombine", combined);
	for (int i = 0; i < 4; ++i)
		e.path(D, QStringLiteral("Background") + kStates[i], c.value(kStateKeys[i]));
	e.value(D, "IsSpecifyImages", Bool(c.hasOwnImages()));
	e.value(D, "IsCombineImages", Bool(!combined.isEmpty()));
	e.value(D, "ImageResizeMode", "9Grid");
	const QPoint point = m_points.value((combined.isEmpty() ? c.value("n") : combined).toLower());
	e.leaf(D, "ResizingPoint", {{"X", QString::number(point.x())}, {"Y", QString::number(point.y())}});
	const QString fonts[] = {fontId(c, "font"), fontId(c, "fonth"), fontId(c, "fonth"), fontId(c, "font")};
	for (int i = 0; i < 4; ++i)
		e.value(D, QStringLiteral("FontRes") + kStateLetters[i], fonts[i]);
	const QString colors[] = {colorId(c, "color"), colorId(c, "colorh"), colorId(c, "colorh"), colorId(c, "colord")};
	for (int i = 0; i < 4; ++i)
		e.value(D, QStringLiteral("ColorRes") + kStateLetters[i], colors[i]);
	for (int i = 1; i < 4; ++i)
		e.value(D, QStringLiteral("Is%1SameNColor").arg(kStateLetters[i]), Bool(colors[i] == colors[0]));
	e.value(D, "Caption", c.value("text"));
	e.value(D, "Tag", "");
	e.path(D, "MaskBitmap", "");
	e.leaf(D, "ToolTip", {{"Enable", Bool(!c.value("tip").isEmpty())}, {"ToolTip", c.value("tip")}});

	const QString align = c.value("align");
	const QString horizontal = align == "left"     ? "Left"
	                           : align == "center" ? "Center"
	                           : align == "right"  ? "Right"
	                                               : "Default";
	const QString hOffset = c.value("hoff", "0"), vOffset = c.value("voff", "0");
	if (c.type == "COMBOBOX")
		e.leaf(D, "TextAlignment", {{"HorOffset", c.value("hoff", "4")}, {"VerOffset", vOffset}});
	else if (c.type == "PROGRESS")
		e.leaf(D, "TextAlignment", {{"HorOffsetN", hOffset}, {"VerOffsetN", vOffset}});
	else
		e.leaf(D, "TextAlignment",
		       {{"Horizontal", horizontal}, {"HorOffset", hOffset}, {"Vertical", "Center"}, {"VerOffset", vOffset}});
	e.leaf(D, "ForegroundAlignMode", {{"Horizontal", "Default"}, {"Vertical", "Default"}});
	e.path(D, "ForeGroundCombine", "");
	for (const char *s : kStates)
		e.path(D, QStringLiteral("Foreground") + s, "");

	if (c.type == "PUSHBUTTON") {
		const QString kind = c.value("kind");
		e.value(D, "ButtonType", kind == "min" ? "MinimizeBox" : kind == "close" ? "CloseBox" : "Normal");
	} else if (c.type == "CHECK" || c.type == "RADIO") {
		if (c.type == "CHECK")
			e.value(D, "CheckBoxType", "Normal");
		for (int i = 0; i < 4; ++i)
			e.path(D, QStringLiteral("BackgroundChecked") + kStates[i], c.value(kCheckedKeys[i]));
		for (const char *s : kStates)
			e.path(D, QStringLiteral("ForegroundChecked") + s, "");
		for (int i = 0; i < 4; ++i)
			e.value(D, QStringLiteral("FontResC") + kStateLetters[i], fonts[i]);
		for (int i = 0; i < 4; ++i)
			e.value(D, QStringLiteral("IsC%1SameNFont").arg(kStateLetters[i]), Bool(fonts[i] == fonts[0]));
		const QString checkedColors[] = {colorId(c, "colorc"), colorId(c, "colorc"), colorId(c, "colorc"),
		                                 colorId(c, "colord")};
		for (int i = 0; i < 4; ++i)
			e.value(D, QStringLiteral("ColorResC") + kStateLetters[i], checkedColors[i]);
		for (int i = 0; i < 4; ++i)
			e.value(D, QStringLiteral("IsC%1SameNColor").arg(kStateLetters[i]), Bool(checkedColors[i] == colors[0]));
		if (c.type == "RADIO")
			e.value(D, "IsGroup", Bool(c.has("group")));
	} else if (c.type == "STATIC") {
		e.value(D, "Nowrap", "false");
	} else if (c.type == "EDIT") {
		const bool multi = c.has("multiline");
		e.value(D, "IsMultiline", Bool(multi));
		e.value(D, "IsAutoHScroll", Bool(!multi));
		e.value(D, "IsAutoVScroll", Bool(multi));
		e.value(D, "IsVScroll", Bool(c.has("vscroll")));
		e.value(D, "IsReadOnly", Bool(c.has("readonly")));
		e.value(D, "IsPassword", Bool(c.has("password")));
	} else if (c.type == "COMBOBOX") {
		const bool big = c.rect.height() >= 30;
		e.value(D, "ComboStyle", c.value("style") == "list" ? "DropDown List" : "DropDown");
		e.value(D, "DropListItemHeight", big ? "24" : "18");
		e.value(D, "DropListHeight", big ? "120" : "80");
		e.value(D, "ButtonWidth", "16");
	} else if (c.type == "SLIDEREX") {
		e.path(D, "MarkNormal", c.value("mark"));
		e.path(D, "MarkDisabled", "");
		e.value(D, "IsUseMark", Bool(!c.value("mark").isEmpty()));
		e.value(D, "ExtendedStyle", "Normal");
		e.path(D, "ThumbCombine", c.value("thumb"));
		for (const char *s : {"ThumbN", "ThumbH", "ThumbS", "ThumbD"})
			e.path(D, s, "");
		e.value(D, "IsCombineThumbImages", Bool(!c.value("thumb").isEmpty()));
		e.leaf(D, "EnableTipWindow", {{"X", "0"}, {"Y", "0"}});
	} else if (c.type == "TREECTRL") {
		e.value(D, "IsShowSelAlways", "true");
		e.value(D, "IsScroll", "true");
		e.value(D, "DefaultItemHeight", "false");
		e.value(D, "ItemHeight", "20");
		e.leaf(D, "ItemLine", {{"Enable", "false"}, {"ColorResID", ""}});
		e.path(D, "CollapseImage", "");
		e.path(D, "ExpandedImage", "");
		e.leaf(D, "SelectedItemBackground",
		       {{"Type", "Image"}, {"ColorResID", ""}, {"NormalImage", "TreeItemBk.bmp"}, {"DisabledImage", ""}});
		e.leaf(D, "SelectedBkResizePoint", {{"X", "10"}, {"Y", "10"}});
		e.leaf(D, "HighlightItemBackground",
		       {{"Enable", "true"},
		        {"Type", "Color"},
		        {"ColorResID", "IDR_COLOR_9"},
		        {"NormalImage", ""},
		        {"DisabledImage", ""}});
		e.leaf(D, "HighlightBkResizePoint", {{"X", "0"}, {"Y", "0"}});
		e.leaf(D, "RootItemBackground",
		       {{"Effect", "false"},
		        {"TextColorResID", "IDR_COLOR_2"},
		        {"Type", "Image"},
		        {"ItemBkColorResID", ""},
		        {"FocusImage", "ZazaTreeRootItemBk.bmp"},
		        {"NonFocusImage", "ZazaTreeRootItemBk.bmp"}});
		e.leaf(D, "RootItemBkImageResizePoint", {{"X", "10"}, {"Y", "10"}});
		e.value(D, "HorizontalScrollbarStyleID", "");
		e.value(D, "VerticalScrollbarStyleID", "");
	} else if (c.type == "PROGRESS") {
		e.value(D, "ProgressMode", "Stretch");
		e.path(D, "ProgressCombine", "");
		e.path(D, "ThumbN", c.value("thumb"));
		e.path(D, "ThumbD", "");
		e.value(D, "ThumbPositionMode", "Default");
		e.leaf(D, "ThumbOriginalPosition", {{"X", "0"}, {"Y", "0"}});
		e.value(D, "IsShowText", "false");
	}
	e.close(D - 1, c.type);
}
