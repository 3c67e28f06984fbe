// The login window of the program's own skin, its captions set from the English and the Simplified Chinese
// language files as start-up loads them, rendered offscreen: every caption draws glyphs, the two languages
// draw differently, and the Chinese captions draw real glyphs (no missing-glyph boxes).
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "support/ProgramFixture.h"
#include "support/WindowSnapshot.h"
#include "uikit/UIKit.h"
#include "uikit/UIWnd.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A caption of the login window: the control's id name in the skin and its text in the language file.
struct Caption {
	const char *control;
	int key; // in DLG_LOGIN
};

const std::vector<Caption> LoginCaptions = {
    {"IDC_STA_TITLE", 20000},    {"IDC_STATIC_LINE3", 20003}, {"IDC_STATIC_LINE4", 20004}, {"IDC_STATIC_LINE7", 20007},
    {"IDC_STATIC_LINE8", 20008}, {"IDC_STATIC_LINE9", 20028}, {"IDC_BTN_ADVANCED", 20009}, {"IDC_BTN_LOGIN", 20010},
};

bool IsHan(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

// True when every character of text maps to a real glyph of the font (or of the font Qt falls back to);
// a missing glyph is glyph 0, drawn as a box.
bool EveryGlyphIsReal(const QString &text, const QFont &font)
{
	QTextLayout layout(text, font);
	layout.beginLayout();
	layout.createLine();
	layout.endLayout();
	int glyphs = 0;
	for (const QGlyphRun &run : layout.glyphRuns())
		for (quint32 index : run.glyphIndexes()) {
			if (index == 0)
				return false;
			++glyphs;
		}
	return glyphs > 0;
}

// One character drawn black on white in font, cropped to nothing: the glyph's own picture.
QImage GlyphPicture(char32_t c, const QFont &font)
{
	QImage image(64, 64, QImage::Format_RGB32);
	image.fill(Qt::white);
	QPainter painter(&image);
	painter.setFont(font);
	painter.setPen(Qt::black);
	painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QString::fromUcs4(&c, 1));
	painter.end();
	return image;
}

// Pixels of rect in which the two images differ clearly.
int DifferingPixels(const QImage &a, const QImage &b, const QRect &rect)
{
	int count = 0;
	for (int y = rect.top(); y <= rect.bottom(); ++y)
		for (int x = rect.left(); x <= rect.right(); ++x) {
			const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
			if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 96)
				++count;
		}
	return count;
}

class LoginWindowInLanguages : public testing::Test {
protected:
	void SetUp() override { m_program.UseOwnProgramFolder(); }
	void TearDown() override
	{
		LibUIDK::ReleaseSkin();
		m_program.Close();
	}

	// Start-up's steps: skin and language files on disk, the chosen language loaded (files deleted again),
	// the skin loaded.
	void StartWithLanguage(const char *language)
	{
		CBrindleApp app;
		app.ExtractSkinFiles();
		theOptions().Language = language;
		ASSERT_TRUE(LoadLanguageThenDeleteFiles(app)) << language;
		const std::string layout = m_program.programFolder() + "/Skins/Orvane/the.xui";
		ASSERT_EQ(LibUIDK::LoadSkinFile(CString(layout.c_str()), 1), LibUIDK::SKIN_LOADED);
	}

	int IdOf(const char *name) const
	{
		const auto id = uikit::SkinRegistry::skin()->idOf(QString::fromLatin1(name));
		return id ? *id : 0;
	}

	const uikit::SkinControl &Control(CUIWnd &window, const char *name) const
	{
		const uikit::SkinControl *control = window.GetSkinWindow()->findControl(IdOf(name));
		EXPECT_NE(control, nullptr) << name;
		static const uikit::SkinControl none;
		return control ? *control : none;
	}

