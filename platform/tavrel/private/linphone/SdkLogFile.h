// The stack's log file, <folder>/tavrel.log, written by the program rather than by the stack: at the most
// detailed level it holds the digest lines of every sign-in, so the file and its older copy (tavrel.log.1,
// kept once the file reaches its size limit) are created readable by the user only, and a file that already
// exists is made so before anything is added to it. The stack's own file output would make them 0644.
#pragma once

#include <cstddef>
#include <string>

class SdkLogFile {
public:
	static constexpr std::size_t kMaxSize = 10 * 1024 * 1024;
	static constexpr const char *kName = "tavrel.log";

	// Lines go to the folder's file from now on; the same folder again changes nothing, so each line is written
	// once however often the user signs in. An empty folder writes no file. False when the file cannot be opened.
	static bool Attach(const std::string &folder);
};
