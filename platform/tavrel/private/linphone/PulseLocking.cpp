/*
 * Interposes the sound library's stream functions so that calls from outside a threaded main
 * loop's own thread run under that loop's lock. The creating functions (get_api, the context_new
 * pair and the stream_new trio) call the library through RTLD_NEXT. They record in three maps,
 * under g_mutex, which threaded loop each API table, context and stream belongs to.
 * pa_threaded_mainloop_free erases a loop's entries before freeing it. The data and state calls go
 * through Locked, which finds the stream's loop with LoopOf and wraps the library call in lock and
 * unlock. Two atomic counters feed the PulseLocking queries.
 */
#include "PulseLocking.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

// The sound library's types, opaque here: only pointers to them pass through.
struct pa_stream;
struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_proplist;
struct pa_sample_spec;
struct pa_channel_map;
struct pa_format_info;
using pa_free_cb_t = void (*)(void *);
using pa_stream_success_cb_t = void (*)(pa_stream *, int, void *);

extern "C" {
pa_mainloop_api *pa_threaded_mainloop_get_api(pa_threaded_mainloop *loop);
pa_context *pa_context_new(pa_mainloop_api *api, const char *name);
pa_context *pa_context_new_with_proplist(pa_mainloop_api *api, const char *name, const pa_proplist *properties);
void pa_threaded_mainloop_free(pa_threaded_mainloop *loop);
pa_stream *pa_stream_new(pa_context *context, const char *name, const pa_sample_spec *spec, const pa_channel_map *map);
pa_stream *pa_stream_new_with_proplist(pa_context *context, const char *name, const pa_sample_spec *spec,
                                       const pa_channel_map *map, pa_proplist *properties);
pa_stream *pa_stream_new_extended(pa_context *context, const char *name, pa_format_info *const *formats,
                                  unsigned int formatCount, pa_proplist *properties);
int pa_stream_write(pa_stream *stream, const void *data, size_t bytes, pa_free_cb_t freeData, int64_t offset, int seek);
int pa_stream_peek(pa_stream *stream, const void **data, size_t *bytes);
int pa_stream_drop(pa_stream *stream);
pa_operation *pa_stream_cork(pa_stream *stream, int corked, pa_stream_success_cb_t done, void *userData);
int pa_stream_disconnect(pa_stream *stream);
void pa_stream_unref(pa_stream *stream);
size_t pa_stream_writable_size(const pa_stream *stream);
size_t pa_stream_readable_size(const pa_stream *stream);
int pa_stream_get_latency(pa_stream *stream, uint64_t *latency, int *negative);
}

