/*
 * Reads a process's costs from text files under /proc/<pid>, opening them afresh on each call, so
 * every figure is a snapshot of that moment. Status keys give resident size and context switches,
 * smaps Rss lines are summed under the mapping they follow, maps gives distinct .so paths, and
 * stat's utime and stime give CPU seconds.
 */
#include "ProcessProbe.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string procPath(pid_t pid, const std::string &file) { return "/proc/" + std::to_string(pid) + "/" + file; }

// The number after "key:" in a /proc status file; -1 when missing.
long statusValue(const std::string &path, const std::string &key)
{
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line))
		if (line.compare(0, key.size() + 1, key + ":") == 0)
			return std::stol(line.substr(key.size() + 1));
	return -1;
}

} // namespace

namespace ProcessProbe {

long ResidentKb(pid_t pid) { return statusValue(procPath(pid, "status"), "VmRSS"); }

std::vector<std::pair<std::string, long>> ResidentByMapping(pid_t pid)
{
	std::ifstream in(procPath(pid, "smaps"));
	std::map<std::string, long> kb;
	std::string line, current;
	while (std::getline(in, line)) {
		if (line.compare(0, 4, "Rss:") == 0) {
			kb[current] += std::stol(line.substr(4));
			continue;
		}
		// A mapping's header: "start-end perms offset dev inode [name]".
		std::istringstream fields(line);
		std::string range, perms, offset, dev, inode, name;
		// Key lines are told apart from headers by a first field that ends in ':'.
		if (!(fields >> range >> perms >> offset >> dev >> inode) || range.find('-') == std::string::npos ||
		    line.find(':') == std::string::npos || range.back() == ':')
			continue;
		std::getline(fields >> std::ws, name);
		if (name.empty())
			current = "[anon]";
		else
			current = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
	}
	std::vector<std::pair<std::string, long>> out(kb.begin(), kb.end());
	std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
	return out;
}

int MappedObjects(pid_t pid)
{
	std::ifstream in(procPath(pid, "maps"));
	std::set<std::string> objects;
	std::string line;
	while (std::getline(in, line)) {
		const size_t slash = line.find('/');
		if (slash == std::string::npos)
			continue;
		const std::string file = line.substr(slash);
		const size_t so = file.find(".so");
		// The ".so" must end the path or be followed by '.', so both "libz.so" and "libz.so.1.3"
		// count. The set counts a file once however many mappings it has.
		if (so != std::string::npos && (so + 3 == file.size() || file[so + 3] == '.'))
			objects.insert(file);
	}
	return int(objects.size());
}

namespace {

double StatCpuSeconds(const std::string &path)
{
	std::ifstream in(path);
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// Fields after the command name (which may hold spaces): state is field 3, utime 14, stime 15.
	const size_t close = text.rfind(')');
	if (close == std::string::npos)
		return -1;
	std::istringstream fields(text.substr(close + 2));
	std::string field;
	unsigned long long user = 0, system = 0;
	for (int n = 3; fields >> field; ++n) {
		if (n == 14)
			user = std::stoull(field);
		if (n == 15) {
			system = std::stoull(field);
			break;
		}
	}
	// Clock ticks become seconds: 250 user and 50 system ticks at 100 per second give 3.0 s.
	return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

double CpuSeconds(pid_t pid) { return StatCpuSeconds(procPath(pid, "stat")); }

double MainThreadCpuSeconds(pid_t pid)
{
	// The main thread's task id is the pid itself.
	return StatCpuSeconds(procPath(pid, "task/" + std::to_string(pid) + "/stat"));
}

long ContextSwitches(pid_t pid)
{
	long total = 0;
	std::error_code error;
	// With the error_code form a vanished process gives no entries and a total of 0. An unreadable
	// status gives -1, which the n > 0 test leaves out.
	for (const auto &task : std::filesystem::directory_iterator(procPath(pid, "task"), error)) {
		const std::string status = task.path() / "status";
		for (const char *key : {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"})
			if (const long n = statusValue(status, key); n > 0)
				total += n;
	}
	return total;
}

} // namespace ProcessProbe
