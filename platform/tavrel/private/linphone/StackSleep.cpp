#include "StackSleep.h"

#include <belle-sip/belle-sip.h>
#include <linphone/core.h>

// Exported by liblinphone, outside its headers: the signalling layer of a core and its belle-sip stack. They
// are how the core's own main loop is reached; liblinphone's tests use them the same way.
extern "C" {
void *linphone_core_get_sal(const LinphoneCore *core);
belle_sip_stack_t *sal_get_stack_impl(void *sal);
}

namespace {

thread_local belle_sip_main_loop_t *t_sleeping = nullptr;

void quitLater(void *loop) { belle_sip_main_loop_quit(static_cast<belle_sip_main_loop_t *>(loop)); }

} // namespace

SdkThread::Sleeper StackSleep::For(LinphoneCore *core)
{
	void *sal = core ? linphone_core_get_sal(core) : nullptr;
	belle_sip_stack_t *stack = sal ? sal_get_stack_impl(sal) : nullptr;
	belle_sip_main_loop_t *loop = stack ? belle_sip_stack_get_main_loop(stack) : nullptr;
	if (!loop)
		return {};
	SdkThread::Sleeper sleeper;
	sleeper.sleep = [loop](std::chrono::milliseconds limit) {
		t_sleeping = loop;
		belle_sip_main_loop_sleep(loop, int(limit.count()));
		t_sleeping = nullptr;
	};
	sleeper.wake = [loop] { belle_sip_main_loop_do_later(loop, quitLater, loop); };
	return sleeper;
}

void StackSleep::EndCurrent()
{
	if (t_sleeping)
		belle_sip_main_loop_quit(t_sleeping);
}
