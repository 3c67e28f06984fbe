#include "SpeexWarnings.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// The C library's fortified fprintf, which the library calls; declared by the C headers only for fortified builds.
extern "C" int __fprintf_chk(FILE *stream, int flag, const char *format, ...);

namespace {

std::atomic<SpeexWarnings::Sink> g_sink{nullptr};
std::atomic<bool> g_reached{false};

constexpr const char *kLibrary = "libspeexdsp";

bool fromTheLibrary(const void *caller)
{
	Dl_info info{};
	return dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, kLibrary);
}

} // namespace

void SpeexWarnings::SetSink(Sink sink) { g_sink.store(sink); }

bool SpeexWarnings::Active()
{
	if (g_reached.load())
		return true;
	// The library's own reference resolves through the same global scope as this lookup.
	return dlsym(RTLD_DEFAULT, "__fprintf_chk") == reinterpret_cast<void *>(&__fprintf_chk);
}

extern "C" int __fprintf_chk(FILE *stream, int flag, const char *format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	int result;
	if (stream == stderr && fromTheLibrary(__builtin_return_address(0))) {
		g_reached.store(true);
		char text[512];
		result = std::vsnprintf(text, sizeof text, format, arguments);
		std::string line(text);
		while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
			line.pop_back();
		// The log line says its level itself.
		for (const char *level : {"warning: ", "notification: "})
			if (line.rfind(level, 0) == 0)
				line.erase(0, std::strlen(level));
		if (const SpeexWarnings::Sink sink = g_sink.load())
			sink(line.c_str());
	} else {
		using Fortified = int (*)(FILE *, int, const char *, va_list);
		static const auto next = reinterpret_cast<Fortified>(dlsym(RTLD_NEXT, "__vfprintf_chk"));
		result = next ? next(stream, flag, format, arguments) : std::vfprintf(stream, format, arguments);
	}
	va_end(arguments);
	return result;
}
