// Hostile contacts backup files imported into the program signed in at the rig (one program for the table): each
// is refused with its reason, or taken as far as the store and the stack allow, and every case ends as it began.
// A long import the session end interrupts leaves the list as it was and the program leaves as its exit does.
#include "HostileProgram.h"

#include "contacts/ContactsTree.h"
#include "contacts/ImportProgressBox.h"
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "support/EventWait.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

std::string EncodedText(const std::string &text) { return TavUtility().Base64Encode(text, true); }

// A backup file made of the statements.
std::string WriteFile(const std::string &path, const std::vector<std::string> &statements)
{
	TavSQL file;
	EXPECT_TRUE(file.Open(path)) << path;
	for (const std::string &statement : statements)
		EXPECT_TRUE(file.Exec(statement)) << statement.substr(0, 200);
	file.Close();
	return path;
}

// A backup of the program's own layout holding count contacts sip:user<i>@127.0.0.1.
std::vector<std::string> ManyContacts(int count)
{
	return {DatabaseSchema::CreateStatement(DatabaseSchema::Contacts),
	        "insert into Contacts (SIPUri, FirstName, GroupName, blocked, subscribed, acceptedsubscribed, "
	        "subscribeid) with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
	            std::to_string(count - 1) + ") select 'sip:user' || i || '@127.0.0.1', '" + EncodedText("User") +
	            "', '" + EncodedText("Friends") + "', 0, 1, 0, 0 from n"};
}

struct HostileFile {
	const char *name;
	std::vector<std::string> statements;
	// The message the import shows; empty for none.
	std::string box;
	// "uri|FirstName" of the contact the import adds; empty for none.
	std::string added;
};

const std::string kLongUser = "sip:" + std::string(507, 'u') + "@127.0.0.1";

const HostileFile kHostileFiles[] = {
    {"a Contacts view over an endless recursive query",
     {"create view Contacts as with recursive n(i) as (select 1 union all select i + 1 from n) select 'sip:v' || i "
      "|| '@127.0.0.1' as SIPUri, 1 as subscribed from n"},
     "The file is not a contacts backup: no contact was imported.",
     ""},
    {"more contacts than a backup holds", ManyContacts(200001),
     "The file holds more contacts than a backup can: no contact was imported.", ""},
    {"a blob where the address is text",
     {"create table Contacts (SIPUri, subscribed integer)", "insert into Contacts values (x'00ff00', 1)"},
     "The file is not a contacts backup: no contact was imported.",
     ""},
    {"a contact whose user part the stack cannot take whole",
     {DatabaseSchema::CreateStatement(DatabaseSchema::Contacts),
      "insert into Contacts (SIPUri, FirstName, GroupName, subscribed) values ('" + kLongUser + "', 'TG9uZw', '" +
          EncodedText("Friends") + "', 1)"},
     "",
     kLongUser + "|TG9uZw"},
};

TEST(HostileFiles, EachFileIsRefusedOrTakenAndTheProgramEndsAsItBegan)
{
	HostileProgram program;
	ASSERT_NO_FATAL_FAILURE(program.Start());
	std::vector<std::string> boxes;
	SetMessageBoxHandlerForTesting([&](const MessageBoxRequest &request) {
		boxes.push_back(Utf8FromCString(request.text));
		return IDOK;
	});
	for (const HostileFile &file : kHostileFiles) {
		SCOPED_TRACE(file.name);
		boxes.clear();
		program.MarkStart();
		std::vector<std::string> expected = HostileProgram::Contacts();
		const std::string path =
		    WriteFile(program.program.home.path(std::to_string(&file - kHostileFiles) + ".db"), file.statements);
		const bool imported = program.Tree().ImportContactsFrom(path);
		EXPECT_EQ(imported, file.box.empty());
		EXPECT_EQ(boxes, file.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{file.box});
		if (!file.added.empty()) {
			expected.push_back(file.added);
			std::sort(expected.begin(), expected.end());
		}
		program.ExpectStillWell(expected);
		if (!file.added.empty()) {
			// The next case starts from bob alone.
			const std::string uri = file.added.substr(0, file.added.find('|'));
			EXPECT_NE(program.Tree().FindContact(uri), nullptr);
			program.Tree().DeleteContactItem(program.Tree().FindContact(uri), true);
			ASSERT_TRUE(theDatabase().Exec(SqlFormat("delete from Contacts where SIPUri=%Q", uri.c_str())));
		}
	}
	SetMessageBoxHandlerForTesting({});
	program.Stop();
}

