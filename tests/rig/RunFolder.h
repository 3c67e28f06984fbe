// A private temporary folder (mkdtemp) removed with everything in it when the object goes.
#pragma once

#include <string>

class RunFolder {
public:
	explicit RunFolder(const std::string &prefix);
	~RunFolder();
	RunFolder(const RunFolder &) = delete;
	RunFolder &operator=(const RunFolder &) = delete;

	const std::string &path() const { return m_path; }
	std::string file(const std::string &name) const { return m_path + "/" + name; }
	// Keeps the folder on disk after the object goes (for looking at a failed run).
	void keep() { m_keep = true; }

private:
	std::string m_path;
	bool m_keep = false;
};
