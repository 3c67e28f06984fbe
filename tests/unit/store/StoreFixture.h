// A temporary home and program folder for the database tests, with the program-wide records reset.
#pragma once

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"

#include "support/TempHome.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <QDir>

#include <string>
#include <vector>

class StoreTest : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string folder = programFolder();
		QDir().mkpath(QString::fromStdString(folder));
		SetModuleFileNameForTesting(QString::fromStdString(folder + "/orvane").toStdWString());
		resetRecords();
	}
	void TearDown() override
	{
		theDatabase().Close();
		SetModuleFileNameForTesting(L"");
		resetRecords();
	}
	static void resetRecords()
	{
		theOptions() = OptionsInfo();
		theUser() = UserInfo();
		theApp().SetOptionsLoaded(false);
		theApp().SetDefaultGroupNameSource(nullptr);
	}

	std::string programFolder() const { return home.path("program"); }
	std::string databasePath() const { return programFolder() + "/data/Data.db"; }
	std::string recordingsFolder() const { return home.dataHome() + "/Orvane/RecordFiles"; }
	std::string fileBytes() const { return ReadTestFile(databasePath()); }

	// Runs SQL on the database file through a connection of its own; fails the test on an error.
	void sql(const std::string &statements) const
	{
		QDir().mkpath(QString::fromStdString(programFolder() + "/data"));
		TavSQL db;
		ASSERT_TRUE(db.Open(databasePath()));
		std::string error;
		ASSERT_TRUE(db.Exec(statements, nullptr, nullptr, error)) << error << "\n" << statements;
	}

	// Rows of a query as "a|b|c" lines; NULL shows as "<null>".
	std::vector<std::string> rows(const std::string &query) const
	{
		TavSQL db;
		EXPECT_TRUE(db.Open(databasePath()));
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		EXPECT_TRUE(db.Query(query, table, count, columns, error)) << error << "\n" << query;
		std::vector<std::string> out;
		for (int r = 1; r <= count; ++r) {
			std::string line;
			for (int c = 0; c < columns; ++c) {
				const char *value = table[r * columns + c];
				line += (c ? "|" : "") + std::string(value ? value : "<null>");
			}
			out.push_back(line);
		}
		TavSQL::FreeTable(table);
		return out;
	}
	std::string value(const std::string &query) const
	{
		const auto all = rows(query);
		return all.empty() ? std::string("<no row>") : all.front();
	}

	TempHome home;
};
