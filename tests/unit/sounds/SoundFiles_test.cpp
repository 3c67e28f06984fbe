// The sound files the build puts beside the program: every name the call window plays exists, is a clean
// 16-bit PCM tone of the right frequencies, and is short enough for the four-second ring timers.
#include "rig/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ExpectedSound {
	std::string name;
	std::vector<double> hz;
	std::vector<double> absentHz; // neighbouring tones that must not be there
	double minSeconds;
	double maxSeconds;
};

void PrintTo(const ExpectedSound &sound, std::ostream *out) { *out << '"' << sound.name << '"'; }

std::string SoundPath(const std::string &name) { return std::string(ORVANE_BINARY_DIR) + "/sound/" + name + ".wav"; }

const std::vector<ExpectedSound> &Sounds()
{
	static const std::vector<ExpectedSound> sounds = {
	    {"1", {697, 1209}, {770, 1336}, 0.05, 0.3},
	    {"2", {697, 1336}, {770, 1209}, 0.05, 0.3},
	    {"3", {697, 1477}, {770, 1336}, 0.05, 0.3},
	    {"4", {770, 1209}, {697, 1336}, 0.05, 0.3},
	    {"5", {770, 1336}, {852, 1477}, 0.05, 0.3},
	    {"6", {770, 1477}, {697, 1336}, 0.05, 0.3},
	    {"7", {852, 1209}, {941, 1336}, 0.05, 0.3},
	    {"8", {852, 1336}, {770, 1209}, 0.05, 0.3},
	    {"9", {852, 1477}, {941, 1336}, 0.05, 0.3},
	    {"0", {941, 1336}, {852, 1209}, 0.05, 0.3},
	    {"x", {941, 1209}, {852, 1336}, 0.05, 0.3},
	    {"#", {941, 1477}, {852, 1336}, 0.05, 0.3},
	    {"a", {1000}, {600}, 0.02, 0.2},
	    {"r", {600}, {1000}, 0.02, 0.2},
	    {"h", {800}, {1200}, 0.02, 0.2},
	    {"w", {1200}, {800}, 0.02, 0.2},
	    {"aa", {660}, {1000}, 0.1, 0.5},
	    {"ringin", {400, 450}, {350, 620}, 0.5, 3.5},
	    {"ringing", {440, 480}, {400, 620}, 1.0, 3.5},
	    {"ringout", {440, 480}, {400, 620}, 0.5, 3.5},
	    {"disconnect", {480, 620}, {440, 400}, 0.5, 3.5},
	};
	return sounds;
}

class SoundFileTest : public testing::TestWithParam<ExpectedSound> {};

TEST_P(SoundFileTest, IsACleanToneOfItsFrequencies)
{
	const ExpectedSound &expected = GetParam();
	WavFile wave;
	ASSERT_TRUE(wave.load(SoundPath(expected.name))) << expected.name << ": " << wave.error();
	EXPECT_EQ(wave.channels(), 1);
	EXPECT_GE(wave.sampleRate(), 8000);
	EXPECT_GE(wave.seconds(), expected.minSeconds);
	EXPECT_LE(wave.seconds(), expected.maxSeconds);

	// Each tone of a pair carries about half the energy; a single tone nearly all of it.
	const double share = expected.hz.size() == 1 ? 0.8 : 0.35;
	EXPECT_TRUE(wave.hasTones(expected.hz, share, 0.02)) << expected.name;
	// Neighbouring tones lie 40 Hz apart, so telling them apart needs a window of tens of milliseconds.
	const double fineWindow = std::min(0.1, wave.seconds() / 2);
	for (double hz : expected.absentHz)
		EXPECT_FALSE(wave.hasTones({hz}, 0.1, fineWindow)) << expected.name << " carries " << hz << " Hz";

	const auto &samples = wave.samples();
	const auto peak =
	    std::max_element(samples.begin(), samples.end(), [](short a, short b) { return std::abs(a) < std::abs(b); });
	ASSERT_NE(peak, samples.end());
	EXPECT_GT(std::abs(*peak), 4000) << "too quiet to hear";
	EXPECT_LT(std::abs(*peak), 32000) << "clipped";
	// Soft edges: no click where the sound starts or ends.
	EXPECT_LT(std::abs(samples.front()), 500);
	EXPECT_LT(std::abs(samples.back()), 500);
}

INSTANTIATE_TEST_SUITE_P(EveryPlayedName, SoundFileTest, testing::ValuesIn(Sounds()),
                         [](const testing::TestParamInfo<ExpectedSound> &info) {
	                         std::string name;
	                         for (char c : info.param.name)
		                         name += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c)
		                                 : c == '#'                                  ? std::string("hash")
		                                                                             : std::string("_");
	                         return "sound_" + name;
                         });

TEST(SoundFiles, TheRingTonesPauseBetweenRings)
{
	// The ring and busy tones are heard as bursts: somewhere inside them is a stretch of silence.
	for (const char *name : {"ringin", "disconnect"}) {
		WavFile wave;
		ASSERT_TRUE(wave.load(SoundPath(name))) << wave.error();
		const auto &samples = wave.samples();
		const size_t window = size_t(wave.sampleRate() / 20);
		bool silentStretch = false;
		for (size_t start = window; start + 2 * window <= samples.size() && !silentStretch; start += window / 2)
			silentStretch = std::all_of(samples.begin() + long(start), samples.begin() + long(start + window),
			                            [](short s) { return std::abs(s) < 100; });
		EXPECT_TRUE(silentStretch) << name;
	}
}

} // namespace
