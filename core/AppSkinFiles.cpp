#include "core/BrindleApp.h"

#include "core/DIBSectionLite.h"
#include "core/SkinBitmapTable.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "win/EmbeddedResource.h"
#include "win/Files.h"
#include "win/ProgramFileWriting.h"

#include <string>

namespace
{

// Copies resource "SKINFILES" number to path; false when the resource is missing or empty or the file cannot be
// created.
bool WriteSkinTextFile(int number, const std::string &path)
{
	std::string bytes;
	if (!LoadEmbeddedResource("SKINFILES", number, bytes) || bytes.empty())
		return false;
	return WriteProgramFile(NativePath(AnsiToWide(path.c_str())), bytes.data(), bytes.size());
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
	for (size_t i = 0; i < SkinBitmapCount; ++i)
		if (dib.CreateFromResource(SkinBitmapTable[i].resource))
			dib.WriteBmpFile(AnsiToWide((skin + "\\" + SkinBitmapTable[i].file).c_str()));

	// Each step needs the one before: no layout without its id header, no language files without the layout.
	if (!WriteSkinTextFile(168, skin + "\\Resource.h"))
		return;
	if (!WriteSkinTextFile(169, skin + "\\the.xui"))
		return;
	ExtractLanguageFiles(AnsiToWide((language + "\\").c_str()));
}
