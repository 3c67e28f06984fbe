// A fresh temporary home for one test: HOME and the XDG folders point inside it while the object lives.
#pragma once

#include <map>
#include <optional>
#include <string>

class TempHome {
public:
	TempHome();
	~TempHome();
	TempHome(const TempHome &) = delete;
	TempHome &operator=(const TempHome &) = delete;

	const std::string &root() const { return m_root; }
	std::string path(const std::string &relative) const { return m_root + "/" + relative; }
	std::string configHome() const { return path("config"); }
	std::string dataHome() const { return path("data"); }
	std::string runtimeDir() const { return path("runtime"); }

private:
	std::string m_root;
	std::map<std::string, std::optional<std::string>> m_saved;
};

// Writes a whole file (creating folders); used to lay out fixtures.
void WriteTestFile(const std::string &path, const std::string &contents);
std::string ReadTestFile(const std::string &path);