// The window thread's CPU time so far.
double WindowThreadSeconds()
{
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the import of the file under its progress box; act is given the box at every turn of the window thread
// between the slices, returned once the import has returned. The longest the window thread went without a turn,
// up to the import's return and for after beyond it, in ms.
long ImportWatched(HostileProgram &program, const std::string &path,
                   const std::function<void(CImportProgressBox &)> &act, const std::function<void()> &returned = {},
                   std::chrono::milliseconds after = std::chrono::milliseconds(0))
{
	long longest = 0;
	std::unique_ptr<QTimer> turns;
	auto last = std::chrono::steady_clock::now();
	const ModalRunHook previous = SetModalRunHook([&](CWnd &window) {
		auto *box = dynamic_cast<CImportProgressBox *>(&window);
		if (!box) {
			window.EndDialog(IDCLOSE);
			return;
		}
		last = std::chrono::steady_clock::now();
		turns = std::make_unique<QTimer>();
		QObject::connect(turns.get(), &QTimer::timeout, [&, box] {
			const auto now = std::chrono::steady_clock::now();
			longest =
			    std::max<long>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
			last = now;
			if (box->IsModal())
				act(*box);
		});
		turns->start(0);
	});
	program.Tree().ImportContactsFrom(path);
	// What runs after the box (the commit, the layout, then the subscriptions in their slices) counts too.
	longest = std::max<long>(
	    longest,
	    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - last).count());
	if (returned)
		returned();
	if (after.count() > 0 && turns)
		RunEventsFor(int(after.count()));
	turns.reset();
	SetModalRunHook(previous);
	return longest;
}

TEST(HostileFiles, TheSessionEndDuringALongImportLeavesTheListAsItWasAndExits)
{
	HostileProgram program;
	ASSERT_NO_FATAL_FAILURE(program.Start());
	const std::shared_ptr<void> sessionEnd = CatchSessionEndForTesting();
	const std::vector<std::string> before = HostileProgram::Contacts();
	const std::string path = WriteFile(program.program.home.path("many.db"), ManyContacts(20000));
	const HWND frame = program.Frame().GetSafeHwnd();
	bool raised = false;
	ImportWatched(program, path, [&](CImportProgressBox &) {
		// Well under way: the session ends.
		if (!raised && program.Tree().GetCount() > 2000) {
			raised = true;
			std::raise(SIGTERM);
		}
	});
	EXPECT_TRUE(raised);
	// The exit the session end asked for ran once the import had undone itself: unregistered, the window gone.
	EXPECT_FALSE(IsWindow(frame));
	EXPECT_TRUE(WaitUntil([&] { return program.rig.contactCount("alice") == 0; }, 5000)) << program.rig.log();
	// Nothing used the database after the exit closed it.
	EXPECT_FALSE(theDatabase().IsOpen());
	ASSERT_TRUE(theDatabase().Reopen());
	EXPECT_EQ(HostileProgram::Contacts(), before);
	program.Stop();
	// The session end quit the application's loops, so every loop started later would end at once: a loop of
	// the application's own, ended, lets the tests after this one in the same process run theirs.
	QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
	QCoreApplication::exec();
}

// By hand only (ORVANE_IMPORT_CONTACTS=N): a backup of N contacts imported by the program signed in at the rig:
// the time, the window thread's CPU time and longest block, and the resident size.
TEST(HostileFiles, ImportOfALargeBackupAtTheRigByHand)
{
	const char *count = std::getenv("ORVANE_IMPORT_CONTACTS");
	if (!count)
		GTEST_SKIP() << "set ORVANE_IMPORT_CONTACTS to the number of contacts";
	HostileProgram program;
	ASSERT_NO_FATAL_FAILURE(program.Start());
	const int n = std::atoi(count);
	const std::string path = WriteFile(program.program.home.path("many.db"), ManyContacts(n));
	const long before = HostileProgram::ResidentMb();
	long peak = before;
	const double cpu = WindowThreadSeconds();
	const auto start = std::chrono::steady_clock::now();
	double took = 0, onThread = 0;
	const long longest = ImportWatched(
	    program, path, [&](CImportProgressBox &) { peak = std::max(peak, HostileProgram::ResidentMb()); },
	    [&] {
		    took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		    onThread = WindowThreadSeconds() - cpu;
	    },
	    // The subscriptions the import left, in their slices.
	    std::chrono::milliseconds(8000));
	std::printf("imported %d contacts at the rig in %.2f s (window thread %.2f s of CPU), longest block %ld ms up "
	            "to 8 s after; resident %ld -> peak %ld -> %ld MB\n",
	            n, took, onThread, longest, before, peak, HostileProgram::ResidentMb());
	std::fflush(stdout);
	EXPECT_EQ(HostileProgram::Contacts().size(), size_t(n + 1));
	program.Stop();
}

} // namespace
