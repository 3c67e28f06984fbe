// The files the program carries, put on disk at start: the skin's bitmaps and layout, and the language files
// (loaded, then deleted again).
#include "core/app/BrindleApp.h"

#include "core/DIBSectionLite.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/SkinBitmapTable.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "win/EmbeddedResource.h"
#include "win/Files.h"
#include "win/ProgramFileWriting.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Copies resource "SKINFILES" number to path. Empty when done, else the file and why it was not written.
std::string WriteSkinTextFile(int number, const std::string &path)
{
	const std::string native = NativePath(AnsiToWide(path.c_str()));
	std::string bytes;
	if (!LoadEmbeddedResource("SKINFILES", number, bytes) || bytes.empty())
		return native + " (the program carries no such file)";
	if (WriteProgramFile(native, bytes.data(), bytes.size()))
		return {};
	return native + " (" + std::strerror(errno) + ")";
}

// Whether the file at path already holds what the program writes from bitmap resource: the build stores the
// file's size and digest beside each bitmap ("BITMAPDIGEST"), so a start with the right files unpacks none.
bool SkinBitmapFileIsRight(int resource, const std::string &path)
{
	std::string stored;
	if (!LoadEmbeddedResource("BITMAPDIGEST", resource, stored))
		return false;
	unsigned long long size = 0, digest = 0;
	if (std::sscanf(stored.c_str(), "%llu %llx", &size, &digest) != 2)
		return false;
	return ProgramFileHasDigest(NativePath(AnsiToWide(path.c_str())), size, digest);
}

// The avatar pictures the program carries, "face0<n>" as .bmp and .ico; one that cannot be written is passed
// over like a skin bitmap.
constexpr int kAvatarCount = 15;

void WriteAvatars(const std::string &folder)
{
	for (int n = 1; n <= kAvatarCount; ++n)
		for (const auto &[type, extension] : {std::pair{"AVATARBMP", ".bmp"}, std::pair{"AVATARICO", ".ico"}}) {
			std::string bytes;
			if (!LoadEmbeddedResource(type, n, bytes) || bytes.empty())
				continue;
			const std::string path = folder + "\\face0" + std::to_string(n) + extension;
			WriteProgramFile(NativePath(AnsiToWide(path.c_str())), bytes.data(), bytes.size());
		}
}

} // namespace

void CBrindleApp::ExtractSkinFiles()
{
	std::string program;
	TavUtility().GetAppDirectory(program, 1);

	const std::string skin = program + "\\Skins\\Orvane";
	const std::string language = program + "\\Language\\Orvane";
	for (const std::string &folder : {program + "\\Skins", skin, skin + "\\avatars", program + "\\Language", language})
		CreateDirectoryW(AnsiToWide(folder.c_str()), nullptr);

	// One object serves every bitmap; a bitmap that cannot be loaded or written is passed over.
	CDIBSectionLite dib;
	for (size_t i = 0; i < SkinBitmapCount; ++i) {
		const std::string path = skin + "\\" + SkinBitmapTable[i].file;
		if (!SkinBitmapFileIsRight(SkinBitmapTable[i].resource, path) &&
		    dib.CreateFromResource(SkinBitmapTable[i].resource))
			dib.WriteBmpFile(AnsiToWide(path.c_str()));
	}
	WriteAvatars(skin + "\\avatars");

	// No layout without its id header. The language files are written whatever became of the skin, so a skin
	// file that cannot be written is named as such, in the user's language, not taken for a missing language.
	m_skinWriteFailure = WriteSkinTextFile(168, skin + "\\Resource.h");
	if (m_skinWriteFailure.empty())
		m_skinWriteFailure = WriteSkinTextFile(169, skin + "\\the.xui");
	ExtractLanguageFiles(AnsiToWide((language + "\\").c_str()));
}

void CBrindleApp::ExtractLanguageFiles(const CString &languageFolder)
{
	WriteLanguageFiles(languageFolder, EmbeddedLanguageResources());
}

bool CBrindleApp::LoadLanguage()
{
	const CString language = LanguageToLoad(AnsiToWide(theOptions().Language));
	if (!LoadLanguageFile(LanguageFolder(), language, BuildLanguageKey(), theStrings()))
		return false;
	// The dialogs and buttons the toolkit draws speak it too; without its translations they stay English.
	SpeakLanguageInSystemWindows(language);
	return true;
}

void CBrindleApp::DeleteLanguageFiles() { DeleteLanguageFilesIn(LanguageFolder()); }

bool LoadLanguageThenDeleteFiles(CBrindleApp &app)
{
	const bool loaded = app.LoadLanguage();
	app.DeleteLanguageFiles();
	return loaded;
}
