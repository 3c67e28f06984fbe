#include "PluginFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string PluginFolder::Prepare(const std::string &folder)
{
	std::error_code ec;
	fs::create_directories(folder, ec);
	const fs::path installed = fs::path(kSystemFolder) / kH264Plugin;
	const fs::path link = fs::path(folder) / kH264Plugin;
	// Whatever else stands there (an older link, a plugin put there by hand) would be loaded too.
	for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec))
		if (entry.path() != link || fs::read_symlink(link, ec) != installed)
			fs::remove(entry.path(), ec);
	if (fs::exists(installed, ec) && !fs::is_symlink(link, ec))
		fs::create_symlink(installed, link, ec);
	return folder;
}