namespace {

// RTLD_NEXT skips this executable's definition and finds the next one in load order, the library's
// own; the result is null when no later object defines the name.
template <typename Function> Function Real(const char *name)
{
	return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Called only through these, never interposed: looked up once.
struct LoopCalls {
	void (*lock)(pa_threaded_mainloop *) = nullptr;
	void (*unlock)(pa_threaded_mainloop *) = nullptr;
	int (*inThread)(pa_threaded_mainloop *) = nullptr;
	pa_context *(*contextOf)(const pa_stream *) = nullptr;
};

// None of these four names is defined here, so RTLD_DEFAULT reaches the library's definitions. The
// static initialiser runs once, thread-safely, on first use, and any missing name leaves its
// pointer null.
const LoopCalls &Calls()
{
	static const LoopCalls calls = [] {
		LoopCalls c;
		c.lock = reinterpret_cast<void (*)(pa_threaded_mainloop *)>(dlsym(RTLD_DEFAULT, "pa_threaded_mainloop_lock"));
		c.unlock =
		    reinterpret_cast<void (*)(pa_threaded_mainloop *)>(dlsym(RTLD_DEFAULT, "pa_threaded_mainloop_unlock"));
		c.inThread =
		    reinterpret_cast<int (*)(pa_threaded_mainloop *)>(dlsym(RTLD_DEFAULT, "pa_threaded_mainloop_in_thread"));
		c.contextOf =
		    reinterpret_cast<pa_context *(*)(const pa_stream *)>(dlsym(RTLD_DEFAULT, "pa_stream_get_context"));
		return c;
	}();
	return calls;
}

// Which threaded main loop each API table, context and stream belongs to; a loop's entries go when it is freed.
// Streams are kept apart from their context because a stream that has ended no longer names one, yet releasing
// it still sends to the sound server (it gives back the server's buffers it held) and so needs the lock.
std::mutex g_mutex;
std::map<const pa_mainloop_api *, pa_threaded_mainloop *> g_loopOfApi;
std::map<const pa_context *, pa_threaded_mainloop *> g_loopOfContext;
std::map<const pa_stream *, pa_threaded_mainloop *> g_loopOfStream;
// Incremented once for each call that Locked runs between lock and unlock.
std::atomic<int> g_guarded{0};
// Incremented for each call on a non-null stream whose loop is in neither the stream map nor the
// context map; such a call runs without any lock.
std::atomic<int> g_withoutLoop{0};

// Removes every entry mapped to loop. erase returns the following iterator, so the walk stays
// valid while entries go.
template <typename Key>
void ForgetLoop(std::map<Key, pa_threaded_mainloop *> &entries, const pa_threaded_mainloop *loop)
{
	for (auto it = entries.begin(); it != entries.end();)
		it = it->second == loop ? entries.erase(it) : std::next(it);
}

// The stream map is consulted first, so a stream that no longer names a context still finds its
// loop. Otherwise the loop is looked up through the stream's current context. A null stream, a
// missing contextOf, or a context recorded for a plain main loop all give null, because Remember
// never stores a null context.
pa_threaded_mainloop *LoopOf(const pa_stream *stream)
{
	const LoopCalls &calls = Calls();
	if (!stream)
		return nullptr;
	{
		std::lock_guard lock(g_mutex);
		const auto it = g_loopOfStream.find(stream);
		if (it != g_loopOfStream.end())
			return it->second;
	}
	const pa_context *context = calls.contextOf ? calls.contextOf(stream) : nullptr;
	std::lock_guard lock(g_mutex);
	const auto it = g_loopOfContext.find(context);
	return it == g_loopOfContext.end() ? nullptr : it->second;
}

// A stream made on a context with no recorded loop erases any entry left under the same address,
// so it does not inherit the loop of an earlier stream that lived there.
void RememberStream(const pa_context *context, const pa_stream *stream)
{
	if (!stream)
		return;
	std::lock_guard lock(g_mutex);
	const auto it = g_loopOfContext.find(context);
	if (it != g_loopOfContext.end())
		g_loopOfStream[stream] = it->second;
	else
		g_loopOfStream.erase(stream); // a plain main loop's stream: its owner runs it on one thread
}

// A context made from an API table that pa_threaded_mainloop_get_api never returned belongs to a
// plain main loop. Erasing rather than skipping clears an entry left at a reused address.
void Remember(const pa_mainloop_api *api, const pa_context *context)
{
	if (!context)
		return;
	std::lock_guard lock(g_mutex);
	const auto it = g_loopOfApi.find(api);
	if (it != g_loopOfApi.end())
		g_loopOfContext[context] = it->second;
	else
		g_loopOfContext.erase(context); // a plain main loop: its owner runs it on one thread
}

// Runs call with the stream's loop locked, unless this thread is the loop's own.
template <typename Call> auto Locked(const pa_stream *stream, Call call)
{
	const LoopCalls &calls = Calls();
	pa_threaded_mainloop *loop = LoopOf(stream);
	if (!loop && stream)
		g_withoutLoop++;
	// The call runs unlocked when the loop is unknown, when any lock function could not be found,
	// or when inThread reports that this is the loop's own thread. Short-circuiting means inThread
	// is only asked about a non-null loop.
	if (!loop || !calls.lock || !calls.unlock || !calls.inThread || calls.inThread(loop))
		return call();
	g_guarded++;
	calls.lock(loop);
	// The result is kept in a local so that unlock runs before returning. Locked's return type is
	// whatever the lambda returns.
	auto result = call();
	calls.unlock(loop);
	return result;
}

} // namespace

// Each wrapper looks up its library function once, on its first call. Recording the table here is
// what lets Remember trace contexts made from it back to this loop.
extern "C" pa_mainloop_api *pa_threaded_mainloop_get_api(pa_threaded_mainloop *loop)
{
	static const auto real = Real<pa_mainloop_api *(*)(pa_threaded_mainloop *)>("pa_threaded_mainloop_get_api");
	pa_mainloop_api *api = real ? real(loop) : nullptr;
	if (api) {
		std::lock_guard lock(g_mutex);
		g_loopOfApi[api] = loop;
	}
	return api;
}

extern "C" pa_context *pa_context_new(pa_mainloop_api *api, const char *name)
{
	static const auto real = Real<pa_context *(*)(pa_mainloop_api *, const char *)>("pa_context_new");
	pa_context *context = real ? real(api, name) : nullptr;
	Remember(api, context);
	return context;
}

extern "C" pa_context *pa_context_new_with_proplist(pa_mainloop_api *api, const char *name,
                                                    const pa_proplist *properties)
{
	static const auto real =
	    Real<pa_context *(*)(pa_mainloop_api *, const char *, const pa_proplist *)>("pa_context_new_with_proplist");
	pa_context *context = real ? real(api, name, properties) : nullptr;
	Remember(api, context);
	return context;
}

// Entries are erased before the library frees the loop, so lookups made after this point do not
// return it, and a loop later allocated at the same address starts with no stale entries.
extern "C" void pa_threaded_mainloop_free(pa_threaded_mainloop *loop)
{
	static const auto real = Real<void (*)(pa_threaded_mainloop *)>("pa_threaded_mainloop_free");
	{
		std::lock_guard lock(g_mutex);
		ForgetLoop(g_loopOfApi, loop);
		ForgetLoop(g_loopOfContext, loop);
		ForgetLoop(g_loopOfStream, loop);
	}
	if (real)
		real(loop);
}

extern "C" pa_stream *pa_stream_new(pa_context *context, const char *name, const pa_sample_spec *spec,
                                    const pa_channel_map *map)
{
	static const auto real =
	    Real<pa_stream *(*)(pa_context *, const char *, const pa_sample_spec *, const pa_channel_map *)>(
	        "pa_stream_new");
	// Each stream creator records the stream's loop through the context it was made on, which
	// Remember must have seen.
	pa_stream *stream = real ? real(context, name, spec, map) : nullptr;
	RememberStream(context, stream);
	return stream;
}

extern "C" pa_stream *pa_stream_new_with_proplist(pa_context *context, const char *name, const pa_sample_spec *spec,
                                                  const pa_channel_map *map, pa_proplist *properties)
{
	static const auto real =
	    Real<pa_stream *(*)(pa_context *, const char *, const pa_sample_spec *, const pa_channel_map *, pa_proplist *)>(
	        "pa_stream_new_with_proplist");
	pa_stream *stream = real ? real(context, name, spec, map, properties) : nullptr;
	RememberStream(context, stream);
	return stream;
}

extern "C" pa_stream *pa_stream_new_extended(pa_context *context, const char *name, pa_format_info *const *formats,
                                             unsigned int formatCount, pa_proplist *properties)
{
	static const auto real =
	    Real<pa_stream *(*)(pa_context *, const char *, pa_format_info *const *, unsigned int, pa_proplist *)>(
	        "pa_stream_new_extended");
	pa_stream *stream = real ? real(context, name, formats, formatCount, properties) : nullptr;
	RememberStream(context, stream);
	return stream;
}

extern "C" int pa_stream_write(pa_stream *stream, const void *data, size_t bytes, pa_free_cb_t freeData, int64_t offset,
                               int seek)
{
	static const auto real =
	    Real<int (*)(pa_stream *, const void *, size_t, pa_free_cb_t, int64_t, int)>("pa_stream_write");
	// Writes, reads, corking, disconnects and size queries from a media thread run here under the
	// loop's lock; on the loop's own thread they run directly, since that thread already holds it.
	return Locked(stream, [&] { return real(stream, data, bytes, freeData, offset, seek); });
}

extern "C" int pa_stream_peek(pa_stream *stream, const void **data, size_t *bytes)
{
	static const auto real = Real<int (*)(pa_stream *, const void **, size_t *)>("pa_stream_peek");
	return Locked(stream, [&] { return real(stream, data, bytes); });
}

extern "C" int pa_stream_drop(pa_stream *stream)
{
	static const auto real = Real<int (*)(pa_stream *)>("pa_stream_drop");
	return Locked(stream, [&] { return real(stream); });
}

extern "C" pa_operation *pa_stream_cork(pa_stream *stream, int corked, pa_stream_success_cb_t done, void *userData)
{
	static const auto real =
	    Real<pa_operation *(*)(pa_stream *, int, pa_stream_success_cb_t, void *)>("pa_stream_cork");
	return Locked(stream, [&] { return real(stream, corked, done, userData); });
}

extern "C" int pa_stream_disconnect(pa_stream *stream)
{
	static const auto real = Real<int (*)(pa_stream *)>("pa_stream_disconnect");
	return Locked(stream, [&] { return real(stream); });
}

extern "C" void pa_stream_unref(pa_stream *stream)
{
	static const auto real = Real<void (*)(pa_stream *)>("pa_stream_unref");
	// unref returns nothing, so the lambda returns 0 to give Locked a value to carry through the
	// unlock.
	Locked(stream, [&] {
		real(stream);
		return 0;
	});
}

extern "C" size_t pa_stream_writable_size(const pa_stream *stream)
{
	static const auto real = Real<size_t (*)(const pa_stream *)>("pa_stream_writable_size");
	return Locked(stream, [&] { return real(stream); });
}

extern "C" size_t pa_stream_readable_size(const pa_stream *stream)
{
	static const auto real = Real<size_t (*)(const pa_stream *)>("pa_stream_readable_size");
	return Locked(stream, [&] { return real(stream); });
}

extern "C" int pa_stream_get_latency(pa_stream *stream, uint64_t *latency, int *negative)
{
	static const auto real = Real<int (*)(pa_stream *, uint64_t *, int *)>("pa_stream_get_latency");
	return Locked(stream, [&] { return real(stream, latency, negative); });
}

bool PulseLocking::Active()
{
	// True only when the name, looked up across the whole process, resolves to this executable's
	// definition; if the library's definition is found first, none of these wrappers is in use.
	return dlsym(RTLD_DEFAULT, "pa_stream_write") == reinterpret_cast<void *>(&pa_stream_write);
}

int PulseLocking::GuardedCalls() { return g_guarded.load(); }

int PulseLocking::CallsWithoutLoop() { return g_withoutLoop.load(); }
