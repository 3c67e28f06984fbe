#include "CallStartWarmUp.h"

#include <belle-sip/belle-sdp.h>
#include <belle-sip/object.h>
#include <ortp/port.h>

#include <dlfcn.h>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

constexpr const char *kSdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                             "m=audio 7078 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";

// The conversions the recorder's parser opens that are not built into the C library: while one of each stays
// open, its converter module stays loaded.
constexpr const char *kConverterTargets[] = {"UTF-32", "UTF-16"};
iconv_t g_converters[std::size(kConverterTargets)]; // open for the process's life

// Allocated once with its pages touched, never freed: lent, not given.
std::atomic<void *> g_block{nullptr};
std::atomic<bool> g_lent{false};

template <typename Function> Function Real(const char *name)
{
	return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Malloc0 = void *(*)(size_t);
using Realloc = void *(*)(void *, size_t);
using Free = void (*)(void *);

Malloc0 realMalloc0()
{
	static const Malloc0 real = Real<Malloc0>("ortp_malloc0");
	return real;
}

Realloc realRealloc()
{
	static const Realloc real = Real<Realloc>("ortp_realloc");
	return real;
}

Free realFree()
{
	static const Free real = Real<Free>("ortp_free");
	return real;
}

bool LoadSdpGrammar()
{
	belle_sdp_session_description_t *description = belle_sdp_session_description_parse(kSdp);
	if (!description)
		return false;
	belle_sip_object_unref(description);
	return true;
}

void KeepConvertersOpen()
{
	for (size_t i = 0; i < std::size(kConverterTargets); ++i)
		g_converters[i] = iconv_open(kConverterTargets[i], "UTF-8");
}

void MakeBlock()
{
	void *block = std::malloc(CallStartWarmUp::kEchoStateBytes);
	if (!block)
		return;
	// Not zero: malloc and a zeroing would become a calloc that leaves fresh pages untouched. Zeroed when lent.
	std::memset(block, 0xff, CallStartWarmUp::kEchoStateBytes);
	g_block = block;
}

} // namespace

extern "C" void *ortp_malloc0(size_t size)
{
	void *block = g_block.load();
	if (block && size == CallStartWarmUp::kEchoStateBytes && !g_lent.exchange(true)) {
		std::memset(block, 0, size);
		return block;
	}
	const Malloc0 real = realMalloc0();
	return real ? real(size) : std::calloc(1, size);
}

extern "C" void *ortp_realloc(void *pointer, size_t size)
{
	if (!pointer || !CallStartWarmUp::IsLentBlock(pointer)) {
		const Realloc real = realRealloc();
		return real ? real(pointer, size) : std::realloc(pointer, size);
	}
	void *moved = ortp_malloc(size);
	if (!moved)
		return nullptr; // the block stays lent, as realloc leaves its block
	std::memcpy(moved, pointer, std::min(size, CallStartWarmUp::kEchoStateBytes));
	g_lent = false;
	return moved;
}

extern "C" void ortp_free(void *pointer)
{
	if (pointer && CallStartWarmUp::IsLentBlock(pointer)) {
		g_lent = false;
		return;
	}
	const Free real = realFree();
	if (real)
		real(pointer);
	else
		std::free(pointer);
}

namespace CallStartWarmUp {

bool Prepare()
{
	static std::once_flag once;
	static bool grammar = false;
	std::call_once(once, [] {
		grammar = LoadSdpGrammar();
		KeepConvertersOpen();
		MakeBlock();
	});
	return grammar;
}

bool IsLentBlock(const void *pointer) { return pointer && pointer == g_block.load(); }

bool Active()
{
	return realMalloc0() && realFree() &&
	       dlsym(RTLD_DEFAULT, "ortp_malloc0") == reinterpret_cast<void *>(&ortp_malloc0) &&
	       dlsym(RTLD_DEFAULT, "ortp_free") == reinterpret_cast<void *>(&ortp_free);
}

} // namespace CallStartWarmUp
