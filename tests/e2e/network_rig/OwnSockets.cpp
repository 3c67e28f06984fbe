/*
 * Lists this process's UDP sockets by joining two /proc sources. The kernel's UDP tables map each
 * socket inode to a local port and address family, and the /proc/self/fd links name the inode
 * behind each open descriptor. OwnUdpSockets builds the inode map first, then walks the
 * descriptors, keeping those whose inode is in the map; TrafficClassOf then queries one of the
 * sockets it found.
 */
#include "OwnSockets.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// socket inode to local port, from one of /proc/net/udp and /proc/net/udp6.
void ReadUdpTable(const char *path, bool ipv6, std::map<unsigned long, std::pair<int, bool>> &ports)
{
	std::ifstream table(path);
	std::string line;
	std::getline(table, line); // the header
	while (std::getline(table, line)) {
		std::istringstream fields(line);
		std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
		unsigned long inode = 0;
		// The local address column ends in a colon and the port in hexadecimal, so "…:1F90" gives
		// port 8080.
		fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
		const size_t colon = local.rfind(':');
		// A line too short to reach the inode column fails the stream and is skipped.
		if (!fields || colon == std::string::npos)
			continue;
		// An inode found in both tables keeps the udp6 entry, since that table is read second.
		ports[inode] = {int(std::stoul(local.substr(colon + 1), nullptr, 16)), ipv6};
	}
}

} // namespace

std::vector<OwnUdpSocket> OwnUdpSockets()
{
	std::map<unsigned long, std::pair<int, bool>> ports;
	ReadUdpTable("/proc/net/udp", false, ports);
	ReadUdpTable("/proc/net/udp6", true, ports);
	std::vector<OwnUdpSocket> sockets;
	DIR *fds = opendir("/proc/self/fd");
	if (!fds)
		return sockets;
	while (const dirent *entry = readdir(fds)) {
		char target[128] = {};
		const std::string link = std::string("/proc/self/fd/") + entry->d_name;
		// readlink writes no terminating NUL; the zeroed buffer and the size minus one keep one.
		// ".", ".." and descriptors that are not sockets fail the scan.
		const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
		unsigned long inode = 0;
		if (length <= 0 || std::sscanf(target, "socket:[%lu]", &inode) != 1)
			continue;
		const auto found = ports.find(inode);
		if (found != ports.end())
			sockets.push_back({std::atoi(entry->d_name), found->second.first, found->second.second});
	}
	closedir(fds);
	return sockets;
}

std::optional<int> TrafficClassOf(const OwnUdpSocket &socket)
{
	int value = 0;
	socklen_t size = sizeof value;
	// IPv6 sockets are read at the IPV6 level, all others at the IP level.
	const int result = socket.ipv6 ? getsockopt(socket.fd, IPPROTO_IPV6, IPV6_TCLASS, &value, &size)
	                               : getsockopt(socket.fd, IPPROTO_IP, IP_TOS, &value, &size);
	if (result != 0)
		return std::nullopt;
	return value;
}
