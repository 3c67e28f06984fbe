// One sipp run of a scenario against the rig, its messages traced into a folder: sipp plays a peer whose every
// message a test writes itself, where the rig's own agent would behave as our engine does.
#pragma once

#include "rig/RunFolder.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class SippRun {
public:
	// scenario: the XML file; name: what the run's files in the folder are called after.
	SippRun(const RunFolder &folder, std::string scenario, std::string name);
	~SippRun(); // kills it if it still runs
	SippRun(const SippRun &) = delete;
	SippRun &operator=(const SippRun &) = delete;

	// Starts sipp on 127.0.0.1 for one call, with the arguments after the scenario's; gives up after timeout.
	bool start(std::vector<std::string> args, int timeoutSeconds = 30);
	// Its exit status once it has ended, else nothing (without waiting: a test waits the way it waits for all).
	std::optional<int> exited();
	std::string messages() const;   // the traced messages' file
	std::string transcript() const; // messages, errors and output
	// How often the traced messages hold the text so far.
	int count(const std::string &what) const;

	// A UDP port on 127.0.0.1 that was free a moment ago.
	static int FreeUdpPort();

private:
	const RunFolder &m_folder;
	std::string m_scenario;
	std::string m_name;
	pid_t m_pid = -1;
	std::optional<int> m_status;
};
