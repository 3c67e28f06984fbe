// Whether a recording holds one steady tone throughout, not just somewhere: judged per quarter-second window
// (Hann-windowed), a window holds the tone when most of its energy lies within 2 % of the tone's frequency. A gap, a
// burst, a warble or a pitch shift each loses windows.
#pragma once

#include "rig/WavFile.h"

#include <string>

struct ToneContinuity {
	int windows = 0;
	int holding = 0;
	double share() const { return windows ? double(holding) / windows : 0; }
	std::string describe() const; // "n/m windows (p %)"
};

struct ToneHalves {
	ToneContinuity first, second;
	// Both halves hold the tone in at least minShare of their windows (and have some).
	bool holdsIn(double minShare) const;
	std::string describe() const;
};

inline constexpr double kToneWindowSeconds = 0.25;
inline constexpr double kTonePitchTolerance = 0.02;

// The windows from fromSeconds to toSeconds of the recording (clamped to it). minEnergyShare: the part of a
// window's energy that must be at hz (less where the recording mixes two sides).
ToneContinuity MeasureTone(const WavFile &wav, double hz, double fromSeconds, double toSeconds,
                           double minEnergyShare = 0.5);
// The same, for each half of the stretch.
ToneHalves MeasureToneHalves(const WavFile &wav, double hz, double fromSeconds, double toSeconds,
                             double minEnergyShare = 0.5);
