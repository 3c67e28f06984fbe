/*
 * Tests the private-file helpers: creating a file that must not already exist, reading a key file
 * of an exact size while tightening its mode, creating or tightening files, identifying files,
 * making private and temporary folders, and finding names regardless of case. Each test works in a
 * fresh folder under a TempHome, created in SetUp. Modes are read with lstat, so a link is judged
 * by itself and not by its target. A Umask object pins the process umask in tests that check exact
 * modes. Under a zero mask, a result of 0600 shows that the helper asked for no more than owner
 * access.
 */
#include "support/TempHome.h"
#include "win/Files.h"
#include "win/PrivateFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <latch>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The exact size ReadPrivateFile is told to expect, so a three-byte file counts as the wrong size.
constexpr size_t KeySize = 24;
// With nothing masked, any permission bit a helper asks for shows in the resulting mode.
constexpr mode_t OpenUmask = 0;
// Masks group and other write, so a folder asked for with 0777 would come out 0755. A result of
// 0700 therefore shows that the helper restricted the mode itself.
constexpr mode_t UsualUmask = 022;

// The permission bits of what is at the path, the link itself for a link; -1 when nothing is there.
int modeOf(const std::string &path)
{
	struct stat info {};
	return lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// ASSERT_EQ inside a void helper returns only from the helper; the calling test goes on after
// recording the failure.
void setMode(const std::string &path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0) << path; }

std::vector<std::string> namesIn(const std::string &folder)
{
	std::vector<std::string> names;
	for (const auto &entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	// Sorted because directory order is not fixed. The directory iterator yields neither "." nor
	// "..".
	std::sort(names.begin(), names.end());
	return names;
}

// Sets the umask while the object lives, so modes show what the helpers ask for rather than what the umask
// leaves of it.
class Umask {
public:
	// umask returns the previous mask, which is kept and put back by the destructor.
	explicit Umask(mode_t mask) : m_saved(umask(mask)) {}
	~Umask() { umask(m_saved); }

private:
	mode_t m_saved;
};

// Each writer fills its key with its own letter, so the file's contents show which writer won.
std::string keyBytes(char fill) { return std::string(KeySize, fill); }

class PrivateFilesTest : public ::testing::Test {
protected:
	TempHome home;
	// Initialised from home, which works only because home is declared first and is therefore
	// constructed first.
	std::string folder = home.path("files");
	void SetUp() override { fs::create_directories(folder); }
	std::string at(const std::string &name) const { return folder + "/" + name; }
};

TEST_F(PrivateFilesTest, NewPrivateFileIsWholePrivateAndLeavesNothingElse)
{
	Umask open(OpenUmask);
	const std::string path = at("password.key");
	const std::string bytes = keyBytes('k');
	ASSERT_EQ(WriteNewPrivateFile(path, bytes.data(), bytes.size()), FirstWrite::Written);
	EXPECT_EQ(ReadTestFile(path), bytes);
	EXPECT_EQ(modeOf(path), 0600);
	// The helper writes to a file other than the target and leaves no such file behind.
	EXPECT_EQ(namesIn(folder), std::vector<std::string>{"password.key"}) << "no temporary file is left";
}

TEST_F(PrivateFilesTest, NewPrivateFileNeverReplacesWhatIsThere)
{
	const std::string file = at("taken");
	WriteTestFile(file, "first");
	const std::string dangling = at("dangling");
	// A dangling link counts as something already at the path; the helper must not create the
	// link's target through it.
	ASSERT_EQ(symlink(at("nowhere").c_str(), dangling.c_str()), 0);
	const std::string bytes = keyBytes('x');
	for (const std::string &path : {file, dangling}) {
		EXPECT_EQ(WriteNewPrivateFile(path, bytes.data(), bytes.size()), FirstWrite::AlreadyThere) << path;
	}
	EXPECT_EQ(ReadTestFile(file), "first");
	EXPECT_FALSE(fs::exists(at("nowhere"))) << "the link's target is not made";
	EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"dangling", "taken"}));
}

