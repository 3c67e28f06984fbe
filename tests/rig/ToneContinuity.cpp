#include "rig/ToneContinuity.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

// |X(hz)|^2 of the windowed samples (Goertzel).
double PowerAt(const std::vector<double> &x, double hz, int rate)
{
	const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / rate);
	double s1 = 0, s2 = 0;
	for (double v : x) {
		const double s0 = v + coeff * s1 - s2;
		s2 = s1;
		s1 = s0;
	}
	return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

bool WindowHolds(const WavFile &wav, size_t start, size_t length, double hz, double minEnergyShare)
{
	std::vector<double> x(length);
	double sumW = 0, sumW2 = 0, energy = 0;
	for (size_t i = 0; i < length; ++i) {
		const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(length - 1));
		x[i] = w * wav.samples()[start + i];
		sumW += w;
		sumW2 += w * w;
		energy += x[i] * x[i];
	}
	if (energy <= 0)
		return false;
	// The strongest frequency within 10 % of the tone, in steps of a quarter per cent, must be within the
	// tolerance, and hold most of the window's energy.
	double peakHz = hz, peak = 0;
	for (double f = hz * 0.9; f <= hz * 1.1; f += hz * 0.0025) {
		const double p = PowerAt(x, f, wav.sampleRate());
		if (p > peak) {
			peak = p;
			peakHz = f;
		}
	}
	// A pure sine gives power A^2 (sum w)^2 / 4 and energy A^2 (sum w^2) / 2: a share of 1.
	const double share = peak * 2 * sumW2 / (sumW * sumW * energy);
	return std::abs(peakHz - hz) <= hz * kTonePitchTolerance && share >= minEnergyShare;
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
