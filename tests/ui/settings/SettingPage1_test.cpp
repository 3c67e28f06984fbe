// The general page: what it shows of the options, the 13 columns its OK writes, the number boxes, the folder
// browser and the shell, and what start at log-on and the sip: handler leave in the registry and on the desktop.
#include "SettingsFixture.h"

#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Registry.h"

#include <filesystem>

using namespace settings_test;

namespace {

// The per-user Run key that start at log-on writes to; the tests look for a value named Orvane in
// it.
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A text value of the hive: "<no key>", "<no value>" or the text.
std::string registryText(HKEY root, const char *path, const char *name)
{
	HKEY key = nullptr;
	// A missing key and a missing value give different markers. This lets a test tell whether OK
	// created the key at all: CancelRegistersNothing expects "<no key>" for sip.
	if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
		return "<no key>";
	// The buffer is zero-filled, so the text ends at a terminator. A value too big for the buffer
	// makes the query fail, and it then reads as "<no value>".
	char buffer[2048] = {};
	DWORD size = sizeof buffer, type = 0;
	const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
	// The key is closed before the result is looked at, because the data is already in the buffer.
	RegCloseKey(key);
	// A value that exists but holds an empty string, such as "URL Protocol" under sip, gives ""
	// here, which is distinct from "<no value>".
	return result == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

// Pairs a check box with the bool option it mirrors, so one table both sets the options and checks
// the boxes.
struct FlagCase {
	UINT box;
	bool OptionsInfo::*flag;
};
// The seven boxes that map one-to-one onto a bool of OptionsInfo. Start at log-on is not in the
// table, because its box follows the Run registration rather than an option.
const FlagCase kFlags[] = {
    {CSettingPage1::IDC_CHK_DEFAULTSOFTPHONE, &OptionsInfo::defaultSoftphone},
    {CSettingPage1::IDC_CHK_UPDATE, &OptionsInfo::AutoUpgrade},
    {CSettingPage1::IDC_CHK_IDLE, &OptionsInfo::displayIdle},
    {CSettingPage1::IDC_CHK_TIMESTAMP, &OptionsInfo::showTimeStamp},
    {CSettingPage1::IDC_CHK_CALLIMMEDIATE, &OptionsInfo::callImmediately},
    {CSettingPage1::IDC_CHK_AUTOSENDVIDEO, &OptionsInfo::AutoSendVideo},
    {CSettingPage1::IDC_CHK_CLIPBOARD, &OptionsInfo::MonitorClip},
};

} // namespace

class GeneralPage : public SettingsTest {
protected:
	// The desktop entries that start at log-on and the sip: handler write. They live under the
	// test's own temporary config and data folders, so no other test sees them.
	std::string autostartEntry() const { return m_home.configHome() + "/autostart/Orvane.desktop"; }
	std::string sipEntry() const { return m_home.dataHome() + "/applications/orvane-sip.desktop"; }

	// Opens the window, lets act change the general page, then presses OK.
	void okAfter(std::function<void(CSettingPage1 &)> act)
	{
		CSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			act(general(w));
			click(w, CSettingDlg::IDC_BTN_OK);
		});
		// DoModal returns only after the step has pressed OK. PagesSaved confirms that the pages'
		// save path ran, not only that the window closed.
		EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
		EXPECT_TRUE(settings.PagesSaved());
	}
};

