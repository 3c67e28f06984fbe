#include "rig/ToneContinuity.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

// |X_k|^2 of the windowed samples at DFT bin k.
double BinPower(const std::vector<double> &x, size_t k)
{
	const double step = 2 * std::numbers::pi * double(k) / double(x.size());
	double re = 0, im = 0;
	for (size_t i = 0; i < x.size(); ++i) {
		re += x[i] * std::cos(step * double(i));
		im -= x[i] * std::sin(step * double(i));
	}
	return re * re + im * im;
}

bool WindowHolds(const WavFile &wav, size_t start, size_t length, double hz, double minEnergyShare)
{
	std::vector<double> x(length);
	double energy = 0;
	for (size_t i = 0; i < length; ++i) {
		const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(length - 1));
		x[i] = w * wav.samples()[start + i];
		energy += x[i] * x[i];
	}
	if (energy <= 0)
		return false;
	// The share of the window's energy (Parseval: sum of |X_k|^2 over all bins is N times it, half of that on
	// the positive side) that lies within the tolerance of the tone: a gap, a burst or a click spreads energy
	// over the whole band, a pitch shift moves it out.
	const double binHz = double(wav.sampleRate()) / double(length);
	const auto lowest = size_t(std::ceil(hz * (1 - kTonePitchTolerance) / binHz));
	const auto highest = size_t(std::floor(hz * (1 + kTonePitchTolerance) / binHz));
	double inBand = 0;
	for (size_t k = lowest; k <= highest; ++k)
		inBand += BinPower(x, k);
	return 2 * inBand / (double(length) * energy) >= minEnergyShare;
}

} // namespace

std::string ToneContinuity::describe() const
{
	std::ostringstream out;
	out << holding << "/" << windows << " windows (" << int(std::lround(share() * 100)) << " %)";
	return out.str();
}

bool ToneHalves::holdsIn(double minShare) const
{
	return first.windows > 0 && second.windows > 0 && first.share() >= minShare && second.share() >= minShare;
}

std::string ToneHalves::describe() const { return "first half " + first.describe() + ", second " + second.describe(); }

ToneContinuity MeasureTone(const WavFile &wav, double hz, double fromSeconds, double toSeconds, double minEnergyShare)
{
	ToneContinuity out;
	const int rate = wav.sampleRate();
	if (!rate)
		return out;
	const size_t window = size_t(kToneWindowSeconds * rate);
	const size_t end = std::min(wav.samples().size(), size_t(std::max(0.0, toSeconds) * rate));
	for (size_t start = size_t(std::max(0.0, fromSeconds) * rate); start + window <= end; start += window) {
		++out.windows;
		if (WindowHolds(wav, start, window, hz, minEnergyShare))
			++out.holding;
	}
	return out;
}

ToneHalves MeasureToneHalves(const WavFile &wav, double hz, double fromSeconds, double toSeconds, double minEnergyShare)
{
	toSeconds = std::min(toSeconds, wav.seconds());
	const double middle = (fromSeconds + toSeconds) / 2;
	return {MeasureTone(wav, hz, fromSeconds, middle, minEnergyShare),
	        MeasureTone(wav, hz, middle, toSeconds, minEnergyShare)};
}
