/*
 * WriteLanguageFiles copies each embedded language resource into a folder as name.txt.
 * LoadLanguageFile deciphers the chosen one into a plain name.INI, reads the program's texts from
 * it and deletes it again. LoadLanguageAside runs both steps in a private temporary folder, which
 * it empties and removes afterwards. File names on disk are matched without regard to case, so an
 * existing file is reused under its own spelling. Plain files are removed before the writing and
 * after each load, so deciphered text sits on disk only between those two steps.
 */
#include "localisation/LanguageFiles.h"

#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "orvane/BuildSettings.h"
#include "win/EmbeddedResource.h"
#include "win/Files.h"
#include "win/PrivateFiles.h"
#include "win/ProgramFileWriting.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Appends '/' unless the path already ends in one, so file names can be joined on. An empty folder
// stays empty, so the joined paths become bare file names.
std::string nativeFolder(const CString &folder)
{
	std::string native = NativePath(folder);
	if (!native.empty() && native.back() != '/')
		native += '/';
	return native;
}

void removeFile(const std::string &path) { DeleteFileW(CStringFromUtf8(path)); }

// Deletes every entry of folder whose name matches one of names in any case; failed deletes are
// ignored.
void removeNamed(const std::string &folder, const std::vector<CString> &names)
{
	for (const std::string &path : FindEntriesIgnoringCase(folder, names))
		removeFile(path);
}

std::vector<CString> plainNames()
{
	std::vector<CString> names;
	for (const LanguageFile &file : LanguageFiles)
		names.push_back(CString(file.name) + L".INI");
	return names;
}

std::vector<CString> cipherNames()
{
	std::vector<CString> names;
	for (const LanguageFile &file : LanguageFiles)
		names.push_back(CString(file.name) + L".txt");
	return names;
}

// Lets unique_ptr close the FILE on every early return.
struct FileCloser {
	void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Deciphers source block by block into a new plain file at path; false on any read or write error.
bool decipherInto(std::FILE *source, const std::string &path, const DesKey &key)
{
	// Any existing plain file is removed first, so CreatePrivateFile starts without one.
	removeFile(path);
	File plain(CreatePrivateFile(path));
	if (!plain)
		return false;
	const Des des(key);
	std::uint8_t block[8];
	// Counts whole blocks, so a cipher file shorter than 8 bytes gives false below.
	long blocks = 0;
	for (;;) {
		const size_t got = std::fread(block, 1, sizeof block, source);
		if (got < sizeof block)
			break; // a final piece of 1 to 7 bytes is not part of the text
		std::uint8_t clear[8] = {};
		long produced = 0;
		// Each 8-byte block deciphers on its own into 8 bytes. For example, a 20-byte file gives
		// two blocks and 16 bytes of plain text, and its last 4 bytes are dropped.
		des.Decrypt(block, 8, clear, produced);
		if (produced != 8 || std::fwrite(clear, 1, 8, plain.get()) != 8)
			return false;
		++blocks;
	}
	if (std::ferror(source) || blocks == 0)
		return false;
	// release hands the FILE straight to fclose so that a close error is seen. On the earlier
	// false returns, the closer closes it instead.
	return std::fflush(plain.get()) == 0 && !std::ferror(plain.get()) && std::fclose(plain.release()) == 0;
}

} // namespace

CString CanonicalLanguageName(const CString &name)
{
	// An empty name means the default, and a match returns the table's spelling, so "sp_eng"
	// becomes "SP_ENG".
	if (name.IsEmpty())
		return DefaultLanguageName;
	for (const LanguageFile &file : LanguageFiles)
		if (name.CompareNoCase(file.name) == 0)
			return file.name;
	return {};
}

CString LanguageFolder()
{
	const std::string folder = ResolvePathIgnoringCase(NativePath(TavUtility::GetAppDirectory() + L"language/Orvane"));
	return CStringFromUtf8(folder) + L"/";
}