TEST_F(GeneralPage, ShowsTheOptionsAndItsCaptions)
{
	// One pass sets every option on and the other sets every option off, so a box that ignores its
	// option fails in one of the two passes.
	for (const bool on : {true, false}) {
		SCOPED_TRACE(on);
		OptionsInfo &options = theOptions();
		for (const FlagCase &flag : kFlags)
			options.*flag.flag = on;
		// A negative minimum and a zero maximum show that the boxes print signed numbers
		// unchanged.
		options.ClipMin = on ? 4 : -2;
		options.ClipMax = on ? 20 : 0;
		options.VoicemailNum = on ? "*98" : "";
		options.recordFolder = on ? "/srv/Aufnahmen \xc3\xa9" : "";
		// The start-at-log-on box is filled from the registration, so the registration is set here
		// rather than through an option.
		if (on)
			AddAutoRun();
		else
			RemoveAutoRun();
		CSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			CSettingPage1 &page = general(w);
			for (const FlagCase &flag : kFlags)
				EXPECT_EQ(checkOf(page, flag.box), on ? BST_CHECKED : BST_UNCHECKED) << flag.box;
			EXPECT_EQ(checkOf(page, CSettingPage1::IDC_CHK_RUNWINDOWS), on ? BST_CHECKED : BST_UNCHECKED);
			EXPECT_EQ(textOf(page, CSettingPage1::IDC_EDT_CLIP_MIN), CString(on ? L"4" : L"-2"));
			EXPECT_EQ(textOf(page, CSettingPage1::IDC_EDT_CLIP_MAX), CString(on ? L"20" : L"0"));
			EXPECT_EQ(textOf(page, CSettingPage1::IDC_EDT_VOICEMAILNUM), CString(on ? L"*98" : L""));
			EXPECT_EQ(textOf(page, CSettingPage1::IDC_EDT_FILEFOLDER), CString(on ? L"/srv/Aufnahmen \u00e9" : L""));
			// The folder box is read-only to the user and changes only through the browse button.
			EXPECT_FALSE(page.GetDlgItem(CSettingPage1::IDC_EDT_FILEFOLDER)->IsWindowEnabled());

			// Each control is paired with the PAGE_WND key of the caption it must show.
			const struct {
				UINT control;
				int key;
			} captions[] = {{1045, 40000},
			                {1046, 40001},
			                {1047, 40002},
			                {1151, 40003},
			                {1153, 40004},
			                {1154, 40005},
			                {1156, 40006},
			                {1161, 40007},
			                {1166, 40050},
			                {1170, 40051},
			                {1174, 40052},
			                {1171, 40053},
			                {1167, 40054},
			                {CSettingPage1::IDC_BTN_BROSWE, 40008},
			                {CSettingPage1::IDC_BTN_OPENFOLDER, 40009}};
			for (const auto &caption : captions) {
				EXPECT_EQ(textOf(page, caption.control), Text(L"PAGE_WND", caption.key)) << caption.control;
				// Checking for a non-empty caption stops the equality above from passing when both
				// sides are empty because the language file lacks the text.
				EXPECT_FALSE(textOf(page, caption.control).IsEmpty()) << caption.control;
			}
			// Close ends the run without saving, and DoModal still returns ClosedCode.
			click(w, CSettingDlg::IDC_BTN_CLOSE);
		});
		EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	}
}

TEST_F(GeneralPage, OkAtOnceWritesTheColumnsBackAsTheyWere)
{
	const Row before = OptionsRow();
	okAfter([](CSettingPage1 &) {});
	// ChangedColumns reports changed and vanished columns alike, so any stored difference beyond
	// those listed in the golden file fails.
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_at_once.txt"));
}

TEST_F(GeneralPage, OkWritesItsThirteenColumnsAndNoOther)
{
	const Row before = OptionsRow();
	// Not shown on any page: written back from memory as they are there.
	theOptions().ARPath = "/srv/orvane/audio";
	// These two change only in memory. They can show up in the golden file only because OK writes
	// the whole options row, not just the general page's columns.
	theOptions().VRPath = "/srv/orvane/video";
	// Every browse is answered with a folder whose name holds a space.
	SetFileDialogHandlerForTesting([](const FileDialogRequest &) { return std::wstring(L"/srv/orvane rec"); });
	okAfter([](CSettingPage1 &page) {
		setCheck(page, CSettingPage1::IDC_CHK_DEFAULTSOFTPHONE, false);
		setCheck(page, CSettingPage1::IDC_CHK_UPDATE, false);
		setCheck(page, CSettingPage1::IDC_CHK_IDLE, true);
		setCheck(page, CSettingPage1::IDC_CHK_TIMESTAMP, false);
		setCheck(page, CSettingPage1::IDC_CHK_CALLIMMEDIATE, true);
		setCheck(page, CSettingPage1::IDC_CHK_AUTOSENDVIDEO, false);
		setCheck(page, CSettingPage1::IDC_CHK_CLIPBOARD, true);
		type(page, CSettingPage1::IDC_EDT_VOICEMAILNUM, L"*97'1");
		// A minimum above the maximum is stored as typed.
		type(page, CSettingPage1::IDC_EDT_CLIP_MIN, L"7");
		type(page, CSettingPage1::IDC_EDT_CLIP_MAX, L"5");
		click(page, CSettingPage1::IDC_BTN_BROSWE);
	});
	EXPECT_EQ(ChangedColumns(before, OptionsRow()), ReadGolden("ok_every_general_column.txt"));
	const OptionsInfo &options = theOptions();
	EXPECT_EQ(options.recordFolder, "/srv/orvane rec");
	EXPECT_EQ(options.VoicemailNum, "*97'1");
	EXPECT_FALSE(options.defaultSoftphone);
	EXPECT_TRUE(options.displayIdle);
	EXPECT_TRUE(options.MonitorClip);
	EXPECT_EQ(options.ClipMin, 7);
	EXPECT_EQ(options.ClipMax, 5);
	// What the page wrote is what the next start reads.
	const OptionsInfo saved = options;
	// The options are reset to their defaults and then reloaded from the database. Comparing the
	// whole struct catches any column that is written but not read back, or read back differently.
	theOptions() = OptionsInfo();
	theApp().LoadOptions();
	EXPECT_TRUE(theOptions() == saved);
}

