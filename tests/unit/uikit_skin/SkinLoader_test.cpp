// The skin loader: result codes, what it reads from the layout and the id header, and bad input.
#include "support/TempHome.h"
#include "support/UikitFixture.h"
#include "uikit/UIKit.h"
#include "uikit/private/SkinLoader.h"
#include "uikit/private/SkinRegistry.h"

#include <gtest/gtest.h>

#include <QImage>

#include <regex>

using namespace uikit;

namespace {

std::string replaceOnce(std::string text, const std::string &from, const std::string &to)
{
	const size_t at = text.find(from);
	EXPECT_NE(at, std::string::npos) << from;
	if (at != std::string::npos)
		text.replace(at, from.size(), to);
	return text;
}

class SkinLoaderTest : public testing::Test {
protected:
	int load(const std::function<std::string(std::string)> &edit = {})
	{
		const std::string layout = WriteUikitFixture(home.path("skin"), edit);
		return SkinLoader::Load(QString::fromStdString(layout), skin, &problems);
	}
	bool problemMentions(const QString &text) const
	{
		for (const QString &line : problems)
			if (line.contains(text))
				return true;
		return false;
	}

	TempHome home;
	std::unique_ptr<Skin> skin;
	QStringList problems;
};

TEST_F(SkinLoaderTest, LoadsTheFixtureWithoutProblems)
{
	ASSERT_EQ(load(), LibUIDK::SKIN_LOADED);
	ASSERT_TRUE(skin);
	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
	EXPECT_EQ(skin->version, 700);
	EXPECT_EQ(skin->build, QStringLiteral("4467"));
	EXPECT_EQ(skin->dpiX, 96);
	EXPECT_EQ(skin->windows.size(), 6u);
	EXPECT_EQ(skin->ids.size(), 29u);
	EXPECT_EQ(skin->fonts.size(), 4u);
	EXPECT_EQ(skin->colors.size(), 7u);
	EXPECT_TRUE(skin->folder.endsWith('/'));
}

TEST_F(SkinLoaderTest, CountsEveryControlType)
{
	ASSERT_EQ(load(), LibUIDK::SKIN_LOADED);
	const std::pair<ControlType, int> expected[] = {
	    {ControlType::Static, 7},   {ControlType::PushButton, 10}, {ControlType::Check, 2},
	    {ControlType::Edit, 3},     {ControlType::ComboBox, 2},    {ControlType::Radio, 2},
	    {ControlType::TreeCtrl, 2}, {ControlType::SliderEx, 1},    {ControlType::Progress, 1},
	    {ControlType::Rect, 2},
	};
	for (const auto &[type, count] : expected)
		EXPECT_EQ(skin->countControls(type), count) << ControlTypeName(type);
}

TEST_F(SkinLoaderTest, ColourValueIsBlueGreenRed)
{
	ASSERT_EQ(load(), LibUIDK::SKIN_LOADED);
	const std::optional<COLORREF> color = skin->findColor(QStringLiteral("IDR_COLOR_5"));
	ASSERT_TRUE(color);
	EXPECT_EQ(GetRValue(*color), 0x41);
	EXPECT_EQ(GetGValue(*color), 0x69);
	EXPECT_EQ(GetBValue(*color), 0xE1);
	EXPECT_EQ(SkinRegistry::color(QString(), Qt::red), QColor(Qt::red));

	const std::pair<const char *, std::optional<COLORREF>> cases[] = {
	    {"#00FF00FF", 0xFF00FF},    {"#00000000", 0},    {"#00ffffff", 0xFFFFFF},     {"#FF123456", 0x123456},
	    {"00FF00FF", std::nullopt}, {"#", std::nullopt}, {"#00GG0000", std::nullopt}, {"", std::nullopt},
	};
	for (const auto &[text, value] : cases)
		EXPECT_EQ(ParseColorValue(QString::fromLatin1(text)), value) << text;
}

TEST_F(SkinLoaderTest, ANameInSeveralWindowsHasOneNumberAndIsFoundPerWindow)
{
	ASSERT_EQ(load(), LibUIDK::SKIN_LOADED);
	const int close = *skin->idOf(QStringLiteral("IDC_BTN_CLOSE"));
	EXPECT_EQ(close, 2002);
	const SkinWindow *main = skin->findWindow(2000);
	const SkinWindow *dialog = skin->findWindow(2012);
	const SkinWindow *setting = skin->findWindow(2015);
	ASSERT_TRUE(main && dialog && setting);
	const SkinControl *a = main->findControl(close);
	const SkinControl *b = dialog->findControl(close);
	const SkinControl *c = setting->findControl(close);
	ASSERT_TRUE(a && b && c);
	EXPECT_EQ(a->rect, QRect(214, 4, 18, 18));
	EXPECT_EQ(b->rect, QRect(178, 2, 18, 18));
	EXPECT_EQ(c->rect, QRect(276, 4, 18, 18));
	// A close box in two windows, a plain button in the third.
	EXPECT_EQ(a->buttonKind, SkinControl::ButtonKind::CloseBox);
	EXPECT_EQ(c->buttonKind, SkinControl::ButtonKind::Normal);

	// Two statics with one number in one window: a lookup finds one of them.
	const SkinWindow *page2 = skin->findWindow(2020);
	ASSERT_TRUE(page2);
	const SkinControl *line = page2->findControl(2023);
	ASSERT_TRUE(line);
	EXPECT_EQ(line->caption, QStringLiteral("Notes"));
}

TEST_F(SkinLoaderTest, ReadsWindowAttributes)
{
	ASSERT_EQ(load(), LibUIDK::SKIN_LOADED);
	const SkinWindow *main = skin->findWindow(2000);
	ASSERT_TRUE(main);
	EXPECT_EQ(main->idName, QStringLiteral("IDW_FIX_MAIN"));
	EXPECT_EQ(main->background.image[StateNormal], QStringLiteral("FIX_MAIN.bmp"));
	EXPECT_EQ(main->titleBarHeight, 24);
	EXPECT_TRUE(main->useMaskColor);
	EXPECT_EQ(main->maskColorId, QStringLiteral("IDR_COLOR_1"));
	EXPECT_TRUE(main->isResizing);
	EXPECT_TRUE(main->nineGrid);
	EXPECT_EQ(main->resizingPoint, QPoint(120, 80));
	EXPECT_TRUE(main->resizingBorder);
	EXPECT_TRUE(main->isAppWindow);
	EXPECT_EQ(main->controls.size(), 11u);
	// Every attribute stays available, also those the kit does not interpret.
	EXPECT_EQ(main->attributes.at(QStringLiteral("AlphaFormat")).at(QStringLiteral("Value")),
	          QStringLiteral("AC_SRC_ALPHA"));

	const SkinWindow *dialog = skin->findWindow(2012);
	ASSERT_TRUE(dialog);
	EXPECT_FALSE(dialog->isAppWindow);
	EXPECT_FALSE(dialog->isResizing);
	EXPECT_EQ(dialog->titleBarHeight, 20);

	const SkinWindow *setting = skin->findWindow(2015);
	ASSERT_TRUE(setting);
	EXPECT_EQ(setting->titleBarHeight, -1);
	EXPECT_FALSE(setting->useMaskColor);
	EXPECT_EQ(setting->clientArea, QRect(110, 30, 180, 150));

	const SkinWindow *page = skin->findWindow(2019);
	ASSERT_TRUE(page);
	EXPECT_EQ(page->titleBarHeight, 0);
	EXPECT_EQ(page->clientArea, QRect());
}

TEST_F(SkinLoaderTest, ReadsControlAttributesByType)
{
	ASSERT_EQ(load(), LibUIDK::SKIN_LOADED);
	const SkinWindow &main = *skin->findWindow(2000);
	const SkinControl &min = *main.findControl(2001);
	EXPECT_EQ(min.type, ControlType::PushButton);
	EXPECT_EQ(min.buttonKind, SkinControl::ButtonKind::MinimizeBox);
	EXPECT_TRUE(min.combineImages);
	EXPECT_EQ(min.combinedBackground, QStringLiteral("btn_min.bmp"));
	EXPECT_TRUE(min.toolTipEnabled);
	EXPECT_EQ(min.toolTip, QStringLiteral("Minimize"));
	EXPECT_EQ(min.layout.horizontal, LayoutMode::Right);
	EXPECT_EQ(min.layout.vertical, LayoutMode::Top);

	const SkinControl &close = *main.findControl(2002);
	EXPECT_FALSE(close.combineImages);
	EXPECT_EQ(close.background.image[StatePressed], QStringLiteral("btn_close_s.bmp"));

	const SkinControl &ok = *main.findControl(2003);
	EXPECT_EQ(ok.caption, QStringLiteral("OK"));
	EXPECT_EQ(ok.fontId[StateNormal], QStringLiteral("IDR_FONT_35"));
	EXPECT_EQ(ok.fontId[StateHighlight], QStringLiteral("IDR_FONT_2"));
	EXPECT_EQ(ok.colorId[StateDisabled], QStringLiteral("IDR_COLOR_14"));
	EXPECT_FALSE(ok.sameColorAsNormal[StateDisabled]);

	const SkinControl &check = *main.findControl(2005);
	EXPECT_EQ(check.type, ControlType::Check);
	EXPECT_EQ(check.textAlignment.horizontal, TextAlignment::Left);
	EXPECT_EQ(check.textAlignment.horizontalOffset, 20);
	EXPECT_EQ(check.textAlignment.vertical, TextAlignment::VCenter);
	EXPECT_EQ(check.checkedColorId[StateNormal], QStringLiteral("IDR_COLOR_6"));

	EXPECT_TRUE(main.findControl(2006)->isGroup);
	EXPECT_FALSE(main.findControl(2007)->isGroup);
	EXPECT_EQ(main.findControl(2007)->type, ControlType::Radio);
	EXPECT_FALSE(main.findControl(2011)->visible);
	EXPECT_EQ(main.findControl(2010)->type, ControlType::Rect);
	EXPECT_EQ(main.findControl(2010)->rect, QRect(160, 32, 70, 60));
	EXPECT_TRUE(main.findControl(2009)->comboHasEdit);

	const SkinWindow &dialog = *skin->findWindow(2012);
	EXPECT_TRUE(dialog.findControl(2013)->password);
	EXPECT_FALSE(dialog.findControl(2013)->multiline);
	EXPECT_TRUE(dialog.findControl(2024)->disabled);
	EXPECT_EQ(dialog.findControl(2014)->buttonKind, SkinControl::ButtonKind::CloseBox);

	const SkinWindow &page1 = *skin->findWindow(2019);
	const SkinControl &slider = *page1.findControl(2017);
	EXPECT_EQ(slider.type, ControlType::SliderEx);
	EXPECT_EQ(slider.combinedThumb, QStringLiteral("slider_thumb.bmp"));
	EXPECT_TRUE(slider.combineThumbImages);
	EXPECT_TRUE(slider.useMark);
	EXPECT_EQ(slider.markNormal, QStringLiteral("slider_mark.bmp"));
	const SkinControl &progress = *page1.findControl(2018);
	EXPECT_EQ(progress.progressThumbNormal, QStringLiteral("progress_fill.bmp"));
	const SkinControl &checked = *page1.findControl(2025);
	EXPECT_EQ(checked.checkedBackground.image[StateHighlight], QStringLiteral("chk_ch.bmp"));
	EXPECT_FALSE(page1.findControl(2023)->noWrap);

	const SkinWindow &page2 = *skin->findWindow(2020);
	const SkinControl &notes = *page2.findControl(2021);
	EXPECT_TRUE(notes.multiline);
	EXPECT_TRUE(notes.readOnly);
	EXPECT_TRUE(notes.vScroll);
	const SkinControl &list = *page2.findControl(2022);
	EXPECT_FALSE(list.comboHasEdit);
	EXPECT_EQ(list.dropListItemHeight, 24);
	EXPECT_EQ(list.dropListHeight, 120);
	EXPECT_EQ(list.buttonWidth, 16);
	const SkinControl &tree = *page2.findControl(2028);
	EXPECT_EQ(tree.itemHeight, 20);
	EXPECT_EQ(tree.expandedImage, QStringLiteral("tree_expand.bmp"));
	EXPECT_FALSE(tree.selectedBackgroundIsImage);
	EXPECT_EQ(tree.selectedBackgroundColorId, QStringLiteral("IDR_COLOR_5"));
	EXPECT_TRUE(tree.highlightBackgroundEnabled);
}

TEST_F(SkinLoaderTest, ReadsFontsAndMenuStyle)
{
	ASSERT_EQ(load(), LibUIDK::SKIN_LOADED);
	EXPECT_TRUE(skin->findFont(QStringLiteral("IDR_FONT_1"))->isDefault());
	const SkinFont &bold = *skin->findFont(QStringLiteral("IDR_FONT_4"));
	EXPECT_EQ(bold.height, -12);
	EXPECT_EQ(bold.weight, 700);
	EXPECT_EQ(bold.faceName, QStringLiteral("Trebuchet MS"));
	EXPECT_EQ(bold.pitchAndFamily, 34);
	const QFont qt = SkinRegistry::font(bold);
	EXPECT_EQ(qt.pixelSize(), 12);
	EXPECT_TRUE(qt.bold());

	const MenuStyle *menu = skin->findMenuStyle(QStringLiteral("IDR_MENU_DEFAULT"));
	ASSERT_TRUE(menu);
	EXPECT_EQ(menu->normal.textColor, 0u);
	EXPECT_EQ(menu->normal.backgroundColor, 0xF7F8F9u);
	EXPECT_EQ(menu->highlight.textColor, 0xFFFFFFu);
	EXPECT_EQ(menu->highlight.backgroundColor, 0x6A240Au);
	EXPECT_EQ(menu->disabled.textColor, 0xA6A6A6u);
	EXPECT_EQ(menu->normal.font.faceName, QStringLiteral("Tahoma"));
	EXPECT_EQ(menu->normal.font.height, -12);
	EXPECT_EQ(menu->normal.x, 22);
	EXPECT_EQ(menu->separatorColor, 0xA6A6A6u);
	EXPECT_EQ(menu->iconAreaWidth, 22);
	EXPECT_EQ(menu->iconAreaEnd, 0xCCD4D7u);
	EXPECT_TRUE(menu->flatBorder);
	EXPECT_EQ(menu->borderColor, 0x666666u);
	EXPECT_EQ(menu->itemHeight, 23);
}

TEST_F(SkinLoaderTest, ResultCodes)
{
	// Missing layout, and a layout without its id header.
	EXPECT_EQ(SkinLoader::Load(QString::fromStdString(home.path("nowhere/the.xui")), skin, &problems),
	          LibUIDK::SKIN_FILE_MISSING);
	EXPECT_FALSE(skin);
	const std::string layout = WriteUikitFixture(home.path("noheader"));
	ASSERT_EQ(std::remove(home.path("noheader/Resource.h").c_str()), 0);
	EXPECT_EQ(SkinLoader::Load(QString::fromStdString(layout), skin, &problems), LibUIDK::SKIN_FILE_MISSING);
	EXPECT_TRUE(problemMentions(QStringLiteral("Resource.h")));

	EXPECT_EQ(load([](std::string text) { return replaceOnce(text, "Version=\"0700\"", "Version=\"0600\""); }),
	          LibUIDK::SKIN_VERSION_TOO_OLD);
	EXPECT_FALSE(skin);
	EXPECT_EQ(load([](std::string text) {
		          return replaceOnce(text, "<Version Version=\"0700\" Build=\"4467\" ChangeList=\"4485\"/>", "");
	          }),
	          LibUIDK::SKIN_VERSION_TOO_OLD);
	EXPECT_EQ(load([](std::string text) { return replaceOnce(text, "Version=\"0700\"", "Version=\"0701\""); }),
	          LibUIDK::SKIN_LOADED);
}

TEST_F(SkinLoaderTest, MalformedXmlHasItsOwnCodeAndNamesLineAndColumn)
{
	// An attribute without quotes on line 10 of the layout.
	EXPECT_EQ(load([](std::string text) {
		          return replaceOnce(text, "<BackgroundNormal RelativePath=\"FIX_MAIN.bmp\"/>",
		                             "<BackgroundNormal RelativePath=FIX/>");
	          }),
	          LibUIDK::SKIN_MALFORMED_XML);
	EXPECT_NE(LibUIDK::SKIN_MALFORMED_XML, LibUIDK::SKIN_LOADED);
	EXPECT_NE(LibUIDK::SKIN_MALFORMED_XML, LibUIDK::SKIN_FILE_MISSING);
	EXPECT_NE(LibUIDK::SKIN_MALFORMED_XML, LibUIDK::SKIN_VERSION_TOO_OLD);
	EXPECT_FALSE(skin);
	EXPECT_TRUE(problemMentions(QStringLiteral("line 10, column"))) << problems.join('\n').toStdString();
}

TEST_F(SkinLoaderTest, TruncatedFilesNeverLoad)
{
	// Cut the layout at many points: each is refused, none crashes.
	const std::string full = ReadTestFile(std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/uikit/the.xui");
	ASSERT_GT(full.size(), 1000u);
	for (size_t cut : {size_t(0), size_t(10), size_t(200), full.size() / 3, full.size() / 2, full.size() - 20}) {
		const int result = load([cut](std::string text) { return text.substr(0, cut); });
		EXPECT_TRUE(result == LibUIDK::SKIN_MALFORMED_XML || result == LibUIDK::SKIN_VERSION_TOO_OLD)
		    << "cut at " << cut << ": " << result;
		EXPECT_FALSE(skin);
	}
}

TEST_F(SkinLoaderTest, UnknownControlTypeIsSkippedAndLogged)
{
	ASSERT_EQ(load([](std::string text) {
		          text = replaceOnce(text, "<EDIT>\n\t\t\t\t\t<ID Value=\"IDC_EDT_NAME\"/>",
		                             "<SPINNER>\n\t\t\t\t\t<ID Value=\"IDC_EDT_NAME\"/>");
		          const size_t open = text.find("<SPINNER>");
		          const size_t close = text.find("</EDIT>", open);
		          return text.replace(close, 7, "</SPINNER>");
	          }),
	          LibUIDK::SKIN_LOADED);
	EXPECT_TRUE(problemMentions(QStringLiteral("unknown control type \"SPINNER\"")));
	EXPECT_EQ(skin->countControls(ControlType::Edit), 2);
	EXPECT_EQ(skin->findWindow(2000)->findControl(2008), nullptr);
	EXPECT_EQ(skin->findWindow(2000)->controls.size(), 10u);
}

TEST_F(SkinLoaderTest, IdsNotInResourceHeaderAreSkippedAndLogged)
{
	ASSERT_EQ(load([](std::string text) {
		          text = replaceOnce(text, "<ID Value=\"IDC_CHK_OPTION\"/>", "<ID Value=\"IDC_CHK_NOWHERE\"/>");
		          return replaceOnce(text, "<ID Value=\"IDW_FIX_PANE\"/>", "<ID Value=\"IDW_NOWHERE\"/>");
	          }),
	          LibUIDK::SKIN_LOADED);
	EXPECT_TRUE(problemMentions(QStringLiteral("\"IDC_CHK_NOWHERE\"")));
	EXPECT_TRUE(problemMentions(QStringLiteral("\"IDW_NOWHERE\"")));
	EXPECT_EQ(skin->windows.size(), 5u);
	EXPECT_EQ(skin->findWindow(2026), nullptr);
	EXPECT_EQ(skin->countControls(ControlType::Check), 1);
}

TEST_F(SkinLoaderTest, FontsAndColoursNotInTheLayoutAreLoggedAndFallBack)
{
	ASSERT_EQ(load([](std::string text) {
		          text = replaceOnce(text, "<MaskColorResID Value=\"IDR_COLOR_1\"/>",
		                             "<MaskColorResID Value=\"IDR_COLOR_MASK\"/>");
		          return replaceOnce(text, "<FontResN Value=\"IDR_FONT_35\"/>", "<FontResN Value=\"IDR_FONT_99\"/>");
	          }),
	          LibUIDK::SKIN_LOADED);
	EXPECT_TRUE(problemMentions(QStringLiteral("colour \"IDR_COLOR_MASK\"")));
	EXPECT_TRUE(problemMentions(QStringLiteral("font \"IDR_FONT_99\"")));
	// Named once each, however often they are used.
	EXPECT_EQ(problems.filter(QStringLiteral("IDR_FONT_99")).size(), 1);
	const SkinWindow *main = skin->findWindow(2000);
	ASSERT_TRUE(main);
	EXPECT_FALSE(skin->findColor(main->maskColorId));
	SkinRegistry::set(std::move(skin));
	EXPECT_EQ(SkinRegistry::font(QStringLiteral("IDR_FONT_99")), SkinRegistry::defaultFont());
	SkinRegistry::release();
}

TEST_F(SkinLoaderTest, MissingImageIsLoggedAndDrawsNothing)
{
	ASSERT_EQ(load([](std::string text) { return replaceOnce(text, "btn_close_h.bmp", "not_there.bmp"); }),
	          LibUIDK::SKIN_LOADED);
	EXPECT_TRUE(problemMentions(QStringLiteral("\"not_there.bmp\"")));
	SkinRegistry::set(std::move(skin));
	EXPECT_TRUE(SkinRegistry::image(QStringLiteral("not_there.bmp")).isNull());
	EXPECT_TRUE(SkinRegistry::image(QString()).isNull());
	// Found without regard to case.
	const QImage main = SkinRegistry::image(QStringLiteral("FIX_MAIN.bmp"));
	EXPECT_EQ(main.size(), QSize(240, 160));
	EXPECT_EQ(SkinRegistry::image(QStringLiteral("Btn_Push.BMP")).size(), QSize(280, 24));
	SkinRegistry::release();
	EXPECT_TRUE(SkinRegistry::image(QStringLiteral("FIX_MAIN.bmp")).isNull());
}

TEST(ResourceHeader, ReadsDefinesAndLeavesOtherLines)
{
	Skin skin;
	const QByteArray text = "//WARNING: DO NOT EDIT OR DELETE THIS HEADER FILE!\r\n\r\n#pragma once\r\n\r\n"
	                        "#define IDW_MAIN                       1000\r\n"
	                        "#define IDC_A_NAME_OF_31_CHARACTERS_XYZ 1001\r\n"
	                        "#define IDC_HEX 0x3F0\r\n"
	                        "#define IDC_BROKEN abc\r\n"
	                        "#define IDW_MAIN 1999\r\n"
	                        "int x = 3;\r\n";
	SkinLoader::ParseResourceHeader(text, skin);
	EXPECT_EQ(skin.ids.size(), 3u);
	EXPECT_EQ(skin.idOf(QStringLiteral("IDW_MAIN")), 1000);
	EXPECT_EQ(skin.idOf(QStringLiteral("IDC_A_NAME_OF_31_CHARACTERS_XYZ")), 1001);
	EXPECT_EQ(skin.idOf(QStringLiteral("IDC_HEX")), 0x3F0);
	EXPECT_EQ(skin.namesById.at(1000), QStringLiteral("IDW_MAIN"));
	EXPECT_EQ(skin.problems.size(), 2);
}

TEST(LibUIDKInterface, LoadReleaseAndFolder)
{
	TempHome home;
	const std::string layout = WriteUikitFixture(home.path("Skins/Orvane"));
	LibUIDK::ReleaseSkin();
	EXPECT_FALSE(LibUIDK::RegisterSkinMenuClass());
	EXPECT_TRUE(LibUIDK::GetSkinFolder().IsEmpty());
	ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout), 1), LibUIDK::SKIN_LOADED);
	EXPECT_TRUE(LibUIDK::RegisterSkinMenuClass());
	EXPECT_EQ(LibUIDK::GetSkinFolder(), CString(home.path("Skins/Orvane/")));
	EXPECT_TRUE(LibUIDK::GetLoadProblems().IsEmpty());
	// A failed load keeps the skin loaded before.
	EXPECT_EQ(LibUIDK::LoadSkinFile(L"/nowhere/the.xui", 1), LibUIDK::SKIN_FILE_MISSING);
	EXPECT_EQ(LibUIDK::GetSkinFolder(), CString(home.path("Skins/Orvane/")));
	EXPECT_FALSE(LibUIDK::GetLoadProblems().IsEmpty());
	EXPECT_EQ(LibUIDK::LoadSkinFile(nullptr, 1), LibUIDK::SKIN_FILE_MISSING);
	// The program's own spelling of the path, with '\\' and other case.
	EXPECT_EQ(LibUIDK::LoadSkinFile(CString(home.path("skins\\orvane\\THE.XUI")), 1), LibUIDK::SKIN_LOADED);
	LibUIDK::ReleaseSkin();
	EXPECT_TRUE(LibUIDK::GetSkinFolder().IsEmpty());
}

} // namespace
