/*
 * Loads a golden file from the source tree into a Row of column to value, skipping blank and '#'
 * lines, so tests compare it with ChangedColumns.
 */
#include "SettingsFixture.h"

#include <fstream>

namespace settings_test {

Row ReadGolden(const std::string &name)
{
	std::ifstream golden(ORVANE_SOURCE_DIR "/tests/ui/settings/golden/" + name);
	EXPECT_TRUE(golden.good()) << name;
	Row row;
	for (std::string line; std::getline(golden, line);) {
		if (line.empty() || line[0] == '#')
			continue;
		// A line is split at its first '='; a line without one fails the test and is dropped.
		const size_t equals = line.find('=');
		EXPECT_NE(equals, std::string::npos) << name << ": " << line;
		if (equals != std::string::npos)
			row[line.substr(0, equals)] = line.substr(equals + 1);
	}
	return row;
}

} // namespace settings_test
