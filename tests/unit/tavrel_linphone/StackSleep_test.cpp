// The SDK thread's sleep in a real core's main loop: it ends for a wake from another thread and for a datagram
// on the core's SIP socket, long before its limit.
#include "tavrel/private/linphone/StackSleep.h"

#include <linphone/core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>

using namespace std::chrono_literals;

namespace {

constexpr auto kSleepLimit = 20s; // what a sleep that is not ended takes
constexpr auto kEndedWithin = 10s;

// A core made, slept in and destroyed on a thread of its own, as the SDK thread does with its core.
class SleepingCore {
public:
	struct Result {
		bool found = false; // the core's main loop
		int sipPort = 0;
		std::chrono::steady_clock::duration slept{};
	};

	// Starts the thread; once the core runs, poke(wake, sipPort) is called here while the thread sleeps.
	Result SleepWhile(const std::function<void(const std::function<void()> &wake, int sipPort)> &poke)
	{
		std::promise<std::pair<SdkThread::Sleeper, int>> ready;
		auto readyFuture = ready.get_future();
		auto done = std::async(std::launch::async, [&] {
			Result result;
			LinphoneCore *core = MakeCore();
			SdkThread::Sleeper sleeper = core ? StackSleep::For(core) : SdkThread::Sleeper{};
			result.found = sleeper.sleep && sleeper.wake;
			result.sipPort = core ? SipPort(core) : 0;
			ready.set_value({sleeper, result.sipPort});
			if (result.found) {
				const auto start = std::chrono::steady_clock::now();
				sleeper.sleep(kSleepLimit);
				result.slept = std::chrono::steady_clock::now() - start;
			}
			if (core) {
				linphone_core_stop(core);
				linphone_core_unref(core);
			}
			return result;
		});
		const auto [sleeper, port] = readyFuture.get();
		if (sleeper.wake)
			poke(sleeper.wake, port);
		return done.get();
	}

private:
	static LinphoneCore *MakeCore()
	{
		LinphoneFactory *factory = linphone_factory_get();
		LinphoneConfig *config = linphone_factory_create_config_from_string(
		    factory, "[sip]\nsip_port=-1\nsip_tcp_port=0\nsip_tls_port=0\nuse_ipv6=0\n"
		             "[video]\ncapture=0\ndisplay=0\n[storage]\nuri=null\ncall_logs_db_uri=null\n"
		             "zrtp_secrets_db_uri=null\n");
		LinphoneCore *core = linphone_factory_create_core_with_config_3(factory, config, nullptr);
		linphone_config_unref(config);
		if (core && linphone_core_start(core) != 0) {
			linphone_core_unref(core);
			return nullptr;
		}
		return core;
	}
	static int SipPort(LinphoneCore *core)
	{
		LinphoneTransports *used = linphone_core_get_transports_used(core);
		const int port = linphone_transports_get_udp_port(used);
		linphone_transports_unref(used);
		return port;
	}
};

TEST(StackSleep, AWakeFromAnotherThreadEndsTheSleep)
{
	const auto result = SleepingCore().SleepWhile([](const std::function<void()> &wake, int) { wake(); });
	ASSERT_TRUE(result.found) << "the core's main loop was not found";
	EXPECT_LT(result.slept, kEndedWithin);
}

TEST(StackSleep, ADatagramOnTheSipSocketEndsTheSleep)
{
	const auto result = SleepingCore().SleepWhile([](const std::function<void()> &, int port) {
		const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in to{};
		to.sin_family = AF_INET;
		to.sin_port = htons(uint16_t(port));
		to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		const std::string keepAlive = "\r\n\r\n";
		sendto(socket, keepAlive.data(), keepAlive.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
		close(socket);
	});
	ASSERT_TRUE(result.found);
	ASSERT_GT(result.sipPort, 0);
	EXPECT_LT(result.slept, kEndedWithin);
}

} // namespace
