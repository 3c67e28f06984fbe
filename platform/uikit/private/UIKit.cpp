/*
 * Entry points over the skin registry: loading a layout file into it, releasing it, its folder,
 * and loading bitmap files. The problems of the last load are kept in one list; LoadSkinFile fills
 * it and GetLoadProblems joins it one problem per line.
 */
#include "uikit/UIKit.h"

#include "uikit/private/SkinLoader.h"
#include "uikit/private/SkinLog.h"
#include "uikit/private/SkinRegistry.h"
#include "win/Files.h"
#include "win/layers_only/GdiObjects.h"

#include <QString>

namespace LibUIDK {

namespace {

QStringList &lastProblems()
{
	static QStringList problems;
	return problems;
}

} // namespace

int LoadSkinFile(const wchar_t *path, int)
{
	if (!path || !*path) {
		lastProblems() = QStringList{QStringLiteral("no layout file named")};
		return SKIN_FILE_MISSING;
	}
	std::unique_ptr<uikit::Skin> skin;
	const int result = uikit::SkinLoader::Load(QString::fromStdString(NativePath(path)), skin, &lastProblems());
	// Only a load that succeeds replaces the registered skin. On any other result, the skin
	// registered before stays.
	if (result == SKIN_LOADED)
		uikit::SkinRegistry::set(std::move(skin));
	return result;
}

// Reports only whether a skin is loaded.
BOOL RegisterSkinMenuClass() { return uikit::SkinRegistry::skin() ? TRUE : FALSE; }

void ReleaseSkin() { uikit::SkinRegistry::release(); }

CString GetSkinFolder()
{
	const uikit::Skin *skin = uikit::SkinRegistry::skin();
	return skin ? CString(skin->folder.toStdWString()) : CString();
}

HBITMAP LoadBitmapFile(const wchar_t *path)
{
	if (!path || !*path)
		return nullptr;
	// Read afresh each time (no cache): the program also loads pictures the user has just chosen.
	const std::string native = NativePath(path);
	QImage image;
	if (!image.load(QString::fromStdString(ResolvePathIgnoringCase(native)))) {
		qCWarning(uikitLog).noquote() << "no image" << QString::fromStdString(native);
		return nullptr;
	}
	return orvane::win::CreateBitmapHandle(image);
}

CString GetLoadProblems() { return CString(lastProblems().join(QLatin1Char('\n')).toStdWString()); }

} // namespace LibUIDK