TEST_F(PrivateFilesTest, NewPrivateFileInAMissingFolderFailsWithItsCause)
{
	const std::string bytes = keyBytes('x');
	// Cleared so that ENOENT can only have come from the call.
	errno = 0;
	EXPECT_EQ(WriteNewPrivateFile(at("missing/password.key"), bytes.data(), bytes.size()), FirstWrite::Failed);
	EXPECT_EQ(errno, ENOENT);
	EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(PrivateFilesTest, OfWritersRacingForOnePathExactlyOneWinsAndTheOthersFindItsWholeFile)
{
	constexpr int writers = 8;
	const std::string path = at("password.key");
	std::vector<FirstWrite> results(writers, FirstWrite::Failed);
	// Every thread blocks at the latch until all eight have arrived, so the calls overlap as
	// closely as threads allow.
	std::latch start(writers);
	std::vector<std::thread> threads;
	for (int i = 0; i < writers; ++i)
		threads.emplace_back([&, i] {
			const std::string bytes = keyBytes(char('a' + i));
			start.arrive_and_wait();
			results[size_t(i)] = WriteNewPrivateFile(path, bytes.data(), bytes.size());
		});
	for (std::thread &thread : threads)
		thread.join();
	const auto winner = std::find(results.begin(), results.end(), FirstWrite::Written);
	ASSERT_NE(winner, results.end());
	EXPECT_EQ(std::count(results.begin(), results.end(), FirstWrite::Written), 1);
	EXPECT_EQ(std::count(results.begin(), results.end(), FirstWrite::AlreadyThere), writers - 1);
	// The winner's index picks the expected fill: if results[3] is Written, the file must hold 24
	// 'd' bytes.
	EXPECT_EQ(ReadTestFile(path), keyBytes(char('a' + (winner - results.begin()))));
	EXPECT_EQ(namesIn(folder), std::vector<std::string>{"password.key"});
}

TEST_F(PrivateFilesTest, ReadingAPrivateFileTellsEachCaseAndTightensOnlyAWholeOne)
{
	const std::string good = at("good");
	WriteTestFile(good, keyBytes('g'));
	const std::string link = at("link");
	ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
	const std::string sub = at("sub");
	fs::create_directories(sub);
	const std::string shortFile = at("short");
	WriteTestFile(shortFile, "abc");
	// The cases run in order on the same files, so each starts from the mode the previous one
	// left. contents is reset to "stale" each time: a failed read must empty it, a WrongSize read
	// holds the three bytes found, and only a whole-size file has its mode tightened.
	const struct {
		const char *name;
		std::string path;
		mode_t mode; // 0: left as it is
		PrivateRead result;
		int error;         // errno for the failures that carry one
		int modeAfter;     // -1: not checked
		std::string bytes; // what contents holds afterwards
	} cases[] = {
	    {"private", good, 0600, PrivateRead::Read, 0, 0600, keyBytes('g')},
	    {"readable by others", good, 0644, PrivateRead::MadePrivate, 0, 0600, keyBytes('g')},
	    {"writable by the group", good, 0620, PrivateRead::MadePrivate, 0, 0600, keyBytes('g')},
	    {"too short", shortFile, 0644, PrivateRead::WrongSize, 0, 0644, "abc"},
	    {"a link", link, 0, PrivateRead::CannotOpen, ELOOP, -1, ""},
	    {"a folder", sub, 0, PrivateRead::NotAFile, 0, -1, ""},
	    {"missing", at("missing"), 0, PrivateRead::CannotOpen, ENOENT, -1, ""},
	};
	// The "a link" case expects ELOOP: the reader refuses to open through a link even when the
	// link points to a good file.
	for (const auto &c : cases) {
		if (c.mode)
			setMode(c.path, c.mode);
		std::string contents = "stale";
		errno = 0;
		EXPECT_EQ(ReadPrivateFile(c.path, KeySize, contents), c.result) << c.name;
		if (c.error) {
			EXPECT_EQ(errno, c.error) << c.name;
		}
		if (c.modeAfter >= 0) {
			EXPECT_EQ(modeOf(c.path), c.modeAfter) << c.name;
		}
		EXPECT_EQ(contents, c.bytes) << c.name;
	}
	// The link case left its target's mode as the earlier cases set it.
	EXPECT_EQ(modeOf(good), 0600) << "reading through the link changed nothing";
}

TEST_F(PrivateFilesTest, ACreatedPrivateFileIsNewAndPrivate)
{
	Umask open(OpenUmask);
	const std::string path = at("SP_ENG.INI");
	// The returned stream belongs to the caller, who must fclose it.
	std::FILE *file = CreatePrivateFile(path);
	ASSERT_NE(file, nullptr);
	EXPECT_GE(std::fputs("[texts]", file), 0);
	EXPECT_EQ(std::fclose(file), 0);
	EXPECT_EQ(ReadTestFile(path), "[texts]");
	EXPECT_EQ(modeOf(path), 0600);
}

TEST_F(PrivateFilesTest, ACreatedPrivateFileRefusesAnythingAlreadyThere)
{
	const std::string file = at("taken");
	WriteTestFile(file, "kept");
	const std::string dangling = at("dangling");
	ASSERT_EQ(symlink(at("target").c_str(), dangling.c_str()), 0);
	for (const std::string &path : {file, dangling}) {
		errno = 0;
		// Both a regular file and a dangling link are refused with EEXIST, and neither is touched.
		EXPECT_EQ(CreatePrivateFile(path), nullptr) << path;
		EXPECT_EQ(errno, EEXIST) << path;
	}
	EXPECT_EQ(ReadTestFile(file), "kept");
	EXPECT_FALSE(fs::exists(at("target"))) << "the link's target is not made";
}

TEST_F(PrivateFilesTest, MakingAFilePrivateCreatesItOrTakesOthersOut)
{
	Umask open(OpenUmask);
	const std::string missing = at("Data.db");
	// A missing file is created empty with mode 0600.
	EXPECT_TRUE(MakeFilePrivate(missing));
	EXPECT_EQ(ReadTestFile(missing), "");
	EXPECT_EQ(modeOf(missing), 0600);

	const struct {
		mode_t before;
		int after;
	} modes[] = {{0644, 0600}, {0750, 0700}, {0666, 0600}, {0600, 0600}, {0400, 0400}};
	const std::string existing = at("existing.db");
	WriteTestFile(existing, "rows");
	for (const auto &m : modes) {
		setMode(existing, m.before);
		EXPECT_TRUE(MakeFilePrivate(existing)) << std::oct << m.before;
		EXPECT_EQ(modeOf(existing), m.after) << std::oct << m.before;
	}
	EXPECT_EQ(ReadTestFile(existing), "rows") << "the contents stay";
}

TEST_F(PrivateFilesTest, MakingAFilePrivateFollowsALinkAndLeavesAFolderAlone)
{
	const std::string target = at("real.db");
	WriteTestFile(target, "rows");
	setMode(target, 0644);
	const std::string link = at("link.db");
	ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
	// Unlike ReadPrivateFile, MakeFilePrivate follows a link and tightens its target.
	EXPECT_TRUE(MakeFilePrivate(link));
	EXPECT_EQ(modeOf(target), 0600);

	const std::string sub = at("sub");
	fs::create_directories(sub);
	setMode(sub, 0755);
	errno = 0;
	// A folder makes the call fail with EISDIR, and its mode stays as it was.
	EXPECT_FALSE(MakeFilePrivate(sub)) << "a folder is no file to open";
	EXPECT_EQ(errno, EISDIR);
	EXPECT_EQ(modeOf(sub), 0755);

	errno = 0;
	EXPECT_FALSE(MakeFilePrivate(at("missing/Data.db")));
	EXPECT_EQ(errno, ENOENT);
}

TEST_F(PrivateFilesTest, LookingUpAFileTellsMissingFromFailedAndTheSameFileFromAnother)
{
	FileIdentity first, again, replaced, link;
	const std::string path = at("password.key");
	// A path with nothing there gives Missing, not Failed.
	EXPECT_EQ(LookUpFile(path, first), FileLookup::Missing);

	WriteTestFile(path, "one");
	ASSERT_EQ(LookUpFile(path, first), FileLookup::Found);
	ASSERT_EQ(LookUpFile(path, again), FileLookup::Found);
	EXPECT_EQ(first, again);

	const std::string other = at("other");
	WriteTestFile(other, "two");
	ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
	ASSERT_EQ(LookUpFile(path, replaced), FileLookup::Found);
	// Replacing the file by rename gives the path another identity even though its name is the
	// same.
	EXPECT_FALSE(replaced == first) << "a file put in its place is another file";

	const std::string linkPath = at("link");
	ASSERT_EQ(symlink(path.c_str(), linkPath.c_str()), 0);
	ASSERT_EQ(LookUpFile(linkPath, link), FileLookup::Found);
	EXPECT_FALSE(link == replaced) << "the link is looked at, not its target";

	errno = 0;
	// A path that runs through a regular file gives Failed with ENOTDIR, not Missing.
	EXPECT_EQ(LookUpFile(path + "/below", link), FileLookup::Failed) << "a file is no folder";
	EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(PrivateFilesTest, PrivateFoldersAreMadeAllTheWayDownAndOldOnesKeepTheirMode)
{
	Umask usual(UsualUmask);
	setMode(folder, 0755);
	const std::string deepest = folder + "/config/Orvane/keys";
	// Each missing level is created with mode 0700, while the folder that already existed keeps
	// 0755.
	EXPECT_TRUE(CreatePrivateFolders(deepest));
	for (const std::string &made : {folder + "/config", folder + "/config/Orvane", deepest})
		EXPECT_EQ(modeOf(made), 0700) << made;
	EXPECT_EQ(modeOf(folder), 0755);
	EXPECT_TRUE(CreatePrivateFolders(deepest)) << "an existing folder is fine";

	const std::string file = at("file");
	WriteTestFile(file, "x");
	// Both a path below a file and a path that is itself a file are refused.
	EXPECT_FALSE(CreatePrivateFolders(file + "/below"));
	EXPECT_FALSE(CreatePrivateFolders(file));
}

TEST_F(PrivateFilesTest, TemporaryFoldersAreNewPrivateAndNamedAfterThePrefix)
{
	Umask open(OpenUmask);
	const std::string prefix = "orvane-language-";
	const std::string one = CreatePrivateTemporaryFolder(folder, prefix);
	const std::string two = CreatePrivateTemporaryFolder(folder, prefix);
	ASSERT_FALSE(one.empty());
	ASSERT_FALSE(two.empty());
	EXPECT_NE(one, two);
	for (const std::string &made : {one, two}) {
		EXPECT_TRUE(fs::is_directory(made)) << made;
		EXPECT_EQ(modeOf(made), 0700) << made;
		const std::string name = fs::path(made).filename().string();
		EXPECT_EQ(fs::path(made).parent_path().string(), folder);
		EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
		// The name is the prefix plus exactly six further characters.
		EXPECT_EQ(name.size(), prefix.size() + 6) << name;
	}
	// A parent folder that does not exist gives an empty path.
	EXPECT_EQ(CreatePrivateTemporaryFolder(at("missing"), prefix), "");
}

TEST_F(PrivateFilesTest, EntriesAreFoundWhateverTheCaseOfTheirNames)
{
	for (const char *name : {"SP_ENG.INI", "sp_eng.ini", "SP_ENG.txt", "Sp_Fre.TXT", "SP_ENG.INI.bak"})
		WriteTestFile(at(name), "x");
	fs::create_directories(at("sp_eng.Ini"));

	// Names are matched whole without regard to case, and a folder entry matches as well as a
	// file. "SP_ENG.txt" and "SP_ENG.INI.bak" do not match. Full paths are returned in no fixed
	// order, hence the sort.
	std::vector<std::string> found = FindEntriesIgnoringCase(folder, {L"sp_eng.INI", L"SP_FRE.txt"});
	std::sort(found.begin(), found.end());
	EXPECT_EQ(found,
	          (std::vector<std::string>{at("SP_ENG.INI"), at("Sp_Fre.TXT"), at("sp_eng.Ini"), at("sp_eng.ini")}));
	EXPECT_TRUE(FindEntriesIgnoringCase(folder, {L"SP_ITA.txt"}).empty());
	EXPECT_TRUE(FindEntriesIgnoringCase(at("missing"), {L"SP_ENG.INI"}).empty());
}

} // namespace
