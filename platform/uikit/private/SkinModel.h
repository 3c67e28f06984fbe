// The loaded skin in memory: windows with their controls, fonts, colours and menu styles, and the names of
// "Resource.h" with their numbers. Filled once by SkinLoader and read by the windows and controls.
#pragma once

#include "win/WinTypes.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace uikit {

// Every attribute of every child element, as written: element name -> attribute name -> value. The typed
// fields below are read from it; a window keeps it, so anything the kit does not interpret stays available there.
using ElementAttributes = std::map<QString, std::map<QString, QString>>;

enum class ControlType { Static, PushButton, Check, Edit, ComboBox, Radio, TreeCtrl, SliderEx, Progress, Rect };

// The element name of a control type ("PUSHBUTTON" ...), and back; nullopt for a name the kit does not know.
const char *ControlTypeName(ControlType type);
std::optional<ControlType> ControlTypeFromName(const QString &name);

enum ImageState { StateNormal = 0, StateHighlight = 1, StatePressed = 2, StateDisabled = 3, StateCount = 4 };

// One image per state (file names relative to the skin folder; empty: none).
struct StateImages {
	QString image[StateCount];
	bool any() const
	{
		return !image[0].isEmpty() || !image[1].isEmpty() || !image[2].isEmpty() || !image[3].isEmpty();
	}
};

struct TextAlignment {
	enum Horizontal { HDefault, Left, HCenter, Right } horizontal = HDefault;
	enum Vertical { VDefault, Top, VCenter, Bottom } vertical = VDefault;
	int horizontalOffset = 0;
	int verticalOffset = 0;
};

// How a control follows a resizing window.
struct LayoutMode {
	enum Horizontal { HDefault, Left, Right, HStretch } horizontal = HDefault;
	enum Vertical { VDefault, Top, Bottom, VStretch } vertical = VDefault;
};

struct SkinFont {
	QString id;
	int height = 0;
	int width = 0;
	int escapement = 0;
	int orientation = 0;
	int weight = 0;
	bool italic = false;
	bool underline = false;
	bool strikeOut = false;
	int charSet = 0;
	int outPrecision = 0;
	int clipPrecision = 0;
	int quality = 0;
	int pitchAndFamily = 0;
	QString faceName;
	// Height 0 with no face stands for the kit's default font.
	bool isDefault() const { return height == 0 && faceName.isEmpty(); }
};

struct SkinControl {
	ControlType type = ControlType::Static;
	QString idName;
	int id = 0;
	QRect rect;
	LayoutMode layout;
	bool visible = true;
	bool disabled = false;
	std::optional<bool> tabStop;
	QString caption;
	bool toolTipEnabled = false;
	QString toolTip;
	TextAlignment textAlignment;

	// Background: separate state images, or one combined image holding them side by side.
	StateImages background;
	QString combinedBackground;
	bool specifyImages = false;
	bool combineImages = false;
	bool nineGrid = false;
	QPoint resizingPoint;

	// Font and colour ids per state; empty font id: the default font.
	QString fontId[StateCount];
	QString colorId[StateCount];
	bool sameColorAsNormal[StateCount] = {true, true, true, true};

	// PUSHBUTTON
	enum class ButtonKind { Normal, MinimizeBox, CloseBox } buttonKind = ButtonKind::Normal;
	// CHECK and RADIO: checked-state images, fonts and colours.
	StateImages checkedBackground;
	QString checkedFontId[StateCount];
	bool checkedSameFontAsNormal[StateCount] = {true, true, true, true};
	QString checkedColorId[StateCount];
	bool checkedSameColorAsNormal[StateCount] = {true, true, true, true};
	bool isGroup = false;
	// STATIC
	bool noWrap = false;
	// EDIT
	bool multiline = false;
	bool autoHScroll = false;
	bool autoVScroll = false;
	bool vScroll = false;
	bool readOnly = false;
	bool password = false;
	// COMBOBOX
	bool comboHasEdit = true; // "DropDown"; "DropDown List" has none
	int dropListItemHeight = 18;
	int dropListHeight = 80;
	int buttonWidth = 16;
	// SLIDEREX
	QString markNormal;
	QString markDisabled;
	bool useMark = false;
	StateImages thumb;
	QString combinedThumb;
	bool combineThumbImages = false;
	// TREECTRL
	int itemHeight = 20;
	bool showSelectionAlways = false;
	bool itemLineEnabled = false;
	QString itemLineColorId;
	QString collapseImage;
	QString expandedImage;
	bool selectedBackgroundIsImage = false;
	QString selectedBackgroundColorId;
	QString selectedBackgroundImage;
	bool highlightBackgroundEnabled = false;
	bool highlightBackgroundIsImage = false;
	QString highlightBackgroundColorId;
	QString highlightBackgroundImage;
	// PROGRESS
	QString progressCombine;
	QString progressThumbNormal;
	QString progressThumbDisabled;
	bool progressShowText = false;
};

struct SkinWindow {
	QString idName;
	int id = 0;
	LayoutMode layout;
	StateImages background;
	QString hiddenBackground;
	bool nineGrid = false;
	int alpha = 255;
	int titleBarHeight = 0; // -1: dragged by any point; 0: not at all
	bool useMaskColor = false;
	QString maskColorId;
	bool isResizing = false;
	QPoint resizingPoint;
	QRect clientArea;
	bool isAppWindow = true;
	bool isLayered = false;
	bool resizingBorder = false;
	std::vector<SkinControl> controls;
	ElementAttributes attributes;

	// The first control with this number (a window may repeat a number); null when none.
	const SkinControl *findControl(int id) const;
};

struct MenuItemStyle {
	COLORREF textColor = 0;
	SkinFont font;
	bool backgroundIsImage = false;
	COLORREF backgroundColor = 0xFFFFFF;
	QString image;
	int x = 0;
	int y = 0;
};

struct MenuStyle {
	QString id;
	MenuItemStyle normal;
	MenuItemStyle highlight;
	MenuItemStyle disabled;
	COLORREF separatorColor = 0xA6A6A6;
	int separatorLeftMargin = 2;
	int separatorRightMargin = 2;
	int iconAreaWidth = 22;
	COLORREF iconAreaStart = 0xF9F8F7;
	COLORREF iconAreaEnd = 0xD7D4CC;
	bool flatBorder = true;
	COLORREF borderColor = 0x666666;
	int itemHeight = 23;
};

class Skin {
public:
	QString folder;     // the skin folder, with a trailing '/'
	QString layoutPath; // the full path of the layout file
	int version = 0;    // "0700" -> 700
	QString build;
	QString changeList;
	int dpiX = 96;
	int dpiY = 96;
	std::vector<SkinWindow> windows;
	std::map<QString, SkinFont> fonts;
	std::map<QString, COLORREF> colors;
	std::map<QString, MenuStyle> menuStyles;
	std::map<QString, int> ids;       // Resource.h: name -> number
	std::map<int, QString> namesById; // number -> first name with it
	QStringList problems;             // what was skipped or could not be found, one line each

	const SkinWindow *findWindow(int id) const;
	const SkinFont *findFont(const QString &id) const;
	std::optional<COLORREF> findColor(const QString &id) const;
	const MenuStyle *findMenuStyle(const QString &id) const;
	std::optional<int> idOf(const QString &name) const;
	// How many controls of the type the layout holds, over all windows.
	int countControls(ControlType type) const;
};

// "#00BBGGRR" -> COLORREF; nullopt when it is not '#' and hexadecimal digits.
std::optional<COLORREF> ParseColorValue(const QString &text);

} // namespace uikit
