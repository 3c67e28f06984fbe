/*
 * Makes a unique folder under TMPDIR, or under /tmp when TMPDIR is unset or empty, and throws if
 * that fails; the destructor removes it recursively unless keep was called.
 */
#include "rig/RunFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

RunFolder::RunFolder(const std::string &prefix)
{
	const char *tmp = std::getenv("TMPDIR");
	std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (!mkdtemp(buffer.data()))
		throw std::runtime_error("cannot create a folder from " + pattern);
	m_path = buffer.data();
}

RunFolder::~RunFolder()
{
	if (m_keep)
		return;
	std::error_code ec;
	std::filesystem::remove_all(m_path, ec);
}
