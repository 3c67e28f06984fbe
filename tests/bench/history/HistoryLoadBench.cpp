// Loading a large call history into the history tab, as a start loads it: a generated History table of kRows
// rows, loaded once in each of kRounds fresh processes (nothing of an earlier load warm but the file's pages),
// beside the SQLite library reading the same rows. The load runs in steps through the event loop, as in the
// program: the time until every row is listed, the longest the window thread was held by one step (or by the
// call that starts the load), and the resident memory the load added. Prints the medians beside the targets.
// Run by hand: build/orvane-bench-history [rows].
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "history/HistoryList.h"
#include "history/HistoryWnd.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QCoreApplication>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 5;
constexpr const char *kLoadArgument = "--load-once";
constexpr int kCallTypes = 4;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

bool Fill(int rows)
{
	TavSQL &db = theDatabase();
	if (!db.Exec("begin"))
		return false;
	for (int i = 0; i < rows; ++i) {
		char time[64];
		std::snprintf(time, sizeof time, "2026-%02d-%02d %02d:%02d:%02d AM    00:%02d:%02d", 1 + i % 12, 1 + i % 28,
		              i / 3600 % 12, i / 60 % 60, i % 60, i % 60, (i * 7) % 60);
		const std::string key = std::string(time) + std::string(size_t(i / 100000), ' ') + std::to_string(i);
		const std::string number = i % 3 ? std::to_string(1000 + i % 9000) : "Contact " + std::to_string(i) + " | 1001";
		if (!db.Exec(SqlFormat("insert into History (History, Number, CallType) values (%Q, %Q, %d)", key.c_str(),
		                       number.c_str(), 1 + i % kCallTypes)))
			return false;
	}
	return db.Exec("commit");
}

struct Copied {
	std::string time, number;
	int type;
};

int CopyRow(void *argument, int, char **values, char **)
{
	auto *rows = static_cast<std::vector<Copied> *>(argument);
	rows->push_back({values[0] ? values[0] : "", values[1] ? values[1] : "", values[2] ? std::atoi(values[2]) : 0});
	return 0;
}

// The library alone: the same statement, each row's texts copied out.
double LibraryRead(const std::string &file, int expected)
{
	sqlite3 *db = nullptr;
	if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
		return -1;
	std::vector<Copied> rows;
	const auto start = Clock::now();
	sqlite3_exec(db, "select History, Number, CallType from History", CopyRow, &rows, nullptr);
	const double took = Seconds(start);
	sqlite3_close(db);
	return int(rows.size()) == expected ? took : -1;
}

long ResidentKb()
{
	long pages = 0, resident = 0;
	std::ifstream("/proc/self/statm") >> pages >> resident;
	return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// In a process of its own: the history tab made and loaded once from file; prints "<listed ms> <longest block ms>
// <kB>".
int LoadOnce(const std::string &file, int rows)
{
	ProgramState program;
	LoadProgramSkinAndEnglish();
	if (!theDatabase().Open(file))
		return 1;
	CWnd parent;
	parent.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 600), nullptr, 0);
	CHistoryWnd history;
	history.Create(nullptr, L"History Window", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 600), &parent,
	               CHistoryWnd::IDW_HISTORY);
	const long before = ResidentKb();
	const auto start = Clock::now();
	history.LoadHistory();
	double longest = Seconds(start);
	constexpr double kGiveUp = 120;
	while (history.GetList()->IsLoading() && Seconds(start) < kGiveUp) {
		const auto step = Clock::now();
		QCoreApplication::processEvents();
		longest = std::max(longest, Seconds(step));
	}
	const double load = Seconds(start);
	const long added = ResidentKb() - before;
	if (int(history.GetList()->GetCount()) != rows) {
		std::fprintf(stderr, "the tab shows %u rows of %d\n", history.GetList()->GetCount(), rows);
		return 1;
	}
	std::printf("%.3f %.3f %ld\n", load * 1000, longest * 1000, added);
	history.DestroyWindow();
	parent.DestroyWindow();
	theDatabase().Close();
	return 0;
}

// One load in a fresh process: its time (ms) and the memory it added (kB); false when it failed.
bool LoadInFreshProcess(const std::string &self, const std::string &file, int rows, double &ms, double &block,
                        double &kb)
{
	const std::string command = "'" + self + "' " + kLoadArgument + " '" + file + "' " + std::to_string(rows);
	FILE *child = popen(command.c_str(), "r");
	if (!child)
		return false;
	const bool read = std::fscanf(child, "%lf %lf %lf", &ms, &block, &kb) == 3;
	return pclose(child) == 0 && read;
}

} // namespace

int main(int argc, char **argv)
{
	std::setlocale(LC_ALL, "C.UTF-8");
	if (!std::getenv("QT_QPA_PLATFORM"))
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	QApplication application(argc, argv);
	if (argc == 4 && std::string(argv[1]) == kLoadArgument)
		return LoadOnce(argv[2], std::atoi(argv[3]));
	const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRows;
	char self[4096] = {};
	if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
		return 1;

	std::vector<double> library, tab, blocks, memory;
	{
		ProgramState program;
		program.OpenDatabase("Data.db", {&DatabaseSchema::History});
		if (!Fill(rows)) {
			std::fprintf(stderr, "could not fill the History table\n");
			return 1;
		}
		const std::string file = program.home.path("Data.db");
		theDatabase().Close();
		for (int round = 0; round < kRounds; ++round) {
			const double read = LibraryRead(file, rows);
			if (read < 0) {
				std::fprintf(stderr, "the library did not read %d rows from %s\n", rows, file.c_str());
				return 1;
			}
			library.push_back(read * 1000);
			double ms = 0, block = 0, kb = 0;
			if (!LoadInFreshProcess(self, file, rows, ms, block, kb)) {
				std::fprintf(stderr, "the history tab did not load %d rows in a process of its own\n", rows);
				return 1;
			}
			tab.push_back(ms);
			blocks.push_back(block);
			memory.push_back(kb / 1024);
		}
		program.Close();
	}
	std::printf("History rows: %d, medians of %d loads, each the first in a fresh process\n", rows, kRounds);
	std::printf("%-44s %12s %12s\n", "measure", "value", "target");
	std::printf("%-44s %9.1f ms %12s\n", "sqlite3 read", Median(library), "");
	std::printf("%-44s %9.1f ms %12s\n", "every row listed, from the load's start", Median(tab), "<= 300 ms");
	std::printf("%-44s %9.1f ms %12s\n", "longest hold of the window thread", Median(blocks), "<= 50 ms");
	std::printf("%-44s %9.1f MB %12s\n", "resident memory the load added", Median(memory), "<= 20 MB");
	std::printf("%-44s %9.2fx %12s\n", "ratio to the library", Median(tab) / Median(library), "");
	return 0;
}
