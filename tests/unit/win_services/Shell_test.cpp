/*
 * Tests shell opening, sound playback and file dialogs through test hooks that record each request
 * in place of the desktop. Recorder and DialogAnswers install their hook in the constructor and
 * clear it in the destructor, so a hook lasts exactly as long as its test's object. Each hook
 * returns a configurable answer, which lets a test choose success or failure. The ShellExecute
 * tests check that targets arrive unchanged, that local paths become file URLs, and that the real
 * opener gets the URL as one argument with no shell expansion. The PlaySound tests check path
 * resolution and stop requests, and that the real player stays silent in the log with no sound
 * server.
 */
#include "support/TempHome.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/FileDialog.h"
#include "win/Shell.h"
#include "win/Sound.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// ShellExecute reports its result as a HINSTANCE-sized number: values above 32 mean success, and
// smaller ones are SE_ERR_ codes.
INT_PTR code(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }

struct Recorder {
	std::vector<ShellOpenRequest> requests;
	// This is what the opener hook returns; false makes ShellExecute fail with SE_ERR_NOASSOC.
	bool answer = true;
	Recorder()
	{
		// The hook captures this, so the Recorder must outlive every ShellExecute call made while
		// it is installed.
		SetShellOpenerForTesting([this](const ShellOpenRequest &request) {
			requests.push_back(request);
			return answer;
		});
	}
	~Recorder() { SetShellOpenerForTesting({}); }
};

TEST(ShellExecute, UrlsReachTheOpenerExactly)
{
	Recorder recorder;
	// The last URL is full of shell metacharacters; the loop asserts it still reaches the opener
	// byte for byte.
	const char *const urls[] = {
	    "https://orvane.example/help",
	    "mailto:",
	    "mailto:support@orvane.example?subject=a b",
	    "https://orvane.example/?q=$(touch /tmp/x);rm -rf ~&y=`id`|z",
	};
	for (const char *url : urls) {
		SCOPED_TRACE(url);
		EXPECT_GT(code(ShellExecuteA(nullptr, "OPEN", url, nullptr, nullptr, 1)), 32);
		ASSERT_FALSE(recorder.requests.empty());
		EXPECT_EQ(recorder.requests.back().target, url);
		// The verb is passed on as given, keeping its upper case.
		EXPECT_EQ(recorder.requests.back().verb, L"OPEN");
	}
	// The count checked below, one more than the URLs, shows that only one of the two failing
	// calls reaches the opener.
	EXPECT_EQ(code(ShellExecuteW(nullptr, L"print", L"https://orvane.example/", nullptr, nullptr, 5)), SE_ERR_NOASSOC);
	recorder.answer = false;
	EXPECT_EQ(code(ShellExecuteW(nullptr, nullptr, L"https://orvane.example/", nullptr, nullptr, 5)), SE_ERR_NOASSOC);
	EXPECT_EQ(recorder.requests.size(), std::size(urls) + 1);
}

TEST(ShellExecute, LocalPathsBecomeFileUrlsAndMissingOnesFail)
{
	TempHome home;
	Recorder recorder;
	const std::string folder = home.path("Record Files");
	WriteTestFile(folder + "/call 1.wav", "RIFF");
	const std::wstring wide = QString::fromStdString(folder).toStdWString();
	EXPECT_GT(code(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, 5)), 32);
	ASSERT_EQ(recorder.requests.size(), 1u);
	// An existing local path becomes a file URL with its space percent-encoded, "Record Files" to
	// "Record%20Files".
	EXPECT_EQ(recorder.requests[0].target, "file://" + home.root() + "/Record%20Files");
	// Relative to the directory given; a name starting with '-' cannot pass for an option.
	WriteTestFile(folder + "/-h", "");
	// A relative name is resolved against the directory argument into an absolute file URL, so
	// "-h" no longer starts with '-'.
	EXPECT_GT(code(ShellExecuteW(nullptr, L"open", L"-h", nullptr, wide.c_str(), 5)), 32);
	EXPECT_EQ(recorder.requests.back().target, "file://" + home.root() + "/Record%20Files/-h");
	// A missing path and an empty name both fail with SE_ERR_FNF before the opener is called,
	// which is why the count stays at 2.
	EXPECT_EQ(code(ShellExecuteW(nullptr, L"open", (wide + L"/missing").c_str(), nullptr, nullptr, 5)), SE_ERR_FNF);
	EXPECT_EQ(code(ShellExecuteW(nullptr, L"open", L"", nullptr, nullptr, 5)), SE_ERR_FNF);
	EXPECT_EQ(recorder.requests.size(), 2u);
}

