#include "PulsePlayback.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

// The sound library's types: opaque, apart from the buffer attributes (five 32-bit sizes in bytes).
struct pa_stream;
struct pa_cvolume;
struct pa_sample_spec;
struct pa_buffer_attr {
	uint32_t maxlength, tlength, prebuf, minreq, fragsize;
};

extern "C" int pa_stream_connect_playback(pa_stream *stream, const char *device, const pa_buffer_attr *attributes,
                                          int flags, const pa_cvolume *volume, pa_stream *syncStream);

namespace {

std::atomic<int> g_connected{0};

// Bytes of the stream's sound in that many milliseconds; 0 when the library's helpers are not there.
uint32_t BytesOf(pa_stream *stream, int milliseconds)
{
	using SpecOf = const pa_sample_spec *(*)(pa_stream *);
	using ToBytes = size_t (*)(uint64_t, const pa_sample_spec *);
	static const auto specOf = reinterpret_cast<SpecOf>(dlsym(RTLD_DEFAULT, "pa_stream_get_sample_spec"));
	static const auto toBytes = reinterpret_cast<ToBytes>(dlsym(RTLD_DEFAULT, "pa_usec_to_bytes"));
	const pa_sample_spec *spec = specOf ? specOf(stream) : nullptr;
	return spec && toBytes ? uint32_t(toBytes(uint64_t(milliseconds) * 1000, spec)) : 0;
}

} // namespace

extern "C" int pa_stream_connect_playback(pa_stream *stream, const char *device, const pa_buffer_attr *attributes,
                                          int flags, const pa_cvolume *volume, pa_stream *syncStream)
{
	using Connect = int (*)(pa_stream *, const char *, const pa_buffer_attr *, int, const pa_cvolume *, pa_stream *);
	static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "pa_stream_connect_playback"));
	const uint32_t bytes = BytesOf(stream, PulsePlayback::kTargetMs);
	if (!attributes || !bytes)
		return real(stream, device, attributes, flags, volume, syncStream);
	// Only the target: the start threshold follows it, and the server sizes its requests from it.
	pa_buffer_attr wanted = *attributes;
	wanted.tlength = bytes;
	g_connected++;
	return real(stream, device, &wanted, flags, volume, syncStream);
}

bool PulsePlayback::Active()
{
	return dlsym(RTLD_DEFAULT, "pa_stream_connect_playback") == reinterpret_cast<void *>(&pa_stream_connect_playback);
}

int PulsePlayback::Connected() { return g_connected.load(); }
