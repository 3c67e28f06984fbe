// The SDK's flat functions in the program: each passes its call to the VoIP module's function of the same name,
// loading the module at the first call. Without the module no handle can exist, so each gives what the header
// gives for a handle that does not exist, and Tavrel_initialize fails as when the stack cannot start.
#include "VoipModule.h"

#include <string>
#include <thread>

namespace {

TAVREL_HANDLE StackCannotStart(int *errorCode)
{
	if (errorCode)
		*errorCode = 3;
	return nullptr;
}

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
	std::thread([transport, logLevel, logPath = std::string(logPath ? logPath : ""), maxLines,
	             userAgent = std::string(userAgent ? userAgent : "")] {
		if (const VoipFunctions *module = VoipModule::Functions())
			module->Tavrel_prepare(transport, logLevel, logPath.c_str(), maxLines, userAgent.c_str());
	}).detach();
}
