/*
 * Lock and Unlock forward to the recursive mutex; each Lock needs its own Unlock.
 */
#include "core/ThreadMutex.h"

void ThreadMutex::Lock() { m_mutex.lock(); }

void ThreadMutex::Unlock() { m_mutex.unlock(); }
