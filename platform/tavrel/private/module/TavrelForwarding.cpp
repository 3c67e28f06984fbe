// The SDK's flat functions in the program: each passes its call to the VoIP module's function of the same name,
// loading the module at the first call. Without the module no handle can exist, so each gives what the header
// gives for a handle that does not exist, and Tavrel_initialize fails as when the stack cannot start.
#include "VoipModule.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

TAVREL_HANDLE StackCannotStart(int *errorCode)
{
	if (errorCode)
		*errorCode = 3;
	return nullptr;
}

// The preparations under way, each on a thread of its own.
std::mutex g_preparingMutex;
std::condition_variable g_preparedSignal;
int g_preparing = 0;

} // namespace

#define TAVREL_FUNCTION(result, name, parameters, arguments, failure) \
	result name parameters \
	{ \
		const VoipFunctions *module = VoipModule::Functions(); \
		if (!module) \
			return failure; \
		return module->name arguments; \
	}
#define TAVREL_FUNCTION_OFF_THREAD(result, name, parameters, arguments, failure)
#include "tavrel/TavrelFunctions.inc"
#undef TAVREL_FUNCTION_OFF_THREAD
#undef TAVREL_FUNCTION

void Tavrel_prepare(int transport, int logLevel, const char *logPath, int maxLines, const char *userAgent)
{
	// Loading the module is most of the wait: it happens here, off the caller's thread. A call that needs the
	// module meanwhile waits for this load rather than starting its own.
	{
		std::lock_guard lock(g_preparingMutex);
		++g_preparing;
	}
	std::thread([transport, logLevel, logPath = std::string(logPath ? logPath : ""), maxLines,
	             userAgent = std::string(userAgent ? userAgent : "")] {
		if (const VoipFunctions *module = VoipModule::Functions())
			module->Tavrel_prepare(transport, logLevel, logPath.c_str(), maxLines, userAgent.c_str());
		std::lock_guard lock(g_preparingMutex);
		--g_preparing;
		g_preparedSignal.notify_all();
	}).detach();
}

void Tavrel_awaitPrepared(void)
{
	std::unique_lock lock(g_preparingMutex);
	g_preparedSignal.wait(lock, [] { return g_preparing == 0; });
}
