/*
 * Sends a steady PCMU tone over RTP on a thread of its own. start binds and connects a UDP socket
 * and launches run, which builds and paces one 20 ms packet at a time until stop sets the flag,
 * joins the thread and closes the socket. The sent counter is atomic because tests read it while
 * the thread counts.
 */
#include "rig/RtpToneSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 8000;
constexpr int kPacketSamples = 160; // 20 ms
constexpr int kPcmu = 0;
constexpr double kAmplitude = 12000;

// G.711 mu-law of a 16-bit sample.
uint8_t MuLaw(int sample)
{
	// Mu-law step by step: the magnitude is clipped, then biased by 0x84. The exponent is the
	// highest set bit found from bit 14 down, the four bits below it are the mantissa, and the
	// byte is inverted. For example, sample 0 gives magnitude 132 and exponent 0, mantissa (132 >>
	// 3) & 15 = 0, so the byte is 0xFF.
	constexpr int kBias = 0x84, kClip = 32635;
	const int sign = sample < 0 ? 0x80 : 0;
	int magnitude = std::min(std::abs(sample), kClip) + kBias;
	int exponent = 7;
	for (int mask = 0x4000; exponent > 0 && !(magnitude & mask); mask >>= 1)
		--exponent;
	const int mantissa = (magnitude >> (exponent + 3)) & 0x0f;
	return uint8_t(~(sign | (exponent << 4) | mantissa));
}

} // namespace

RtpToneSender::~RtpToneSender() { stop(); }

bool RtpToneSender::start(int localPort, const std::string &address, int port, double hz, double clockRate)
{
	// Stops any earlier run first, so a second start replaces both the socket and the thread.
	stop();
	m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_in local{};
	local.sin_family = AF_INET;
	local.sin_port = htons(uint16_t(localPort));
	local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	sockaddr_in remote{};
	remote.sin_family = AF_INET;
	remote.sin_port = htons(uint16_t(port));
	// The chosen local port is bound so that packets leave from it, and connect fixes the one
	// destination; on any failure stop closes whatever was opened.
	if (m_socket < 0 || inet_pton(AF_INET, address.c_str(), &remote.sin_addr) != 1 ||
	    bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
	    connect(m_socket, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
		stop();
		return false;
	}
	// Cleared before the thread starts, because stop left it set.
	m_stop = false;
	m_thread = std::thread([this, hz, clockRate] { run(hz, clockRate); });
	return true;
}

void RtpToneSender::stop()
{
	m_stop = true;
	if (m_thread.joinable())
		m_thread.join();
	if (m_socket >= 0)
		close(m_socket);
	m_socket = -1;
}

void RtpToneSender::run(double hz, double clockRate)
{
	// SSRC, first sequence number and first timestamp are random, as each RTP stream's are.
	std::mt19937 random(std::random_device{}());
	const uint32_t ssrc = random();
	uint16_t sequence = uint16_t(random());
	uint32_t timestamp = random();
	const auto origin = std::chrono::steady_clock::now();
	// Sending 20 ms of sound takes 0.02 / clockRate seconds of real time, e.g. about 19.9 ms at
	// 1.005.
	const std::chrono::duration<double> period(double(kPacketSamples) / kRate / clockRate);
	std::vector<uint8_t> packet(12 + kPacketSamples);
	for (long n = 0; !m_stop; ++n) {
		packet[0] = 0x80;
		packet[1] = uint8_t(n == 0 ? 0x80 | kPcmu : kPcmu); // the marker on the first
		packet[2] = uint8_t(sequence >> 8), packet[3] = uint8_t(sequence);
		for (int i = 0; i < 4; ++i) {
			packet[4 + i] = uint8_t(timestamp >> (24 - 8 * i));
			packet[8 + i] = uint8_t(ssrc >> (24 - 8 * i));
		}
		for (int i = 0; i < kPacketSamples; ++i) {
			// The phase comes from the packet count n, so the sine runs on without a jump from one
			// packet to the next, whenever each packet is sent.
			const double t = double(n * kPacketSamples + i) / kRate;
			packet[12 + i] = MuLaw(int(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * hz * t))));
		}
		// Only packets sent in full are counted.
		if (send(m_socket, packet.data(), packet.size(), 0) == ssize_t(packet.size()))
			++m_sent;
		++sequence;
		timestamp += kPacketSamples;
		// Each packet at its own time on the sender's clock, so late wake-ups do not add up.
		std::this_thread::sleep_until(
		    origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * double(n + 1)));
	}
}
