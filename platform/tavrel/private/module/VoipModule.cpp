#include "VoipModule.h"

#include "win/layers_only/VideoSurface.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>

namespace {

// The window layer's video functions the module calls: named here so the program links them in (nothing else in
// the program calls them) and exports them to the module.
[[gnu::used]] const void *const kForTheModule[] = {reinterpret_cast<const void *>(&orvane::win::ShowVideoPicture)};

constexpr const char *ModuleName = "liborvane-voip.so";
constexpr const char *InstalledModuleFolder = ORVANE_VOIP_INSTALL_FOLDER;

std::string programFolder()
{
	char path[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
	if (length <= 0)
		return {};
	const std::string program(path, size_t(length));
	return program.substr(0, program.rfind('/'));
}

bool exists(const std::string &path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

const VoipFunctions *load()
{
	const std::string path = VoipModule::Path();
	// Local: the stack's symbols stay the module's. Now: a module that cannot be bound fails here, not at a call.
	void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!module) {
		std::fprintf(stderr, "Orvane: the VoIP module %s cannot be loaded: %s\n", path.c_str(), dlerror());
		return nullptr;
	}
	const auto entry = reinterpret_cast<const VoipFunctions *(*)()>(dlsym(module, ORVANE_VOIP_ENTRY));
	if (!entry) {
		std::fprintf(stderr, "Orvane: %s has no %s\n", path.c_str(), ORVANE_VOIP_ENTRY);
		return nullptr;
	}
	// Never unloaded: the stack's threads and exit handlers live in it until the process ends.
	return entry();
}

} // namespace

std::string VoipModule::Path()
{
	const std::string folder = programFolder();
	const std::string beside = folder + "/" + ModuleName;
	if (exists(beside))
		return beside;
	// Installed: the program in <prefix>/bin, its module in <prefix>/lib/orvane.
	const std::string installed = folder + "/../" + InstalledModuleFolder + "/" + ModuleName;
	if (exists(installed))
		return installed;
	return ORVANE_VOIP_BUILD_PATH;
}

const VoipFunctions *VoipModule::Functions()
{
	static std::once_flag once;
	static const VoipFunctions *functions = nullptr;
	std::call_once(once, [] { functions = load(); });
	return functions;
}