// The number boxes store the leading decimal number of their text; an empty box keeps the number it had.
TEST_F(GeneralPage, NumberBoxesStoreTheirLeadingNumber)
{
	const struct {
		const wchar_t *typed;
		int stored;
	} cases[] = {{L"", 11}, {L"12abc", 12}, {L"abc", 0}, {L"  -3", -3}, {L"+8", 8}, {L"9 9", 9}, {L" ", 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
		// Memory and the database are both reset to 11 on every round. Without this, the "" case
		// could pass on a value left over from the previous case rather than on the kept one.
		theOptions().ClipMin = 11;
		theOptions().ClipMax = 11;
		ASSERT_TRUE(theDatabase().Exec("UPDATE Options SET ClipMin=11, ClipMax=11"));
		okAfter([&](CSettingPage1 &page) {
			type(page, CSettingPage1::IDC_EDT_CLIP_MIN, c.typed);
			type(page, CSettingPage1::IDC_EDT_CLIP_MAX, c.typed);
		});
		EXPECT_EQ(theOptions().ClipMin, c.stored);
		EXPECT_EQ(theOptions().ClipMax, c.stored);
		const Row row = OptionsRow();
		// The database column holds the stored number as decimal text.
		EXPECT_EQ(row.at("ClipMin"), std::to_string(c.stored));
		EXPECT_EQ(row.at("ClipMax"), std::to_string(c.stored));
	}
}

// The folder browser fills the box only when a folder is chosen; nothing is stored before OK.
TEST_F(GeneralPage, BrowseFillsTheFolderBoxAndOpenFolderHandsItToTheShell)
{
	theOptions().recordFolder = "/srv/before";
	// The shell opens only what exists.
	const std::wstring chosen = AnsiToWide(m_home.path("Aufnahmen \xc3\xa9")).GetString();
	// The folder is created on disk so that the open-folder button has an existing folder to hand
	// to the shell.
	std::filesystem::create_directories(m_home.path("Aufnahmen \xc3\xa9"));
	std::vector<FileDialogRequest> asked;
	// The answer starts empty, so the first browse behaves like a cancelled dialog.
	std::optional<std::wstring> answer;
	SetFileDialogHandlerForTesting([&](const FileDialogRequest &request) {
		asked.push_back(request);
		return answer;
	});
	const Row before = OptionsRow();
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		CSettingPage1 &page = general(w);
		click(page, CSettingPage1::IDC_BTN_BROSWE);
		// After the cancelled browse, the box still holds the folder from the options.
		EXPECT_EQ(textOf(page, CSettingPage1::IDC_EDT_FILEFOLDER), CString(L"/srv/before"));
		answer = chosen;
		click(page, CSettingPage1::IDC_BTN_BROSWE);
		EXPECT_EQ(textOf(page, CSettingPage1::IDC_EDT_FILEFOLDER), CString(chosen.c_str()));
		// The box shows the new folder, but neither the database nor memory has changed before OK.
		EXPECT_EQ(OptionsRow(), before);
		EXPECT_EQ(theOptions().recordFolder, "/srv/before");

		click(page, CSettingPage1::IDC_BTN_OPENFOLDER);
		// opened is filled by the fixture's shell opener. One click gives one request: the folder
		// as the file, with an empty verb and SW_SHOW.
		ASSERT_EQ(opened.size(), 1u);
		EXPECT_EQ(opened[0].file, chosen);
		EXPECT_EQ(opened[0].verb, L"");
		EXPECT_EQ(opened[0].show, SW_SHOW);
		// Cancel throws away the box's text.
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	// The dialog was asked both times, even though the first answer was empty. Each time it was
	// asked for a folder, with the DLG_OPTIONS 27030 title.
	ASSERT_EQ(asked.size(), 2u);
	for (const FileDialogRequest &request : asked) {
		EXPECT_EQ(request.kind, FileDialogRequest::Kind::Folder);
		EXPECT_EQ(CString(request.title.c_str()), Text(L"DLG_OPTIONS", 27030));
	}
	EXPECT_EQ(OptionsRow(), before);
	EXPECT_EQ(theOptions().recordFolder, "/srv/before");
}

// In a legacy code page a folder name with characters it has no byte for is stored as its ANSI conversion.
TEST_F(GeneralPage, AFolderOutsideTheCodePageIsStoredAsItsAnsiConversion)
{
	// In code page 1252, é has a byte but the CJK character has none.
	ASSERT_TRUE(SetAnsiCodePage(CP_WINDOWS_1252));
	const std::wstring folder = L"/srv/Musik \u00e9 \u4e2d";
	SetFileDialogHandlerForTesting([&](const FileDialogRequest &) { return folder; });
	okAfter([](CSettingPage1 &page) { click(page, CSettingPage1::IDC_BTN_BROSWE); });
	// The conversion runs while 1252 is still active, because WideToAnsi depends on the current
	// code page.
	const std::string ansi = WideToAnsi(folder.c_str());
	// The code page is restored before the checks below, so a failed check cannot leave 1252 set
	// for later tests.
	ASSERT_TRUE(SetAnsiCodePage(CP_UTF8));
	// é becomes the single byte 0xE9, and the CJK character becomes '?'.
	EXPECT_EQ(ansi, "/srv/Musik \xe9 ?");
	EXPECT_EQ(theOptions().recordFolder, ansi);
	// The column stores the Base64Encode form of the ANSI bytes, not the text itself.
	EXPECT_EQ(OptionsRow().at("recordFolder"), TavUtility().Base64Encode(ansi, true));
}

// The start-at-log-on box adds or removes the Run value and its autostart entry; OK always registers the sip:
// handler (whatever the default-softphone box says), Cancel leaves both alone.
TEST_F(GeneralPage, StartAtLogOnAndTheSipHandlerFollowOk)
{
	// The cases cover all four pairs of Run-before and box. defaultSoftphone alternates between
	// them, showing that the handler is written whatever it is.
	const struct {
		const char *name;
		bool runBefore;
		bool box;
		bool defaultSoftphone;
	} cases[] = {
	    {"box checked, no value yet", false, true, true},
	    {"box unchecked, value there", true, false, false},
	    {"box unchecked, no value", false, false, true},
	    {"box checked, value there", true, true, false},
	};
	int run = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// A program of another name each time, so each OK has to write the handler anew.
		const std::string program = m_program.programFolder() + "/orvane-" + std::to_string(++run);
		SetModuleFileNameForTesting(AnsiToWide(program).GetString());
		// The Run value is the quoted program path. The open command adds a quoted "%1" after it.
		const std::string quoted = "\"" + program + "\"";
		if (c.runBefore)
			AddAutoRun();
		else
			RemoveAutoRun();
		okAfter([&](CSettingPage1 &page) {
			// Before any change, the box reflects the Run registration arranged above.
			EXPECT_EQ(checkOf(page, CSettingPage1::IDC_CHK_RUNWINDOWS), c.runBefore ? BST_CHECKED : BST_UNCHECKED);
			setCheck(page, CSettingPage1::IDC_CHK_RUNWINDOWS, c.box);
			setCheck(page, CSettingPage1::IDC_CHK_DEFAULTSOFTPHONE, c.defaultSoftphone);
		});
		EXPECT_EQ(IsAutoRunEnabled(), c.box);
		EXPECT_EQ(registryText(HKEY_CURRENT_USER, kRunKey, "Orvane"), c.box ? quoted : "<no value>");
		EXPECT_EQ(std::filesystem::exists(autostartEntry()), c.box);
		EXPECT_EQ(theOptions().defaultSoftphone, c.defaultSoftphone);

		EXPECT_EQ(registryText(HKEY_CLASSES_ROOT, "sip", nullptr), "URL:sip Protocol");
		EXPECT_EQ(registryText(HKEY_CLASSES_ROOT, "sip", "URL Protocol"), "");
		// The icon value holds the program path without quotes, unlike the command.
		EXPECT_EQ(registryText(HKEY_CLASSES_ROOT, "sip\\DefaultIcon", nullptr), program);
		EXPECT_EQ(registryText(HKEY_CLASSES_ROOT, "sip\\shell\\open\\command", nullptr), quoted + " \"%1\"");
		ASSERT_TRUE(std::filesystem::exists(sipEntry()));
		const std::string entry = ReadTestFile(sipEntry());
		EXPECT_NE(entry.find("MimeType=x-scheme-handler/sip;"), std::string::npos);
		// The desktop entry must claim the sip scheme and name the current program.
		EXPECT_NE(entry.find(program), std::string::npos);
	}
}

TEST_F(GeneralPage, CancelRegistersNothing)
{
	CSettingDlg settings;
	onSettingsRun([&](CSettingDlg &w) {
		setCheck(general(w), CSettingPage1::IDC_CHK_RUNWINDOWS, true);
		click(w, CSettingDlg::IDC_BTN_CANCEL);
	});
	EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	// The fixture starts with no registration, so after Cancel nothing exists: the Run value, the
	// autostart entry, the sip key and the sip entry are all absent.
	EXPECT_FALSE(IsAutoRunEnabled());
	EXPECT_FALSE(std::filesystem::exists(autostartEntry()));
	EXPECT_EQ(registryText(HKEY_CLASSES_ROOT, "sip", nullptr), "<no key>");
	EXPECT_FALSE(std::filesystem::exists(sipEntry()));
}
