/*
 * A Windows language id is mapped to one of Qt's own translation catalogues, which is installed as
 * the application's single toolkit translator. Each call first removes the previous translator, so
 * an unlisted language or a failed load leaves none installed and returns 0. English returns its
 * id without loading anything, since the toolkit's texts are already English.
 */
#include "win/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include <memory>

namespace {

struct Locale {
	LANGID language;
	const char *name; // the suffix of the toolkit's translation files
};

constexpr Locale kLocales[] = {
    {MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "en"},
    {MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT), "fr"},
    {MAKELANGID(LANG_ITALIAN, SUBLANG_DEFAULT), "it"},
    {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), "ru"},
    {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), "zh_CN"},
    {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), "zh_TW"},
    {MAKELANGID(LANG_SPANISH, SUBLANG_DEFAULT), "es"},
    {MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN), "es"},
    {MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE), "pt_PT"},
    {MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), "pt_BR"},
};

std::unique_ptr<QTranslator> &installed()
{
	static std::unique_ptr<QTranslator> translator;
	return translator;
}

} // namespace

LANGID SetThreadUILanguage(LANGID language)
{
	if (!QCoreApplication::instance())
		return 0;
	std::unique_ptr<QTranslator> &current = installed();
	if (current) {
		QCoreApplication::removeTranslator(current.get());
		current.reset();
	}
	const Locale *locale = nullptr;
	for (const Locale &candidate : kLocales)
		if (candidate.language == language)
			locale = &candidate;
	if (!locale)
		return 0;
	// Only the primary language is tested, but only the listed English id gets this far.
	if (PRIMARYLANGID(language) == LANG_ENGLISH)
		return language; // the toolkit's own texts
	// For French, qtbase_fr is tried in Qt's translations folder, then qt_fr.
	const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
	const QString suffix = QString::fromLatin1(locale->name);
	auto translator = std::make_unique<QTranslator>();
	// The toolkit's base texts, else the older whole catalogue some languages still have instead.
	if (!translator->load(QStringLiteral("qtbase_") + suffix, folder) &&
	    !translator->load(QStringLiteral("qt_") + suffix, folder))
		return 0;
	QCoreApplication::installTranslator(translator.get());
	// The translator is kept in a static so it lives while installed and can be removed on the
	// next call.
	current = std::move(translator);
	return language;
}
