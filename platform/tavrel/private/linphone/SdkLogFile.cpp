/*
 * Sends the stack's log messages to a private file in a chosen folder, rotating it to a ".1" copy
 * when it would pass a size limit. Attach registers the logging callback once per process and
 * reopens the file whenever the folder changes. written is called from the stack's threads; it
 * formats each line and appends it under the mutex it shares with Attach. An empty folder closes
 * the file, after which messages are dropped.
 */
#include "SdkLogFile.h"

#include "SpeexWarnings.h"

#include <linphone/factory.h>
#include <linphone/logging.h>

#include <bctoolbox/logging.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_folder; // under g_mutex
int g_fd = -1;
std::size_t g_size = 0;

int openPrivate(const std::string &path)
{
	// O_APPEND keeps every write at the end of the file, and O_NOFOLLOW refuses to open a symbolic
	// link at the path.
	const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd >= 0)
		::fchmod(fd, 0600); // made by an earlier version, or by hand
	return fd;
}

const char *levelName(LinphoneLogLevel level)
{
	switch (level) {
	case LinphoneLogLevelDebug:
		return "debug";
	case LinphoneLogLevelTrace:
		return "trace";
	case LinphoneLogLevelMessage:
		return "message";
	case LinphoneLogLevelWarning:
		return "warning";
	case LinphoneLogLevelError:
		return "error";
	case LinphoneLogLevelFatal:
		return "fatal";
	}
	return "?";
}

// Called from any of the stack's threads.
void written(LinphoneLoggingService *, const char *domain, LinphoneLogLevel level, const char *message)
{
	const auto now = std::chrono::system_clock::now();
	const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
	// Milliseconds within the current second: a time of 12:00:00.045 gives "045" in the prefix.
	const int millis =
	    int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
	std::tm tm{};
	localtime_r(&seconds, &tm);
	char stamp[32];
	std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
	char prefix[64];
	std::snprintf(prefix, sizeof prefix, "%s:%03d ", stamp, millis);
	std::string line = prefix;
	line += domain ? domain : "liblinphone";
	line += "-";
	line += levelName(level);
	line += "-";
	line += message ? message : "";
	line += "\n";

	std::lock_guard lock(g_mutex);
	if (g_fd < 0)
		return;
	// The file is closed, renamed over any earlier ".1" copy, and reopened empty. A line longer
	// than the limit is still written into the fresh file.
	if (g_size + line.size() > SdkLogFile::kMaxSize) {
		const std::string path = g_folder + "/" + SdkLogFile::kName;
		::close(g_fd);
		std::rename(path.c_str(), (path + ".1").c_str());
		g_fd = openPrivate(path);
		g_size = 0;
		if (g_fd < 0)
			return;
	}
	// The size counter grows only after a write that reports bytes written.
	if (::write(g_fd, line.data(), line.size()) > 0)
		g_size += line.size();
}

} // namespace

// The echo canceller's own warnings, as the media stack's (whose levels the logging service sets).
static void speexWarning(const char *text) { bctbx_log("mediastreamer", BCTBX_LOG_WARNING, "%s", text); }

bool SdkLogFile::Attach(const std::string &folder)
{
	static std::once_flag once;
	std::call_once(once, [] {
		SpeexWarnings::SetSink(speexWarning);
		LinphoneLoggingServiceCbs *cbs = linphone_factory_create_logging_service_cbs(linphone_factory_get());
		linphone_logging_service_cbs_set_log_message_written(cbs, written);
		linphone_logging_service_add_callbacks(linphone_logging_service_get(), cbs);
		linphone_logging_service_cbs_unref(cbs);
	});
	std::lock_guard lock(g_mutex);
	// The same folder with the file already open, or the same empty folder, changes nothing.
	if (folder == g_folder && (g_fd >= 0 || folder.empty()))
		return true;
	if (g_fd >= 0)
		::close(g_fd);
	g_fd = -1;
	g_size = 0;
	g_folder = folder;
	if (folder.empty())
		return true;
	g_fd = openPrivate(folder + "/" + kName);
	if (g_fd < 0)
		return false;
	struct stat st {};
	// Appends continue an existing log, so the counter starts from the file's current length.
	if (::fstat(g_fd, &st) == 0)
		g_size = std::size_t(st.st_size);
	return true;
}
