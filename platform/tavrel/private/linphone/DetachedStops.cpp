#include "DetachedStops.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

struct Pending {
	std::mutex mutex;
	std::condition_variable ended;
	int running = 0;
};

// Never destroyed: a stop that outlives the bounded wait at exit still finds it.
Pending &pending()
{
	static Pending *const p = new Pending;
	return *p;
}

void waitAtExit() { DetachedStops::Wait(DetachedStops::kExitLimit); }

} // namespace

void DetachedStops::Start(std::function<void()> stop)
{
	// Arranged at the first stop rather than earlier, so that it runs before the destructors of every static made
	// until then, the stack's included.
	static const bool arranged = std::atexit(waitAtExit) == 0;
	(void)arranged;
	Pending &p = pending();
	{
		std::lock_guard lock(p.mutex);
		++p.running;
	}
	std::thread([stop = std::move(stop), &p]() mutable {
		stop();
		stop = nullptr; // what it holds (the instance) goes before the stop counts as ended
		std::lock_guard lock(p.mutex);
		--p.running;
		p.ended.notify_all();
	}).detach();
}

bool DetachedStops::Wait(std::chrono::milliseconds limit)
{
	Pending &p = pending();
	std::unique_lock lock(p.mutex);
	return p.ended.wait_for(lock, limit, [&] { return p.running == 0; });
}
