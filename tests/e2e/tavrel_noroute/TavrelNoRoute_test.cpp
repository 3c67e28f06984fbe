// A machine with no route off itself: the process moves into a network namespace of its own holding only the
// loopback interface, then signs in at the rig with a short registration. The registration is refreshed like on
// any other network (the stack used to take such a machine for offline and stopped refreshing).
#include "rig/KamailioRig.h"
#include "tavrel/Tavrel.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class Receiver final : public Tavrel::AbstractCallbackDispatcher {
public:
	void OnEvent(SdkEvent *event) override
	{
		const int type = event->GetType();
		Tavrel_delCallbackParameters(event);
		std::lock_guard lock(m_mutex);
		m_types.push_back(type);
		m_changed.notify_all();
	}
	int count(int type)
	{
		std::lock_guard lock(m_mutex);
		return int(std::count(m_types.begin(), m_types.end(), type));
	}
	bool waitFor(int type, std::chrono::milliseconds timeout)
	{
		std::unique_lock lock(m_mutex);
		return m_changed.wait_for(lock, timeout,
		                          [&] { return std::find(m_types.begin(), m_types.end(), type) != m_types.end(); });
	}

private:
	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::vector<int> m_types;
};

// Only the loopback interface, up; empty when this process may not make a namespace.
std::string EnterNetworkWithoutRoutes()
{
	if (unshare(CLONE_NEWNET) != 0) {
		const uid_t uid = getuid();
		const gid_t gid = getgid();
		if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
			return std::string("no network namespace: ") + std::strerror(errno);
		std::ofstream("/proc/self/setgroups") << "deny";
		std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
		std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
	}
	const int fd = socket(AF_INET, SOCK_DGRAM, 0);
	ifreq request{};
	std::strcpy(request.ifr_name, "lo");
	const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
	                (request.ifr_flags |= IFF_UP | IFF_RUNNING, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
	if (fd >= 0)
		close(fd);
	return up ? "" : std::string("loopback not up: ") + std::strerror(errno);
}

TEST(TavrelNoRoute, TheRegistrationIsRefreshedOnAMachineWithoutADefaultRoute)
{
	const std::string why = EnterNetworkWithoutRoutes();
	if (!why.empty())
		GTEST_SKIP() << why;
	std::ifstream routes("/proc/net/route");
	std::string header, route;
	std::getline(routes, header);
	ASSERT_FALSE(std::getline(routes, route)) << "a route in the test's own network: " << route;

	KamailioRig rig;
	ASSERT_TRUE(rig.start()) << rig.error();
	Receiver events;
	int error = -1;
	TAVREL_HANDLE handle = Tavrel_initialize(&events, TAVREL_TRANSPORT_UDP, 0, "", 5, "Orvane test", 0, 0, &error);
	ASSERT_NE(handle, nullptr);
	ASSERT_EQ(Tavrel_setUser(handle, "alice", "Alice", "alice", "alicepw", "", 0, "", "127.0.0.1", KamailioRig::kPort,
	                         "", 0, "", 0),
	          0);
	ASSERT_EQ(Tavrel_registerServer(handle, 10, 0), 0);
	ASSERT_TRUE(events.waitFor(TAVREL_REGISTER_SUCCESS, 10s)) << rig.log();

	// The refresh goes some seconds before the 10 s run out, and the contact is still there after them.
	EXPECT_TRUE(rig.waitForSavedRegistrations("alice", 2, 20s)) << "no refresh\n" << rig.log();
	EXPECT_EQ(rig.contactCount("alice"), 1);
	EXPECT_EQ(events.count(TAVREL_REGISTER_FAILURE), 0);
	Tavrel_unInitialize(handle);
	rig.stop();
}

} // namespace