LanguageResourceLoader EmbeddedLanguageResources()
{
	return [](int resource, std::string &bytes) { return LoadEmbeddedResource("LGFILE", resource, bytes); };
}

int WriteLanguageFiles(const CString &folder, const LanguageResourceLoader &resources)
{
	const std::string native = nativeFolder(folder);
	// A start that crashed between deciphering and deleting left its plain file here.
	removeNamed(native, plainNames());
	int written = 0;
	for (const LanguageFile &file : LanguageFiles) {
		std::string bytes;
		// Stopping at the first gap makes the count cover a prefix of the table. For example, a
		// missing third resource gives 2.
		if (!resources || !resources(file.resource, bytes) || bytes.empty())
			break;
		const CString fileName = CString(file.name) + L".txt";
		const std::vector<std::string> existing = FindEntriesIgnoringCase(native, {fileName});
		// An existing file spelt in another case is rewritten under its own name rather than given
		// a second copy.
		const std::string path = existing.empty() ? native + NativePath(fileName) : existing.front();
		// A file left by an earlier start that still holds the right bytes stays as it is.
		if (!ProgramFileHolds(path, {bytes}) && !WriteFileAtomically(path, bytes.data(), bytes.size()))
			break;
		++written;
	}
	return written;
}

bool LoadLanguageFile(const CString &folder, const CString &name, const DesKey &key, LanguageStrings &strings)
{
	const CString language = CanonicalLanguageName(name);
	if (language.IsEmpty())
		return false;
	const std::string native = nativeFolder(folder);
	// Opened before the plain file exists, so a missing language never leaves a plain file behind.
	const std::vector<std::string> ciphers = FindEntriesIgnoringCase(native, {language + L".txt"});
	if (ciphers.empty())
		return false;
	File source(std::fopen(ciphers.front().c_str(), "rb"));
	if (!source)
		return false;
	const std::string plain = native + NativePath(language + L".INI");
	bool loaded = decipherInto(source.get(), plain, key);
	// The cipher file is closed before the plain file is parsed and removed.
	source.reset();
	if (loaded) {
		int found = 0;
		// A file that parses but yields no catalogue text counts as a failure.
		loaded = LoadLanguageStrings(CStringFromUtf8(plain), strings, &found) && found > 0;
	}
	// Runs whether or not loading worked.
	removeFile(plain);
	return loaded;
}

bool SpeakLanguageInSystemWindows(const CString &name)
{
	for (const LanguageFile &file : LanguageFiles)
		if (name.CompareNoCase(file.name) == 0)
			return SetThreadUILanguage(file.language) == file.language;
	return false;
}

CString LanguageToLoad(const CString &storedName)
{
	const CString name = CanonicalLanguageName(storedName);
	return name.IsEmpty() ? CString(DefaultLanguageName) : name;
}

bool LoadLanguageAside(const CString &name, const DesKey &key, LanguageStrings &strings)
{
	// An empty result means the folder could not be made.
	const std::string folder = CreatePrivateTemporaryFolder(UserRuntimeFolder(), "orvane-language-");
	if (folder.empty())
		return false;
	const CString wide = CStringFromUtf8(folder);
	// The && skips loading when no file was written; the cleanup below runs in both cases.
	const bool loaded = WriteLanguageFiles(wide, EmbeddedLanguageResources()) > 0 &&
	                    LoadLanguageFile(wide, LanguageToLoad(name), key, strings);
	DeleteLanguageFilesIn(wide);
	// RemoveDirectoryW removes only an empty folder, which is why the files are deleted first.
	RemoveDirectoryW(wide);
	return loaded;
}

void DeleteLanguageFilesIn(const CString &folder)
{
	const std::string native = nativeFolder(folder);
	removeNamed(native, plainNames());
	removeNamed(native, cipherNames());
}

DesKey BuildLanguageKey()
{
	DesKey key{};
	ParseDesKey(BuildSettings::LanguageKeyHex, key);
	return key;
}
