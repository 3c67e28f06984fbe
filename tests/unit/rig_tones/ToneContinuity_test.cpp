// The tone-continuity measure the voice tests judge a call by: it must pass a steady tone and count every quarter
// second that is silent, shifted in pitch or buried under another sound as lost.
#include "rig/ToneContinuity.h"
#include "rig/WavFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

namespace {

constexpr int kRate = 16000;
constexpr double kHz = 700;

// Ten seconds of 16-bit mono at kRate: sample(t) gives each value, amplitude 1 at full scale / 4.
WavFile Recording(const std::function<double(double)> &sample)
{
	TempHome home;
	const std::string path = home.path("made.raw");
	{
		std::ofstream out(path, std::ios::binary);
		for (int i = 0; i < 10 * kRate; ++i) {
			const short value = short(std::lround(8000 * sample(double(i) / kRate)));
			out.put(char(value & 0xff)).put(char((value >> 8) & 0xff));
		}
	}
	WavFile wav;
	EXPECT_TRUE(wav.loadRaw(path, kRate)) << wav.error();
	return wav;
}

double Sine(double hz, double t) { return std::sin(2 * std::numbers::pi * hz * t); }

TEST(ToneContinuity, ASteadyToneHoldsInEveryWindow)
{
	const WavFile wav = Recording([](double t) { return Sine(kHz, t); });
	const ToneHalves halves = MeasureToneHalves(wav, kHz, 0, 10);
	EXPECT_EQ(halves.first.windows, 20);
	EXPECT_EQ(halves.second.windows, 20);
	EXPECT_TRUE(halves.holdsIn(1.0)) << halves.describe();
	// A slight offset (within the 2 % allowed) still holds, and so does a pitch that wanders within it.
	EXPECT_DOUBLE_EQ(MeasureTone(Recording([](double t) { return Sine(kHz * 1.01, t); }), kHz, 0, 10).share(), 1.0);
	const WavFile wandering = Recording([](double t) {
		return std::sin(2 * std::numbers::pi *
		                (kHz * t + kHz * 0.01 / (2 * std::numbers::pi * 3) * std::sin(2 * std::numbers::pi * 3 * t)));
	});
	EXPECT_DOUBLE_EQ(MeasureTone(wandering, kHz, 0, 10).share(), 1.0);
}

TEST(ToneContinuity, GapsShiftsAndOtherSoundsLoseTheirWindows)
{
	struct Case {
		const char *what;
		std::function<double(double)> sample;
		double minEnergy;
		int lostInFirstHalf; // of 20 windows
	} cases[] = {
	    {"a second of silence", [](double t) { return t >= 1 && t < 2 ? 0.0 : Sine(kHz, t); }, 0.5, 4},
	    {"two seconds 4 % sharp", [](double t) { return Sine(t >= 2 && t < 4 ? kHz * 1.04 : kHz, t); }, 0.5, 8},
	    {"two seconds 6 % flat", [](double t) { return Sine(t >= 0 && t < 2 ? kHz * 0.94 : kHz, t); }, 0.5, 8},
	    {"another tone as loud", [](double t) { return Sine(kHz, t) + (t < 5 ? Sine(1300, t) : 0); }, 0.5, 20},
	    {"the same, judged as a mix", [](double t) { return Sine(kHz, t) + (t < 5 ? Sine(1300, t) : 0); }, 0.2, 0},
	    {"noise in place of the tone", [](double t) { return t < 5 ? std::sin(1e4 * t * t) : Sine(kHz, t); }, 0.5, 20},
	};
	for (const Case &c : cases) {
		const ToneHalves halves = MeasureToneHalves(Recording(c.sample), kHz, 0, 10, c.minEnergy);
		EXPECT_EQ(halves.first.windows - halves.first.holding, c.lostInFirstHalf)
		    << c.what << ": " << halves.describe();
		EXPECT_EQ(halves.second.holding, halves.second.windows) << c.what << ": " << halves.describe();
	}
}

} // namespace
