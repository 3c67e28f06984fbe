// Writes the program's sound files: the dial-pad key tones (the standard DTMF pairs, so a key sounds like the
// tone the far end hears), the ring and ring-back tones, and the short signals, as 16-bit mono PCM WAV files.
//
// Usage: orvane_soundmaker <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 16000;
// Each tone of a pair peaks at a quarter of full scale, so a pair never clips.
constexpr double ToneLevel = 0.25;
// Soft edges keep a tone from clicking where it starts and stops.
constexpr double EdgeSeconds = 0.005;

struct Burst {
	std::vector<double> hz; // empty: silence
	double seconds;
};

void AppendBurst(std::vector<int16_t> &samples, const Burst &burst)
{
	const auto count = size_t(burst.seconds * SampleRate);
	const auto edge = size_t(EdgeSeconds * SampleRate);
	for (size_t i = 0; i < count; ++i) {
		double value = 0;
		for (double hz : burst.hz)
			value += ToneLevel * std::sin(2 * std::numbers::pi * hz * double(i) / SampleRate);
		const size_t fromEdge = std::min(i, count - 1 - i);
		if (fromEdge < edge)
			value *= double(fromEdge) / double(edge);
		samples.push_back(int16_t(std::lround(value * 32767)));
	}
}

void PutLittleEndian(std::string &out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; ++i)
		out.push_back(char((value >> (8 * i)) & 0xFF));
}

bool WriteWave(const std::filesystem::path &path, const std::vector<Burst> &bursts)
{
	std::vector<int16_t> samples;
	for (const Burst &burst : bursts)
		AppendBurst(samples, burst);
	const auto dataBytes = uint32_t(samples.size() * 2);
	std::string out = "RIFF";
	PutLittleEndian(out, 36 + dataBytes, 4);
	out += "WAVEfmt ";
	PutLittleEndian(out, 16, 4);
	PutLittleEndian(out, 1, 2); // PCM
	PutLittleEndian(out, 1, 2); // mono
	PutLittleEndian(out, SampleRate, 4);
	PutLittleEndian(out, SampleRate * 2, 4);
	PutLittleEndian(out, 2, 2);
	PutLittleEndian(out, 16, 2);
	out += "data";
	PutLittleEndian(out, dataBytes, 4);
	for (int16_t sample : samples)
		PutLittleEndian(out, uint16_t(sample), 2);

	const std::filesystem::path partial = path.string() + ".partial";
	std::ofstream file(partial, std::ios::binary | std::ios::trunc);
	file.write(out.data(), std::streamsize(out.size()));
	file.close();
	if (!file)
		return false;
	std::error_code error;
	std::filesystem::rename(partial, path, error);
	return !error;
}

struct Sound {
	const char *name;
	std::vector<Burst> bursts;
};

std::vector<Sound> Sounds()
{
	// The DTMF keypad: rows 697/770/852/941 Hz, columns 1209/1336/1477 Hz.
	const double rows[] = {697, 770, 852, 941};
	const double columns[] = {1209, 1336, 1477};
	const char *keys[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"x", "0", "#"}};
	std::vector<Sound> sounds;
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 3; ++column)
			sounds.push_back({keys[row][column], {{{rows[row], columns[column]}, 0.12}}});

	const std::vector<double> ringBack = {440, 480};
	sounds.push_back({"a", {{{1000}, 0.04}}}); // any other key
	sounds.push_back({"r", {{{600}, 0.06}}});  // clear
	sounds.push_back({"h", {{{800}, 0.08}}});
	sounds.push_back({"w", {{{1200}, 0.08}}});
	sounds.push_back({"aa", {{{660}, 0.1}, {{}, 0.05}, {{880}, 0.1}}}); // answered for you
	// A double ring; the call window repeats it every four seconds.
	sounds.push_back({"ringin", {{{400, 450}, 0.4}, {{}, 0.2}, {{400, 450}, 0.4}}});
	// Two seconds on; repeated every four seconds it gives the familiar two on, two off.
	sounds.push_back({"ringing", {{ringBack, 2.0}}});
	sounds.push_back({"ringout", {{ringBack, 1.0}}});
	sounds.push_back(
	    {"disconnect", {{{480, 620}, 0.25}, {{}, 0.25}, {{480, 620}, 0.25}, {{}, 0.25}, {{480, 620}, 0.25}}});
	return sounds;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
		return 2;
	}
	const std::filesystem::path folder = argv[1];
	std::error_code error;
	std::filesystem::create_directories(folder, error);
	for (const Sound &sound : Sounds()) {
		const auto path = folder / (std::string(sound.name) + ".wav");
		if (!WriteWave(path, sound.bursts)) {
			std::fprintf(stderr, "cannot write %s\n", path.c_str());
			return 1;
		}
	}
	return 0;
}
