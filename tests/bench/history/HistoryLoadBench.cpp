// Loading a large call history into the history tab, against the SQLite library reading the same rows in the
// same run: a generated History table of kRows rows (the best of kRounds rounds each), printed as times and
// their ratio. Run by hand: build/orvane-bench-history [rows].
#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "history/HistoryList.h"
#include "history/HistoryWnd.h"
#include "support/ProgramFixture.h"

#include <QApplication>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 3;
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

} // namespace

int main(int argc, char **argv)
{
	std::setlocale(LC_ALL, "C.UTF-8");
	if (!std::getenv("QT_QPA_PLATFORM"))
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	QApplication application(argc, argv);
	const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRows;

	double library = 1e9, tab = 1e9;
	{
		ProgramState program;
		LoadProgramSkinAndEnglish();
		program.OpenDatabase("Data.db", {&DatabaseSchema::History});
		if (!Fill(rows)) {
			std::fprintf(stderr, "could not fill the History table\n");
			return 1;
		}
		const std::string file = program.home.path("Data.db");
		CWnd parent;
		parent.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 600), nullptr, 0);
		for (int round = 0; round < kRounds; ++round) {
			const double read = LibraryRead(file, rows);
			if (read < 0) {
				std::fprintf(stderr, "the library did not read %d rows from %s\n", rows, file.c_str());
				return 1;
			}
			library = std::min(library, read);

			CHistoryWnd history;
			history.Create(nullptr, L"History Window", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 600), &parent,
			               CHistoryWnd::IDW_HISTORY);
			const auto start = Clock::now();
			history.LoadHistory();
			const double load = Seconds(start);
			if (int(history.GetList()->GetCount()) != rows) {
				std::fprintf(stderr, "the tab shows %u rows of %d\n", history.GetList()->GetCount(), rows);
				return 1;
			}
			tab = std::min(tab, load);
			history.DestroyWindow();
		}
		parent.DestroyWindow();
		program.Close();
	}
	std::printf("History rows: %d\nsqlite3 read: %.1f ms\nhistory tab load: %.1f ms\nratio: %.2fx\n", rows,
	            library * 1000, tab * 1000, tab / library);
	return 0;
}
