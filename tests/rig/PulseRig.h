// A private PulseAudio server for end-to-end tests, run from its own folder (it never touches a user's sound
// server): a null sink "speaker" whose monitor holds what was played into it, and a sine source "mic" that
// gives whatever records from it a steady tone (a sine played into a null sink, recorded from its monitor). A program
// pointed at it (PULSE_SERVER) lists them as its devices "Test-Speaker" and "Test-Microphone".
#pragma once

#include "rig/ChildProcess.h"
#include "rig/RunFolder.h"
#include "rig/WavFile.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class PulseRig {
public:
	static constexpr const char *kSpeaker = "Test-Speaker";
	static constexpr const char *kMicrophone = "Test-Microphone";
	static constexpr int kHearingRate = 16000;
	// The second pair of devices, for tests that choose between two (addSecondDevices).
	static constexpr const char *kSecondSpeaker = "Second-Speaker";
	static constexpr const char *kSecondMicrophone = "Second-Microphone";
	enum class Speaker { First, Second };

	explicit PulseRig(double microphoneHz);
	~PulseRig(); // stops it
	PulseRig(const PulseRig &) = delete;
	PulseRig &operator=(const PulseRig &) = delete;

	// Before start: a second null sink and a second sine source of its own tone beside the first pair, which
	// stays the default.
	void addSecondDevices(double secondMicrophoneHz);
	double secondMicrophoneHz() const { return m_secondMicrophoneHz; }
	// Starts the server and returns once it accepts clients.
	bool start(std::chrono::milliseconds timeout = std::chrono::seconds(10));
	void stop();
	const std::string &error() const { return m_error; }
	double microphoneHz() const { return m_microphoneHz; }
	// "unix:<folder>/pulse/native"
	std::string server() const;
	// Points this process's sound library at the server: every sound client made from now on uses it.
	void useInThisProcess() const;

	// From now on the server stops for stall in every period, as a loaded machine holds it back now and then,
	// until runOnTime (or stop).
	void runLate(std::chrono::milliseconds stall, std::chrono::milliseconds period);
	void runOnTime();

	// Records a speaker's monitor from now on, replacing what an earlier recording held.
	bool startHearing(Speaker speaker = Speaker::First);
	// What the speaker played since startHearing, as kHearingRate mono samples.
	bool heard(WavFile &out) const;
	void stopHearing();

private:
	bool keepDevicesClocked();

	std::unique_ptr<RunFolder> m_folder;
	double m_microphoneHz;
	double m_secondMicrophoneHz = 0; // 0: no second pair
	ChildProcess m_daemon;
	ChildProcess m_recorder;
	// A null sink that no stream asks a short latency of renders two seconds at a time, and a stream that comes
	// then (a call's start, a resume from hold) is neither played nor recorded until that block is over: the
	// server buffers up to two seconds of the program's sound, which the program's flow control then drops, and
	// its microphone stays silent as long. So a recorder of the rig's own keeps every device at a short latency,
	// as a sound card's period does.
	std::vector<std::unique_ptr<ChildProcess>> m_deviceClocks;
	std::atomic<bool> m_onTime{true};
	std::thread m_holder; // holds the server back (runLate)
	std::string m_error;
};
