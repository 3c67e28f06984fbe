// A peer's RTP that is not our engine's: PCMU packets of one steady tone, one per 20 ms of the sender's own clock,
// sent from a port of its own to one address only (where the SDP said). A sender's clock runs a little fast or
// slow against ours as real peers' do (clockRate 1.005: 0.5 % fast, so its 20 ms of sound leave every 19.9 ms).
#pragma once

#include <atomic>
#include <string>
#include <thread>

class RtpToneSender {
public:
	RtpToneSender() = default;
	~RtpToneSender(); // stops it
	RtpToneSender(const RtpToneSender &) = delete;
	RtpToneSender &operator=(const RtpToneSender &) = delete;

	bool start(int localPort, const std::string &address, int port, double hz, double clockRate);
	void stop();
	int sent() const { return m_sent; }

private:
	void run(double hz, double clockRate);

	int m_socket = -1;
	std::atomic<bool> m_stop{false};
	std::atomic<int> m_sent{0};
	std::thread m_thread;
};
