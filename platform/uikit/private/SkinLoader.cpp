/*
 * Loads a skin: it reads the Resource.h beside a layout file into a name-to-number id table, then
 * streams the layout XML through Reader into a Skin holding windows with their controls, fonts,
 * colours and menu styles. The header is parsed before the XML because readWindow and readControl
 * drop any window or control whose id name it does not define. Each stage appends readable
 * warnings to the Skin's problems list instead of stopping. After a clean parse, noteMissingImages
 * and noteUnknownResources add warnings about missing files and unresolved ids. Load hands the
 * Skin to the caller only when the result is SKIN_LOADED.
 */
#include "uikit/private/SkinLoader.h"

#include "uikit/UIKit.h"
#include "uikit/private/SkinLog.h"
#include "win/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>

namespace uikit {

namespace {

using Attributes = std::map<QString, QString>;

// Looks up the element first, then the attribute. It returns an empty string when either is
// absent, so callers cannot tell a missing attribute from an empty one.
QString attribute(const ElementAttributes &elements, const char *element, const char *name)
{
	const auto found = elements.find(QLatin1String(element));
	if (found == elements.end())
		return {};
	const auto value = found->second.find(QLatin1String(name));
	return value == found->second.end() ? QString() : value->second;
}

// True when the element appeared at all, even if it had no attributes.
bool has(const ElementAttributes &elements, const char *element) { return elements.count(QLatin1String(element)) != 0; }

// Every number of a layout is a coordinate, a size or a small setting: a damaged file's absurd numbers are held
// to what a window system's coordinates take, so no sum of them (a rectangle's far edge, a font's cell) can
// overflow.
constexpr int LayoutNumberLimit = 32767;

// The range is symmetric: 100000 becomes 32767 and -50000 becomes -32767.
int clampLayoutNumber(int value) { return std::clamp(value, -LayoutNumberLimit, LayoutNumberLimit); }

// Surrounding blanks are ignored. Empty, non-numeric or int-overflowing text yields the fallback,
// and other numbers are clamped: " 40000 " gives 32767 and "abc" gives the fallback.
int toInt(const QString &text, int fallback = 0)
{
	bool ok = false;
	const int value = text.trimmed().toInt(&ok);
	return ok ? clampLayoutNumber(value) : fallback;
}

// Only "true" (in any case) or "1" reads as true, and only "false" or "0" as false. Anything else,
// such as "yes", "2" or empty text, gives the fallback.
bool toBool(const QString &text, bool fallback)
{
	const QString value = text.trimmed();
	if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1"))
		return true;
	if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || value == QLatin1String("0"))
		return false;
	return fallback;
}

// Every flag in the layout sits in the "Value" attribute of an element named after the flag.
bool boolValue(const ElementAttributes &elements, const char *element, bool fallback)
{
	return toBool(attribute(elements, element, "Value"), fallback);
}

// "a,b" -> two numbers.
bool parsePair(const QString &text, int &a, int &b)
{
	// Exactly one comma is required, so "10,20,30" fails. Both outputs are written even when
	// parsing fails, which is why callers reset them.
	const QStringList parts = text.split(QLatin1Char(','));
	if (parts.size() != 2)
		return false;
	bool okA = false;
	bool okB = false;
	a = clampLayoutNumber(parts[0].trimmed().toInt(&okA));
	b = clampLayoutNumber(parts[1].trimmed().toInt(&okB));
	return okA && okB;
}

// Size supplies width and height, and Location supplies x and y. An unreadable pair zeroes both of
// its numbers, and negative sizes are held at zero. For example, Size="-5,20" with Location="3,4"
// gives QRect(3,4,0,20).
QRect parseRect(const ElementAttributes &elements, const char *element)
{
	int w = 0, h = 0, x = 0, y = 0;
	if (!parsePair(attribute(elements, element, "Size"), w, h))
		w = h = 0;
	if (!parsePair(attribute(elements, element, "Location"), x, y))
		x = y = 0;
	return QRect(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
}

// A missing or unreadable X or Y becomes 0.
QPoint parsePoint(const ElementAttributes &elements, const char *element)
{
	return QPoint(toInt(attribute(elements, element, "X")), toInt(attribute(elements, element, "Y")));
}

// Image names as written use '\\' between folders; the file system wants '/'.
QString imageName(const QString &text)
{
	QString name = text.trimmed();
	name.replace(QLatin1Char('\\'), QLatin1Char('/'));
	return name;
}

// Reads the element's RelativePath attribute and returns it with the folder separators converted.
QString path(const ElementAttributes &elements, const char *element)
{
	return imageName(attribute(elements, element, "RelativePath"));
}

// Each element name is the prefix plus a state word, for example "Background" + "Highlight" gives
// "BackgroundHighlight". The position of a suffix in the array is the state index its image is
// stored under, and an absent element leaves that state's name empty.
StateImages stateImages(const ElementAttributes &elements, const char *prefix)
{
	static const char *const suffixes[StateCount] = {"Normal", "Highlight", "Selected", "Disabled"};
	StateImages images;
	for (int state = 0; state < StateCount; ++state) {
		const QByteArray element = QByteArray(prefix) + suffixes[state];
		images.image[state] = path(elements, element.constData());
	}
	return images;
}

// Matching is exact and case-sensitive. An absent or unrecognised value leaves that axis at
// LayoutMode's default.
LayoutMode parseLayout(const ElementAttributes &elements)
{
	LayoutMode mode;
	const QString h = attribute(elements, "LayoutMode", "Horizontal");
	const QString v = attribute(elements, "LayoutMode", "Vertical");
	if (h == QLatin1String("Left"))
		mode.horizontal = LayoutMode::Left;
	else if (h == QLatin1String("Right"))
		mode.horizontal = LayoutMode::Right;
	else if (h == QLatin1String("Stretch"))
		mode.horizontal = LayoutMode::HStretch;
	if (v == QLatin1String("Top"))
		mode.vertical = LayoutMode::Top;
	else if (v == QLatin1String("Bottom"))
		mode.vertical = LayoutMode::Bottom;
	else if (v == QLatin1String("Stretch"))
		mode.vertical = LayoutMode::VStretch;
	return mode;
}

// Alignment words are matched exactly, and unmatched ones keep TextAlignment's defaults. Each
// offset is read from HorOffset or VerOffset first, then from the N-suffixed name when the first
// is empty. With neither present, toInt("") gives 0.
TextAlignment parseAlignment(const ElementAttributes &elements)
{
	TextAlignment alignment;
	const QString h = attribute(elements, "TextAlignment", "Horizontal");
	const QString v = attribute(elements, "TextAlignment", "Vertical");
	if (h == QLatin1String("Left"))
		alignment.horizontal = TextAlignment::Left;
	else if (h == QLatin1String("Center"))
		alignment.horizontal = TextAlignment::HCenter;
	else if (h == QLatin1String("Right"))
		alignment.horizontal = TextAlignment::Right;
	if (v == QLatin1String("Top"))
		alignment.vertical = TextAlignment::Top;
	else if (v == QLatin1String("Center"))
		alignment.vertical = TextAlignment::VCenter;
	else if (v == QLatin1String("Bottom"))
		alignment.vertical = TextAlignment::Bottom;
	QString hOffset = attribute(elements, "TextAlignment", "HorOffset");
	QString vOffset = attribute(elements, "TextAlignment", "VerOffset");
	if (hOffset.isEmpty())
		hOffset = attribute(elements, "TextAlignment", "HorOffsetN");
	if (vOffset.isEmpty())
		vOffset = attribute(elements, "TextAlignment", "VerOffsetN");
	alignment.horizontalOffset = toInt(hOffset);
	alignment.verticalOffset = toInt(vOffset);
	return alignment;
}

// Takes the attribute map of a single element. A missing numeric field becomes 0, and a missing
// FaceName becomes empty.
SkinFont parseFont(const Attributes &a)
{
	auto get = [&a](const char *name) {
		const auto found = a.find(QLatin1String(name));
		return found == a.end() ? QString() : found->second;
	};
	SkinFont font;
	font.height = toInt(get("Height"));
	font.width = toInt(get("Width"));
	font.escapement = toInt(get("lfEscapement"));
	font.orientation = toInt(get("Orientation"));
	font.weight = toInt(get("Weight"));
	// A flag is set by any non-zero number or by "true". For example, "1", "5" and "TRUE" all set
	// italic, while "0", "no" and an empty value leave it off.
	font.italic = toInt(get("Italic")) != 0 || toBool(get("Italic"), false);
	font.underline = toInt(get("Underline")) != 0 || toBool(get("Underline"), false);
	font.strikeOut = toInt(get("StrikeOut")) != 0 || toBool(get("StrikeOut"), false);
	font.charSet = toInt(get("CharSet"));
	font.outPrecision = toInt(get("OutPrecision"));
	font.clipPrecision = toInt(get("ClipPrecision"));
	font.quality = toInt(get("Quality"));
	font.pitchAndFamily = toInt(get("PitchAndFamily"));
	font.faceName = get("FaceName");
	return font;
}

// Fills a Skin from a QXmlStreamReader that is positioned before the root. Each read method is
// entered on a start element and returns once readNextStartElement reaches that element's end, so
// the reader stays balanced for the caller. The two flags record the Version element for run's
// final check.
class Reader {
public:
	Reader(QXmlStreamReader &xml, Skin &skin) : m_xml(xml), m_skin(skin) {}

	int run();

private:
	void problem(const QString &text)
	{
		// Prefixes the message with the XML reader's current line, which is the element being
		// processed when this is called.
		m_skin.problems << QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(text);
	}

	// The attributes of the current element's children, flat; nested grandchildren are passed over.
	Attributes currentAttributes() const
	{
		// Collects the attributes of the element the reader is on now, keyed by attribute name.
		Attributes out;
		for (const QXmlStreamAttribute &a : m_xml.attributes())
			out[a.name().toString()] = a.value().toString();
		return out;
	}
	void readFlatChildren(ElementAttributes &into);
	void readWindows();
	void readWindow();
	void readControl(SkinWindow &window, const QString &typeName);
	void readResources();
	void readFonts();
	void readColors();
	void readStyles();
	void readMenuStyle();

	QXmlStreamReader &m_xml;
	Skin &m_skin;
	bool m_versionSeen = false;
	bool m_versionTooOld = false;
};

// Stores each child under its element name with its attributes and skips everything inside it. A
// later child with the same name replaces an earlier one, and the parent's end element is consumed
// on return.
void Reader::readFlatChildren(ElementAttributes &into)
{
	while (m_xml.readNextStartElement()) {
		into[m_xml.name().toString()] = currentAttributes();
		m_xml.skipCurrentElement();
	}
}

// Returns SKIN_LOADED, SKIN_MALFORMED_XML or SKIN_VERSION_TOO_OLD. Unknown top-level elements are
// only warned about.
int Reader::run()
{
	// An empty document, or one without any start element, is treated as malformed.
	if (!m_xml.readNextStartElement())
		return LibUIDK::SKIN_MALFORMED_XML;
	if (m_xml.name() != QLatin1String("LibUIDKUI")) {
		problem(QStringLiteral("the root element is \"%1\", not LibUIDKUI").arg(m_xml.name().toString()));
		return LibUIDK::SKIN_MALFORMED_XML;
	}
	while (m_xml.readNextStartElement()) {
		const auto name = m_xml.name();
		if (name == QLatin1String("Version")) {
			const Attributes a = currentAttributes();
			const auto version = a.find(QStringLiteral("Version"));
			bool ok = false;
			// A missing or non-numeric Version becomes 0. For example, Version="650" sets 650,
			// which then trips the age check below.
			m_skin.version = version == a.end() ? 0 : version->second.trimmed().toInt(&ok);
			if (!ok)
				m_skin.version = 0;
			const auto build = a.find(QStringLiteral("Build"));
			const auto change = a.find(QStringLiteral("ChangeList"));
			m_skin.build = build == a.end() ? QString() : build->second;
			m_skin.changeList = change == a.end() ? QString() : change->second;
			m_versionSeen = true;
			m_xml.skipCurrentElement();
			// The check happens as soon as Version is read, so for an old file the elements after
			// it are never parsed. Elements before it have already been stored.
			if (m_skin.version < 700) {
				m_versionTooOld = true;
				break;
			}
		} else if (name == QLatin1String("DPI")) {
			const Attributes a = currentAttributes();
			const auto x = a.find(QStringLiteral("LogPixelsX"));
			const auto y = a.find(QStringLiteral("LogPixelsY"));
			// Both axes default to 96 when the attribute is absent or not a number.
			m_skin.dpiX = x == a.end() ? 96 : toInt(x->second, 96);
			m_skin.dpiY = y == a.end() ? 96 : toInt(y->second, 96);
			m_xml.skipCurrentElement();
		} else if (name == QLatin1String("Windows")) {
			readWindows();
		} else if (name == QLatin1String("Resources")) {
			readResources();
		} else if (name == QLatin1String("Styles")) {
			readStyles();
		} else {
			problem(QStringLiteral("unknown element \"%1\" skipped").arg(name.toString()));
			m_xml.skipCurrentElement();
		}
	}
	// This test runs before the error test, so a document that breaks before any Version element
	// has been read reports the version code, not the XML one.
	if (m_versionTooOld || !m_versionSeen) {
		m_skin.problems << QStringLiteral("layout version %1 is below 7").arg(m_skin.version);
		return LibUIDK::SKIN_VERSION_TOO_OLD;
	}
	if (m_xml.hasError())
		return LibUIDK::SKIN_MALFORMED_XML;
	// The rest of the document must be well-formed too (a truncated file ends here).
	while (!m_xml.atEnd())
		m_xml.readNext();
	if (m_xml.hasError())
		return LibUIDK::SKIN_MALFORMED_XML;
	return LibUIDK::SKIN_LOADED;
}

void Reader::readWindows()
{
	while (m_xml.readNextStartElement()) {
		if (m_xml.name() == QLatin1String("Window")) {
			readWindow();
		} else {
			problem(QStringLiteral("unknown element \"%1\" in Windows skipped").arg(m_xml.name().toString()));
			m_xml.skipCurrentElement();
		}
	}
}

// The line is captured at the start so that messages point at the window's opening element, not at
// its end. Every child except Controls is stored flat in window.attributes. The window is kept
// only if its id name resolves and no window with that id is already stored. Alpha defaults to 255
// and IsAppWindow to true.
void Reader::readWindow()
{
	const qint64 line = m_xml.lineNumber();
	SkinWindow window;
	while (m_xml.readNextStartElement()) {
		if (m_xml.name() == QLatin1String("Controls")) {
			// Each child of Controls is named by its control type, and readControl consumes it
			// completely.
			while (m_xml.readNextStartElement())
				readControl(window, m_xml.name().toString());
		} else {
			window.attributes[m_xml.name().toString()] = currentAttributes();
			m_xml.skipCurrentElement();
		}
	}
	// On a read error the partly built window is discarded; run then reports the error.
	if (m_xml.hasError())
		return;
	const ElementAttributes &e = window.attributes;
	window.idName = attribute(e, "ID", "Value").trimmed();
	const std::optional<int> id = m_skin.idOf(window.idName);
	if (!id) {
		m_skin.problems
		    << QStringLiteral("line %1: window \"%2\" is not in Resource.h; skipped").arg(line).arg(window.idName);
		return;
	}
	if (m_skin.findWindow(*id)) {
		m_skin.problems << QStringLiteral("line %1: window \"%2\" is defined twice; the first one is kept")
		                       .arg(line)
		                       .arg(window.idName);
		return;
	}
	window.id = *id;
	window.layout = parseLayout(e);
	window.background = stateImages(e, "Background");
	window.hiddenBackground = path(e, "BackgroundHide");
	// Only the exact value "9Grid" selects nine-grid scaling, and anything else means false.
	window.nineGrid = attribute(e, "ImageResizeMode", "Value") == QLatin1String("9Grid");
	window.alpha = toInt(attribute(e, "Alpha", "Value"), 255);
	window.titleBarHeight = toInt(attribute(e, "TitleBarHeight", "Value"), 0);
	window.useMaskColor = boolValue(e, "IsUseMaskColor", false);
	window.maskColorId = attribute(e, "MaskColorResID", "Value").trimmed();
	window.isResizing = boolValue(e, "IsResizing", false);
	window.resizingPoint = parsePoint(e, "ResizingPoint");
	window.clientArea = parseRect(e, "ClientArea");
	window.isAppWindow = boolValue(e, "IsAppWindow", true);
	window.isLayered = boolValue(e, "IsLayeredWindow", false);
	window.resizingBorder = boolValue(e, "IsResizingBorder", false);
	m_skin.windows.push_back(std::move(window));
}

// Enters on the control's start element and always leaves the reader past its end, whether the
// control is kept or skipped. A control whose type or id name is unknown is dropped with a
// warning.
void Reader::readControl(SkinWindow &window, const QString &typeName)
{
	const qint64 line = m_xml.lineNumber();
	const std::optional<ControlType> type = ControlTypeFromName(typeName);
	if (!type) {
		problem(QStringLiteral("unknown control type \"%1\" skipped").arg(typeName));
		m_xml.skipCurrentElement();
		return;
	}
	SkinControl control;
	control.type = *type;
	// Read here and not kept: a control holds only what the kit interprets (the whole layout's attributes
	// were most of a signed-in program's heap).
	ElementAttributes e;
	readFlatChildren(e);
	if (m_xml.hasError())
		return;
	control.idName = attribute(e, "ID", "Value").trimmed();
	const std::optional<int> id = m_skin.idOf(control.idName);
	if (!id) {
		m_skin.problems << QStringLiteral("line %1: control \"%2\" (%3) is not in Resource.h; skipped")
		                       .arg(line)
		                       .arg(control.idName, typeName);
		return;
	}
	control.id = *id;
	control.rect = parseRect(e, "Rect");
	control.layout = parseLayout(e);
	control.visible = boolValue(e, "IsVisible", true);
	control.disabled = boolValue(e, "IsDisabled", false);
	// The tab stop is assigned only when the element exists, so otherwise SkinControl's own
	// default stands.
	if (has(e, "IsTabStop"))
		control.tabStop = boolValue(e, "IsTabStop", true);
	control.caption = attribute(e, "Caption", "Value");
	control.toolTipEnabled = toBool(attribute(e, "ToolTip", "Enable"), false);
	control.toolTip = attribute(e, "ToolTip", "ToolTip");
	control.textAlignment = parseAlignment(e);
	control.background = stateImages(e, "Background");
	control.combinedBackground = path(e, "BkCombine");
	// When the flag is absent or unreadable, it falls back to background.any().
	control.specifyImages = boolValue(e, "IsSpecifyImages", control.background.any());
	control.combineImages = boolValue(e, "IsCombineImages", false);
	control.nineGrid = attribute(e, "ImageResizeMode", "Value") == QLatin1String("9Grid");
	control.resizingPoint = parsePoint(e, "ResizingPoint");

	// The letters build element names per state. For state 1 ("H") they give FontResH, ColorResH,
	// FontResCH, ColorResCH, IsHSameNColor, IsCHSameNFont and IsCHSameNColor.
	static const char *const stateLetters[StateCount] = {"N", "H", "S", "D"};
	for (int state = 0; state < StateCount; ++state) {
		const QByteArray letter(stateLetters[state]);
		control.fontId[state] = attribute(e, ("FontRes" + letter).constData(), "Value").trimmed();
		control.colorId[state] = attribute(e, ("ColorRes" + letter).constData(), "Value").trimmed();
		control.checkedFontId[state] = attribute(e, ("FontResC" + letter).constData(), "Value").trimmed();
		control.checkedColorId[state] = attribute(e, ("ColorResC" + letter).constData(), "Value").trimmed();
		// The normal state has no "same as normal" colour flag, so index 0 of sameColorAsNormal is
		// never read from the file.
		if (state > 0)
			control.sameColorAsNormal[state] = boolValue(e, ("Is" + letter + "SameNColor").constData(), false);
		control.checkedSameFontAsNormal[state] = boolValue(e, ("IsC" + letter + "SameNFont").constData(), false);
		control.checkedSameColorAsNormal[state] = boolValue(e, ("IsC" + letter + "SameNColor").constData(), false);
	}
	// A state without its own colour takes the normal state's.
	for (int state = 1; state < StateCount; ++state)
		if (control.colorId[state].isEmpty())
			control.sameColorAsNormal[state] = true;

	switch (control.type) {
	case ControlType::PushButton: {
		const QString kind = attribute(e, "ButtonType", "Value").trimmed();
		// Any other button type, including an absent one, leaves buttonKind at its default.
		if (kind == QLatin1String("MinimizeBox"))
			control.buttonKind = SkinControl::ButtonKind::MinimizeBox;
		else if (kind == QLatin1String("CloseBox"))
			control.buttonKind = SkinControl::ButtonKind::CloseBox;
		break;
	}
	case ControlType::Check:
	case ControlType::Radio:
		control.checkedBackground = stateImages(e, "BackgroundChecked");
		control.isGroup = boolValue(e, "IsGroup", false);
		break;
	case ControlType::Static:
		control.noWrap = boolValue(e, "Nowrap", false);
		break;
	case ControlType::Edit:
		control.multiline = boolValue(e, "IsMultiline", false);
		// The default follows multiline, so a single-line edit scrolls horizontally unless the
		// file says otherwise.
		control.autoHScroll = boolValue(e, "IsAutoHScroll", !control.multiline);
		control.autoVScroll = boolValue(e, "IsAutoVScroll", false);
		control.vScroll = boolValue(e, "IsVScroll", false);
		control.readOnly = boolValue(e, "IsReadOnly", false);
		control.password = boolValue(e, "IsPassword", false);
		break;
	case ControlType::ComboBox:
		// Only the exact style "DropDown List" removes the edit field, so an absent style still
		// gives an editable combo.
		control.comboHasEdit = attribute(e, "ComboStyle", "Value").trimmed() != QLatin1String("DropDown List");
		// The defaults are 18 for item height, 80 for list height and 16 for button width.
		control.dropListItemHeight = toInt(attribute(e, "DropListItemHeight", "Value"), 18);
		control.dropListHeight = toInt(attribute(e, "DropListHeight", "Value"), 80);
		control.buttonWidth = toInt(attribute(e, "ButtonWidth", "Value"), 16);
		break;
	case ControlType::SliderEx:
		control.markNormal = path(e, "MarkNormal");
		control.markDisabled = path(e, "MarkDisabled");
		control.useMark = boolValue(e, "IsUseMark", false);
		control.combinedThumb = path(e, "ThumbCombine");
		control.thumb.image[StateNormal] = path(e, "ThumbN");
		control.thumb.image[StateHighlight] = path(e, "ThumbH");
		control.thumb.image[StatePressed] = path(e, "ThumbS");
		control.thumb.image[StateDisabled] = path(e, "ThumbD");
		control.combineThumbImages = boolValue(e, "IsCombineThumbImages", false);
		break;
	case ControlType::TreeCtrl:
		control.itemHeight = toInt(attribute(e, "ItemHeight", "Value"), 20);
		control.showSelectionAlways = boolValue(e, "IsShowSelAlways", false);
		control.itemLineEnabled = toBool(attribute(e, "ItemLine", "Enable"), false);
		control.itemLineColorId = attribute(e, "ItemLine", "ColorResID").trimmed();
		control.collapseImage = path(e, "CollapseImage");
		control.expandedImage = path(e, "ExpandedImage");
		// Only the exact value "Image" counts, and any other value means a colour background.
		control.selectedBackgroundIsImage = attribute(e, "SelectedItemBackground", "Type") == QLatin1String("Image");
		control.selectedBackgroundColorId = attribute(e, "SelectedItemBackground", "ColorResID").trimmed();
		control.selectedBackgroundImage = imageName(attribute(e, "SelectedItemBackground", "NormalImage"));
		control.highlightBackgroundEnabled = toBool(attribute(e, "HighlightItemBackground", "Enable"), false);
		control.highlightBackgroundIsImage = attribute(e, "HighlightItemBackground", "Type") == QLatin1String("Image");
		control.highlightBackgroundColorId = attribute(e, "HighlightItemBackground", "ColorResID").trimmed();
		control.highlightBackgroundImage = imageName(attribute(e, "HighlightItemBackground", "NormalImage"));
		break;
	case ControlType::Progress:
		control.progressCombine = path(e, "ProgressCombine");
		control.progressThumbNormal = path(e, "ThumbN");
		control.progressThumbDisabled = path(e, "ThumbD");
		control.progressShowText = boolValue(e, "IsShowText", false);
		break;
	case ControlType::Rect:
		break;
	}
	window.controls.push_back(std::move(control));
}

// Unlike at the top level, unknown resource lists are skipped without a warning.
void Reader::readResources()
{
	while (m_xml.readNextStartElement()) {
		if (m_xml.name() == QLatin1String("Fonts"))
			readFonts();
		else if (m_xml.name() == QLatin1String("Colors"))
			readColors();
		else
			m_xml.skipCurrentElement();
	}
}

void Reader::readFonts()
{
	while (m_xml.readNextStartElement()) {
		if (m_xml.name() != QLatin1String("FONT")) {
			m_xml.skipCurrentElement();
			continue;
		}
		ElementAttributes e;
		readFlatChildren(e);
		const QString id = attribute(e, "ID", "Value").trimmed();
		// readFlatChildren has already consumed the FONT element, so continuing here leaves the
		// reader balanced.
		if (id.isEmpty()) {
			problem(QStringLiteral("a font without ID skipped"));
			continue;
		}
		const auto font = e.find(QStringLiteral("Font"));
		// A FONT element without a Font child gets a default SkinFont; only its id is set.
		SkinFont parsed = font == e.end() ? SkinFont() : parseFont(font->second);
		parsed.id = id;
		m_skin.fonts.emplace(id, parsed);
	}
}

void Reader::readColors()
{
	while (m_xml.readNextStartElement()) {
		if (m_xml.name() != QLatin1String("COLOR")) {
			m_xml.skipCurrentElement();
			continue;
		}
		ElementAttributes e;
		readFlatChildren(e);
		const QString id = attribute(e, "ID", "Value").trimmed();
		// A colour is stored only when it has an id and ParseColorValue accepts its value. When
		// the id is empty the warning quotes an empty name.
		const std::optional<COLORREF> value = ParseColorValue(attribute(e, "Color", "Value"));
		if (id.isEmpty() || !value) {
			problem(QStringLiteral("colour \"%1\" without a valid value skipped").arg(id));
			continue;
		}
		m_skin.colors.emplace(id, *value);
	}
}

void Reader::readStyles()
{
	while (m_xml.readNextStartElement()) {
		// Inside Menus, only STYLE_MENU children are read; every other child is skipped.
		if (m_xml.name() == QLatin1String("Menus")) {
			while (m_xml.readNextStartElement()) {
				if (m_xml.name() == QLatin1String("STYLE_MENU"))
					readMenuStyle();
				else
					m_xml.skipCurrentElement();
			}
		} else {
			// The other style lists are empty in the program's skin; controls draw from their own images.
			m_xml.skipCurrentElement();
		}
	}
}

// Starts from the defaults. Text colour comes from the first of TextColor, ColorText and Color
// that parses. The whole font is replaced only when Height or FaceName is given, and then fields
// missing from this element become 0, not the default values. The image path always comes from
// this element, so an absent one is empty. X and Y fall back to the defaults, for example 22 and 2
// from readMenuStyle.
MenuItemStyle parseMenuItem(const Attributes &a, const MenuItemStyle &defaults)
{
	auto get = [&a](const char *name) {
		const auto found = a.find(QLatin1String(name));
		return found == a.end() ? QString() : found->second;
	};
	MenuItemStyle item = defaults;
	for (const char *name : {"TextColor", "ColorText", "Color"}) {
		if (const std::optional<COLORREF> color = ParseColorValue(get(name))) {
			item.textColor = *color;
			break;
		}
	}
	if (!get("Height").isEmpty() || !get("FaceName").isEmpty())
		item.font = parseFont(a);
	item.backgroundIsImage = get("BackgroundType") == QLatin1String("Image");
	if (const std::optional<COLORREF> color = ParseColorValue(get("BackgroundColor")))
		item.backgroundColor = *color;
	item.image = imageName(get("ImageRelativePath"));
	item.x = toInt(get("X"), defaults.x);
	item.y = toInt(get("Y"), defaults.y);
	return item;
}

// Reads one STYLE_MENU and requires an ID. Each of the normal, highlight and disabled items is
// built from the same base, not from one another.
void Reader::readMenuStyle()
{
	ElementAttributes e;
	readFlatChildren(e);
	MenuStyle style;
	style.id = attribute(e, "ID", "Value").trimmed();
	if (style.id.isEmpty()) {
		problem(QStringLiteral("a menu style without ID skipped"));
		return;
	}
	MenuItemStyle base;
	base.font.height = -12;
	base.font.weight = 400;
	base.font.faceName = QStringLiteral("Tahoma");
	base.backgroundColor = 0xF9F8F7;
	base.x = 22;
	base.y = 2;
	auto item = [&e, &base](const char *name) {
		const auto found = e.find(QLatin1String(name));
		// An absent item element yields the base style unchanged.
		return found == e.end() ? base : parseMenuItem(found->second, base);
	};
	style.normal = item("NormalMenuItem");
	style.highlight = item("HighlightMenuItem");
	style.disabled = item("DisabledMenuItem");
	if (const std::optional<COLORREF> c = ParseColorValue(attribute(e, "Separator", "LineColor")))
		style.separatorColor = *c;
	// Separator margins default to 2, the icon area width to 22 and the item height to 23 when
	// absent or unreadable.
	style.separatorLeftMargin = toInt(attribute(e, "Separator", "LineLeftMargin"), 2);
	style.separatorRightMargin = toInt(attribute(e, "Separator", "LineRightMargin"), 2);
	style.iconAreaWidth = toInt(attribute(e, "IconArea", "Width"), 22);
	if (const std::optional<COLORREF> c = ParseColorValue(attribute(e, "IconArea", "StartColor")))
		style.iconAreaStart = *c;
	if (const std::optional<COLORREF> c = ParseColorValue(attribute(e, "IconArea", "EndColor")))
		style.iconAreaEnd = *c;
	// Any border style other than the exact value "Normal", including an absent one, gives a flat
	// border.
	style.flatBorder = attribute(e, "MenuBorder", "Style") != QLatin1String("Normal");
	if (const std::optional<COLORREF> c = ParseColorValue(attribute(e, "MenuBorder", "FlatBorderColor")))
		style.borderColor = *c;
	style.itemHeight = toInt(attribute(e, "MenuItemHeight", "Value"), 23);
	m_skin.menuStyles.emplace(style.id, style);
}

// Every image the layout names that is not in the folder, once each.
void noteMissingImages(Skin &skin)
{
	std::set<QString> names;
	auto add = [&names](const QString &name) {
		if (!name.isEmpty())
			names.insert(name);
	};
	auto addSet = [&add](const StateImages &images) {
		for (const QString &name : images.image)
			add(name);
	};
	for (const SkinWindow &window : skin.windows) {
		addSet(window.background);
		add(window.hiddenBackground);
		for (const SkinControl &c : window.controls) {
			addSet(c.background);
			add(c.combinedBackground);
			addSet(c.checkedBackground);
			addSet(c.thumb);
			add(c.combinedThumb);
			add(c.markNormal);
			add(c.markDisabled);
			add(c.collapseImage);
			add(c.expandedImage);
			add(c.progressCombine);
			add(c.progressThumbNormal);
			add(c.progressThumbDisabled);
			// Tree item backgrounds are counted only when their type is Image; otherwise the name
			// field is not used for drawing.
			if (c.selectedBackgroundIsImage)
				add(c.selectedBackgroundImage);
			if (c.highlightBackgroundIsImage)
				add(c.highlightBackgroundImage);
		}
	}
	std::set<QString> present;
	// The folder listing covers only files directly in the skin folder. Names are lowercased so
	// the comparison ignores case, and "OK.PNG" matches "ok.png".
	for (const QString &entry : QDir(skin.folder).entryList(QDir::Files))
		present.insert(entry.toLower());
	for (const QString &name : names) {
		if (present.count(name.toLower()))
			continue;
		// A name with a folder part cannot appear in that listing, so it is resolved on disk
		// instead. skin.folder ends in '/', so plain concatenation forms the path; for example,
		// "Buttons/ok.png" is looked up under that subfolder.
		if (name.contains(QLatin1Char('/')) &&
		    QFileInfo::exists(QString::fromStdString(ResolvePathIgnoringCase((skin.folder + name).toStdString()))))
			continue;
		skin.problems << QStringLiteral("image \"%1\" does not exist; it draws nothing").arg(name);
	}
}

// Every font and colour id the layout names but does not hold, once each (they fall back to the defaults).
void noteUnknownResources(Skin &skin)
{
	std::set<QString> fonts, colours;
	auto font = [&](const QString &id) {
		if (!id.isEmpty() && !skin.findFont(id))
			fonts.insert(id);
	};
	auto colour = [&](const QString &id) {
		if (!id.isEmpty() && !skin.findColor(id))
			colours.insert(id);
	};
	for (const SkinWindow &window : skin.windows) {
		// The mask colour id counts only when the window uses a mask colour.
		if (window.useMaskColor)
			colour(window.maskColorId);
		for (const SkinControl &c : window.controls) {
			for (int i = 0; i < StateCount; ++i) {
				font(c.fontId[i]);
				font(c.checkedFontId[i]);
				colour(c.colorId[i]);
				colour(c.checkedColorId[i]);
			}
			if (c.itemLineEnabled)
				colour(c.itemLineColorId);
			if (!c.selectedBackgroundIsImage)
				colour(c.selectedBackgroundColorId);
			if (c.highlightBackgroundEnabled && !c.highlightBackgroundIsImage)
				colour(c.highlightBackgroundColorId);
		}
	}
	for (const QString &id : fonts)
		skin.problems << QStringLiteral("font \"%1\" is not in the layout; the default font is used").arg(id);
	for (const QString &id : colours)
		skin.problems << QStringLiteral("colour \"%1\" is not in the layout; it is not used").arg(id);
}

} // namespace

void SkinLoader::ParseResourceHeader(const QByteArray &text, Skin &skin)
{
	// Matches "#define NAME VALUE" with optional blanks around '#'. VALUE is the first non-blank
	// token, so a trailing comment is ignored, but a value such as "(100)" is not a number and is
	// skipped with a warning.
	static const QRegularExpression define(QStringLiteral("^\\s*#\\s*define\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+(\\S+)"));
	const QList<QByteArray> lines = text.split('\n');
	for (const QByteArray &raw : lines) {
		// Text is decoded as Latin-1 and trimmed, which also removes a trailing '\r' from Windows
		// line endings.
		const QString line = QString::fromLatin1(raw).trimmed();
		const QRegularExpressionMatch match = define.match(line);
		if (!match.hasMatch())
			continue;
		bool ok = false;
		const QString valueText = match.captured(2);
		// A "0x" prefix in either case means hexadecimal, so "0x10" gives 16 and "-5" gives -5. A
		// bare "0x" leaves no digits and fails.
		const int value = valueText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
		                      ? valueText.mid(2).toInt(&ok, 16)
		                      : valueText.toInt(&ok, 10);
		const QString name = match.captured(1);
		if (!ok) {
			skin.problems << QStringLiteral("Resource.h: \"%1\" has no number; skipped").arg(name);
			continue;
		}
		// A repeated name keeps its first number. It is warned about only when the new number
		// differs, and an identical redefinition is silent.
		if (skin.ids.count(name)) {
			if (skin.ids[name] != value)
				skin.problems << QStringLiteral("Resource.h: \"%1\" defined twice; the first number is kept").arg(name);
			continue;
		}
		skin.ids.emplace(name, value);
		skin.namesById.emplace(value, name);
	}
}

// out is replaced only on SKIN_LOADED; on any other result it keeps its previous value. All
// problems are logged and, if requested, copied to problems, whatever the result.
int SkinLoader::Load(const QString &layoutPath, std::unique_ptr<Skin> &out, QStringList *problems)
{
	auto result = std::make_unique<Skin>();
	// Every return goes through finish, so logging, the copy of problems and the hand-over of
	// result happen in one place.
	auto finish = [&](int code) {
		for (const QString &line : result->problems)
			qCWarning(uikitLog).noquote() << line;
		if (problems)
			*problems = result->problems;
		if (code == LibUIDK::SKIN_LOADED)
			out = std::move(result);
		return code;
	};

	const QString resolved = QString::fromStdString(ResolvePathIgnoringCase(layoutPath.toStdString()));
	QFile layout(resolved);
	// The path is resolved ignoring case first. A directory, or a file that cannot be opened,
	// counts as missing.
	if (!QFileInfo(resolved).isFile() || !layout.open(QIODevice::ReadOnly)) {
		result->problems << QStringLiteral("layout file \"%1\" is missing").arg(layoutPath);
		return finish(LibUIDK::SKIN_FILE_MISSING);
	}
	const QFileInfo info(resolved);
	// The folder keeps a trailing '/', because noteMissingImages and the header lookup append
	// names to it directly.
	result->folder = info.absolutePath() + QLatin1Char('/');
	result->layoutPath = info.absoluteFilePath();

	// Resource.h must sit in the layout's own folder; its name is also resolved ignoring case.
	const QString headerPath =
	    QString::fromStdString(ResolvePathIgnoringCase((result->folder + QStringLiteral("Resource.h")).toStdString()));
	QFile header(headerPath);
	if (!header.open(QIODevice::ReadOnly)) {
		result->problems << QStringLiteral("\"Resource.h\" is missing beside the layout");
		return finish(LibUIDK::SKIN_FILE_MISSING);
	}
	ParseResourceHeader(header.readAll(), *result);

	QXmlStreamReader xml(&layout);
	Reader reader(xml, *result);
	const int code = reader.run();
	// The XML position and the reader's error text are added to the problems, so the message
	// points at where parsing stopped.
	if (code == LibUIDK::SKIN_MALFORMED_XML) {
		result->problems << QStringLiteral("layout is not well-formed XML at line %1, column %2: %3")
		                        .arg(xml.lineNumber())
		                        .arg(xml.columnNumber())
		                        .arg(xml.errorString());
		return finish(code);
	}
	if (code != LibUIDK::SKIN_LOADED)
		return finish(code);
	// These checks run only on a complete parse; they add warnings but do not change the result
	// code.
	noteMissingImages(*result);
	noteUnknownResources(*result);
	return finish(LibUIDK::SKIN_LOADED);
}

} // namespace uikit
