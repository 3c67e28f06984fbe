/*
 * Builds the child's environment from this process's own, applying the changes by name, then forks
 * and executes the program with standard output and standard error sent to a freshly truncated log
 * file.
 */
#include "ProgramChild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

extern char **environ;

namespace ProgramChild {

Changes OnDisplay(const std::string &display, const std::string &runtimeFolder)
{
	if (display.empty())
		return {"QT_QPA_PLATFORM=offscreen"};
	mkdir(runtimeFolder.c_str(), 0700);
	return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtimeFolder};
}

pid_t Start(const std::string &program, const std::string &log, const Changes &changes)
{
	std::vector<std::string> environment;
	for (char **entry = environ; *entry; ++entry)
		environment.emplace_back(*entry);
	for (const std::string &change : changes) {
		const std::string name = change.substr(0, change.find('='));
		// Matching on the name plus '=' spares a longer name that shares the prefix.
		std::erase_if(environment,
		              [&](const std::string &entry) { return entry.compare(0, name.size() + 1, name + "=") == 0; });
		// A change with no '=' has a name as long as itself, so it only removes.
		if (change.size() > name.size())
			environment.push_back(change);
	}
	std::vector<char *> envp;
	for (std::string &entry : environment)
		envp.push_back(entry.data());
	envp.push_back(nullptr);
	// With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path becomes the name.
	const std::string name = program.substr(program.rfind('/') + 1);
	char *const argv[] = {const_cast<char *>(name.c_str()), nullptr};

	const pid_t pid = fork();
	if (pid == 0) {
		const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(out, 1);
		dup2(out, 2);
		execve(program.c_str(), argv, envp.data());
		_exit(127);
	}
	return pid;
}

} // namespace ProgramChild
