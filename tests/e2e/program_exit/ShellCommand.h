// Shell commands of the package and install tests: a command's exit status and what it wrote.
#pragma once

#include <cstdio>
#include <string>

// A shell command's exit status and what it wrote (both streams).
struct CommandResult {
	int status = -1;
	std::string output;
};

inline CommandResult RunCommand(const std::string &command)
{
	CommandResult result;
	FILE *pipe = popen((command + " 2>&1").c_str(), "r");
	if (!pipe)
		return result;
	char buffer[4096];
	for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
		result.output.append(buffer, n);
	result.status = pclose(pipe);
	return result;
}

// The text as one word of a shell command.
inline std::string Quoted(const std::string &text) { return "'" + text + "'"; }