	// The window with its captions emptied, then with the captions of the loaded language; both rendered,
	// the second saved as a snapshot.
	struct Rendering {
		QImage blank, captioned;
		std::map<std::string, QRect> rects;
		std::map<std::string, QString> texts;
		std::map<std::string, QFont> fonts;
	};
	Rendering Render(const std::string &snapshot)
	{
		Rendering r;
		CUIWnd window;
		window.SetWindowID(UINT(IdOf("IDW_LOGINWINDOW")));
		EXPECT_NE(window.GetWindowID(), 0u);
		if (!window.CreateTopLevel(0, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX)) {
			ADD_FAILURE() << "the login window could not be created";
			return r;
		}
		for (const Caption &c : LoginCaptions) {
			CWnd *item = window.GetDlgItem(UINT(IdOf(c.control)));
			EXPECT_NE(item, nullptr) << c.control;
			if (item)
				item->SetWindowText(L"");
		}
		r.blank = RenderWindowImage(window.GetSafeHwnd());
		for (const Caption &c : LoginCaptions) {
			const CString text = theStrings().Get(L"DLG_LOGIN", c.key);
			EXPECT_FALSE(text.IsEmpty()) << c.control;
			if (CWnd *item = window.GetDlgItem(UINT(IdOf(c.control))))
				item->SetWindowText(text);
			const uikit::SkinControl &control = Control(window, c.control);
			r.rects[c.control] = control.rect;
			r.texts[c.control] = QString::fromStdWString(text.str());
			r.fonts[c.control] = uikit::ControlFont(control, uikit::StateNormal, false);
		}
		r.captioned = RenderWindowImage(window.GetSafeHwnd());
		EXPECT_TRUE(SaveWindowPng(window.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, snapshot)));
		window.DestroyWindow();
		return r;
	}

	ProgramState m_program;
};

TEST_F(LoginWindowInLanguages, EveryCaptionDrawsGlyphsInBothLanguages)
{
	StartWithLanguage("SP_ENG");
	const Rendering english = Render("language_login_eng");
	LibUIDK::ReleaseSkin();
	StartWithLanguage("SP_CHS");
	const Rendering chinese = Render("language_login_chs");
	ASSERT_FALSE(english.captioned.isNull());
	ASSERT_FALSE(chinese.captioned.isNull());
	ASSERT_EQ(english.captioned.size(), QSize(371, 259));

	EXPECT_EQ(english.texts.at("IDC_STA_TITLE"), QStringLiteral("Orvane Softphone"));
	EXPECT_EQ(chinese.texts.at("IDC_STA_TITLE"), QString::fromStdWString(L"Orvane 软电话"));
	for (const Caption &c : LoginCaptions) {
		SCOPED_TRACE(c.control);
		const QRect rect = english.rects.at(c.control);
		ASSERT_FALSE(rect.isEmpty());
		// A caption of a few letters colours at least a few dozen pixels of its box.
		EXPECT_GT(DifferingPixels(english.blank, english.captioned, rect), 20) << "English glyphs drawn";
		EXPECT_GT(DifferingPixels(chinese.blank, chinese.captioned, rect), 20) << "Chinese glyphs drawn";
		EXPECT_NE(english.texts.at(c.control), chinese.texts.at(c.control));
		EXPECT_GT(DifferingPixels(english.captioned, chinese.captioned, rect), 20) << "the languages look different";
		// Nothing but the caption's box changes.
		EXPECT_EQ(DifferingPixels(english.blank, chinese.blank, rect), 0);
	}
	EXPECT_EQ(DifferingPixels(english.blank, chinese.blank, english.blank.rect()), 0);
}

TEST_F(LoginWindowInLanguages, ChineseCaptionsHaveRealGlyphs)
{
	ASSERT_TRUE(QFontDatabase().families().contains(QStringLiteral("WenQuanYi Micro Hei")))
	    << "fonts-wqy-microhei is not installed";
	StartWithLanguage("SP_CHS");
	const Rendering chinese = Render("language_login_chs_glyphs");
	const QFont titleFont = chinese.fonts.at("IDC_STA_TITLE");
	// The check itself sees a missing glyph.
	EXPECT_FALSE(EveryGlyphIsReal(QString::fromStdWString(L"\U0010FFFD"), titleFont));

	std::set<char32_t> han;
	for (const Caption &c : LoginCaptions) {
		SCOPED_TRACE(c.control);
		const QString &text = chinese.texts.at(c.control);
		EXPECT_TRUE(EveryGlyphIsReal(text, chinese.fonts.at(c.control)));
		for (char32_t ch : text.toUcs4())
			if (IsHan(ch))
				han.insert(ch);
	}
	ASSERT_GE(han.size(), 10u) << "the Chinese captions are Chinese";
	// Missing glyphs all draw the same box; real ones differ from each other.
	std::vector<QImage> pictures;
	for (char32_t ch : han) {
		const QImage picture = GlyphPicture(ch, titleFont);
		QImage white(picture.size(), picture.format());
		white.fill(Qt::white);
		EXPECT_GT(DifferingPixels(picture, white, picture.rect()), 20) << "U+" << std::hex << unsigned(ch);
		for (const QImage &other : pictures)
			EXPECT_GT(DifferingPixels(picture, other, picture.rect()), 0) << "U+" << std::hex << unsigned(ch);
		pictures.push_back(picture);
	}
}

} // namespace
