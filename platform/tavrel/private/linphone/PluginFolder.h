// The folder the stack loads its media plugins from: the layer's own, holding only the plugins it chose from
// those the system installs.
#pragma once

#include <string>

namespace PluginFolder {

// Where the system installs the stack's plugins.
inline constexpr const char *kSystemFolder = ORVANE_STACK_PLUGIN_FOLDER;
// The H.264 codec (Debian's mediastreamer2-plugin-openh264).
inline constexpr const char *kH264Plugin = "libmsopenh264.so";

// Makes folder hold a link to each chosen plugin that is installed, and nothing else; gives folder.
std::string Prepare(const std::string &folder);

} // namespace PluginFolder
