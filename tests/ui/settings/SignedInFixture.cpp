/*
 * Helpers for the signed-in tests: the recording SDK's calls as text in order, and golden files of
 * one expected line each, with blank and '#' lines skipped.
 */
#include "SignedInFixture.h"

#include <fstream>

namespace settings_test {

std::vector<std::string> RecordedCalls()
{
	std::vector<std::string> texts;
	for (const TavrelRecording::Call &call : TavrelRecording::Calls())
		texts.push_back(call.Text());
	return texts;
}

std::vector<std::string> ReadGoldenLines(const std::string &name)
{
	std::ifstream golden(ORVANE_SOURCE_DIR "/tests/ui/settings/golden/" + name);
	EXPECT_TRUE(golden.good()) << name;
	std::vector<std::string> lines;
	for (std::string line; std::getline(golden, line);)
		if (!line.empty() && line[0] != '#')
			lines.push_back(line);
	return lines;
}

} // namespace settings_test