// The real opener, with a stand-in xdg-open on PATH that writes its arguments one per line.
TEST(ShellExecute, DesktopOpenerGetsOneArgumentAndNoShell)
{
	TempHome home;
	const std::string bin = home.path("bin");
	const std::string log = home.path("opened.txt");
	// The script writes to a ".part" file and then renames it, so the polling loop below never
	// reads a half-written log.
	WriteTestFile(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log +
	                                     ".part'\nmv '" + log + ".part' '" + log + "'\n");
	chmod((bin + "/xdg-open").c_str(), 0755);
	const std::string oldPath = std::getenv("PATH");
	// Putting bin first on PATH makes this script the xdg-open that gets found; PATH is restored
	// right after the call.
	setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
	const std::string marker = home.path("injected");
	// If a shell interpreted this URL, the ';', '&' or "$()" would run touch and create the marker
	// file.
	const std::string url = "https://orvane.example/?a=1;touch " + marker + "&b=$(touch " + marker + ")";
	const HINSTANCE result = ShellExecuteA(nullptr, "OPEN", url.c_str(), nullptr, nullptr, 1);
	setenv("PATH", oldPath.c_str(), 1);
	EXPECT_GT(code(result), 32);
	QDeadlineTimer deadline(10000);
	// The opener runs apart from the call, so the test polls for the log for up to ten seconds.
	while (!QFileInfo::exists(QString::fromStdString(log)) && !deadline.hasExpired())
		QThread::msleep(10);
	// A single line equal to the URL means it arrived as exactly one argument.
	EXPECT_EQ(ReadTestFile(log), url + "\n");
	EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
}

// A short silent PCM file.
std::string makeWave(const std::string &path)
{
	std::string data(1600, '\0');
	// Encodes v as little-endian bytes, low byte first; for example, le(16000, 4) gives 0x80,
	// 0x3E, 0, 0.
	auto le = [](std::uint32_t v, int bytes) {
		std::string s;
		for (int i = 0; i < bytes; ++i)
			s += char((v >> (8 * i)) & 0xFF);
		return s;
	};
	// The header describes PCM format 1, one channel, 8000 Hz, a byte rate of 16000 (8000 × 2
	// bytes), block align 2 and 16 bits. That makes the 1600 data bytes 800 samples, or 0.1 s, and
	// the RIFF size 36 + 1600 = 1636.
	const std::string wave = "RIFF" + le(36 + std::uint32_t(data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
	                         le(1, 2) + le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" +
	                         le(std::uint32_t(data.size()), 4) + data;
	WriteTestFile(path, wave);
	return path;
}

TEST(PlaySound, RecorderSeesStartsAndStopsWithCaseIgnored)
{
	TempHome home;
	makeWave(home.path("app/sound/Ring.wav"));
	std::vector<SoundRequest> requests;
	SetSoundRecorderForTesting([&](const SoundRequest &request) { requests.push_back(request); });
	// The path asked for uses backslashes and a different case; the recorded path shows it
	// resolves to the real "app/sound/Ring.wav".
	const std::wstring asked = QString::fromStdString(home.path("app\\Sound\\ring.wav")).toStdWString();
	EXPECT_TRUE(PlaySoundW(asked.c_str(), nullptr, SND_ASYNC | SND_FILENAME));
	// A null name is the stop request, recorded with an empty name.
	EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
	// A missing file and a SND_ALIAS name both return FALSE and are not recorded, which leaves
	// only the play and the stop.
	EXPECT_FALSE(PlaySoundW(L"/nowhere/none.wav", nullptr, SND_ASYNC));
	EXPECT_FALSE(PlaySoundW(L"SystemStart", nullptr, SND_ALIAS));
	SetSoundRecorderForTesting({});
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_EQ(requests[0].name, asked);
	EXPECT_EQ(requests[0].path, home.path("app/sound/Ring.wav"));
	EXPECT_EQ(requests[0].flags, SND_ASYNC | SND_FILENAME);
	EXPECT_TRUE(requests[1].name.empty());
}

// The message handler is a plain function and cannot capture state, so it reaches the test's
// vector through this pointer. Debug messages are ignored.
std::vector<std::string> *captured = nullptr;
void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
	if (captured && type != QtDebugMsg)
		captured->push_back(message.toStdString());
}

TEST(PlaySound, RealPlayerIsQuietWithoutASoundDevice)
{
	TempHome home;
	const std::string wave = makeWave(home.path("beep.wav"));
	std::vector<std::string> messages;
	captured = &messages;
	const QtMessageHandler previous = qInstallMessageHandler(capture);
	const std::wstring name = QString::fromStdString(wave).toStdWString();
	const BOOL played = PlaySoundW(name.c_str(), nullptr, SND_ASYNC | SND_FILENAME);
	PlaySoundW(name.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_LOOP);
	// The temporary runtime folder has no sound server: nothing can play, and that is no success.
	if (!std::getenv("PULSE_SERVER")) {
		EXPECT_FALSE(played);
	}
	QElapsedTimer timer;
	timer.start();
	// Pumping events for 300 ms gives the asynchronous player time to log any warning before the
	// handler is removed.
	while (timer.elapsed() < 300)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
	// Stopping succeeds even when nothing could play.
	EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
	QCoreApplication::processEvents();
	qInstallMessageHandler(previous);
	captured = nullptr;
	EXPECT_TRUE(messages.empty()) << messages.front();
}

struct DialogAnswers {
	std::vector<FileDialogRequest> asked;
	// An empty optional makes the dialog act as cancelled.
	std::optional<std::wstring> answer;
	DialogAnswers()
	{
		SetFileDialogHandlerForTesting([this](const FileDialogRequest &request) {
			asked.push_back(request);
			return answer;
		});
	}
	~DialogAnswers() { SetFileDialogHandlerForTesting({}); }
};

TEST(Dialogs, FolderBrowserGivesThePath)
{
	DialogAnswers dialogs;
	dialogs.answer = L"/home/u/Recordings";
	wchar_t display[MAX_PATH] = {};
	BROWSEINFOW info;
	info.lpszTitle = L"Choose a folder";
	info.ulFlags = BIF_RETURNONLYFSDIRS;
	info.pszDisplayName = display;
	PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
	ASSERT_NE(list, nullptr);
	wchar_t path[MAX_PATH] = {};
	EXPECT_TRUE(SHGetPathFromIDListW(list, path));
	EXPECT_STREQ(path, L"/home/u/Recordings");
	// The display name gets only the last component of the chosen path.
	EXPECT_STREQ(display, L"Recordings");
	CoTaskMemFree(list);
	ASSERT_EQ(dialogs.asked.size(), 1u);
	EXPECT_EQ(dialogs.asked[0].kind, FileDialogRequest::Kind::Folder);
	EXPECT_EQ(dialogs.asked[0].title, L"Choose a folder");

	// An answer longer than MAX_PATH still yields a list, but it cannot be copied into the
	// MAX_PATH buffer, so SHGetPathFromIDListW fails.
	dialogs.answer = std::wstring(MAX_PATH + 5, L'a');
	list = SHBrowseForFolderW(&info);
	EXPECT_FALSE(SHGetPathFromIDListW(list, path));
	CoTaskMemFree(list);
	dialogs.answer.reset();
	// A cancelled folder browser returns nullptr.
	EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
}

TEST(Dialogs, FileDialogFiltersFolderAndResult)
{
	DialogAnswers dialogs;
	dialogs.answer = L"/rec/call 1.wav";
	// Filter entries alternate label and pattern, separated by '|' and ended by "||"; the request
	// check below shows the parsed pairs.
	CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"WAV Files (*.wav)|*.wav|All (*.*)|*.*;*||");
	open.m_ofn.lpstrInitialDir = L"/rec";
	// DoModal returns 1 (IDOK) when the handler answers and 2 (IDCANCEL) when it returns nothing.
	EXPECT_EQ(open.DoModal(), 1);
	EXPECT_EQ(open.GetPathName(), CString(L"/rec/call 1.wav"));
	EXPECT_EQ(open.GetFileName(), CString(L"call 1.wav"));
	EXPECT_EQ(open.GetFileExt(), CString(L"wav"));
	// The file title is the file name without its extension.
	EXPECT_EQ(open.GetFileTitle(), CString(L"call 1"));
	ASSERT_EQ(dialogs.asked.size(), 1u);
	const FileDialogRequest &request = dialogs.asked[0];
	EXPECT_EQ(request.kind, FileDialogRequest::Kind::Open);
	EXPECT_EQ(request.initialFolder, L"/rec");
	using Filters = std::vector<std::pair<std::wstring, std::wstring>>;
	EXPECT_EQ(request.filters, (Filters{{L"WAV Files (*.wav)", L"*.wav"}, {L"All (*.*)", L"*.*;*"}}));

	dialogs.answer = L"/out/contacts";
	// The default extension is appended when the answer has none, so "/out/contacts" becomes
	// "/out/contacts.csv".
	CFileDialog save(FALSE, L"csv", L"contacts", OFN_OVERWRITEPROMPT, L"CSV|*.csv||");
	EXPECT_EQ(save.DoModal(), 1);
	EXPECT_EQ(save.GetPathName(), CString(L"/out/contacts.csv"));
	EXPECT_EQ(dialogs.asked.back().kind, FileDialogRequest::Kind::Save);
	// The initial file name given to the constructor is passed on to the handler.
	EXPECT_EQ(dialogs.asked.back().fileName, L"contacts");

	dialogs.answer.reset();
	CFileDialog cancelled(TRUE);
	EXPECT_EQ(cancelled.DoModal(), 2);
	EXPECT_TRUE(cancelled.GetPathName().IsEmpty());
}

} // namespace
