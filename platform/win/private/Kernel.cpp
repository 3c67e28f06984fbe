/*
 * Maps HANDLEs to owned KernelObjects in one process-wide, mutex-guarded map and builds named
 * events on per-user lock files. A named CreateEventW takes an exclusive non-blocking flock on its
 * file, and the EventObject keeps that descriptor open until CloseHandle removes it from the map
 * and destroys it. A later creator of the same name finds the lock held and gets
 * ERROR_ALREADY_EXISTS with a lockless object. GetVersionExW fills in fixed version values.
 */
#include "win/Kernel.h"

#include "win/Files.h"
#include "win/private/KernelObject.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace orvane::win {

namespace {

std::mutex &objectsMutex()
{
	static std::mutex lock;
	return lock;
}

std::map<HANDLE, std::unique_ptr<KernelObject>> &objects()
{
	static std::map<HANDLE, std::unique_ptr<KernelObject>> live;
	return live;
}

class EventObject : public KernelObject {
public:
	explicit EventObject(int lockFd = -1) : m_fd(lockFd) {}
	~EventObject() override
	{
		if (m_fd >= 0)
			close(m_fd);
	}
	EventObject(const EventObject &) = delete;
	EventObject &operator=(const EventObject &) = delete;

private:
	int m_fd;
};

// One file per user and name; unusual characters are spelled out so that different names never share a file.
std::string lockFileFor(const std::wstring &name)
{
	std::string safe;
	for (const unsigned char ch : QString::fromStdWString(name).toUtf8()) {
		if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
		    ch == '_') {
			safe += char(ch);
		} else {
			// Each byte other than a letter, digit, '-' or '_' becomes %XX, e.g. a space becomes
			// %20, so two names never map to the same file.
			char hex[4];
			std::snprintf(hex, sizeof hex, "%%%02X", ch);
			safe += hex;
		}
	}
	return UserRuntimeFolder() + "/orvane-" + std::to_string(getuid()) + "-event-" + safe + ".lock";
}

} // namespace

// The handle is the object's own address, so it stays distinct from every other live handle while
// the object is in the map.
HANDLE AddKernelObject(std::unique_ptr<KernelObject> object)
{
	std::lock_guard lock(objectsMutex());
	HANDLE handle = object.get();
	objects()[handle] = std::move(object);
	return handle;
}

KernelObject *FindKernelObject(HANDLE handle)
{
	std::lock_guard lock(objectsMutex());
	auto it = objects().find(handle);
	return it == objects().end() ? nullptr : it->second.get();
}

} // namespace orvane::win

using namespace orvane::win;

HANDLE CreateEventW(void *, BOOL, BOOL, const wchar_t *name)
{
	if (!name || !*name) {
		SetLastError(ERROR_SUCCESS);
		return AddKernelObject(std::make_unique<EventObject>());
	}
	const std::string path = lockFileFor(name);
	// Close-on-exec: a program started from here must not keep the event alive after this process ends.
	const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0) {
		SetLastError(ERROR_ACCESS_DENIED);
		return nullptr;
	}
	int locked;
	// Only an interrupted call is retried; LOCK_NB makes a lock held elsewhere fail at once rather
	// than wait.
	while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
	}
	if (locked != 0) {
		// errno is read before close can change it, and only EWOULDBLOCK means another holder owns
		// the event.
		const bool held = errno == EWOULDBLOCK;
		close(fd);
		if (!held) {
			SetLastError(ERROR_ACCESS_DENIED);
			return nullptr;
		}
		// The existing event gets a handle with no descriptor, so closing it leaves the holder's
		// lock untouched.
		HANDLE handle = AddKernelObject(std::make_unique<EventObject>());
		SetLastError(ERROR_ALREADY_EXISTS);
		return handle;
	}
	HANDLE handle = AddKernelObject(std::make_unique<EventObject>(fd));
	SetLastError(ERROR_SUCCESS);
	return handle;
}

BOOL CloseHandle(HANDLE handle)
{
	std::unique_ptr<KernelObject> object;
	{
		std::lock_guard lock(objectsMutex());
		auto it = objects().find(handle);
		if (it == objects().end()) {
			SetLastError(ERROR_INVALID_HANDLE);
			return FALSE;
		}
		// The object is moved out under the mutex and destroyed when this function returns, after
		// the lock is released, so closing its descriptor never runs while the map is locked.
		object = std::move(it->second);
		objects().erase(it);
	}
	return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOW *info)
{
	if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
	              info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return FALSE;
	}
	info->dwMajorVersion = 6;
	info->dwMinorVersion = 1;
	info->dwBuildNumber = 7601;
	info->dwPlatformId = VER_PLATFORM_WIN32_NT;
	std::wcsncpy(info->szCSDVersion, L"Service Pack 1", 127);
	// The extended fields are written only when the caller declared the extended size, so they lie
	// inside its structure.
	if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
		auto *ex = static_cast<OSVERSIONINFOEXW *>(info);
		ex->wServicePackMajor = 1;
		ex->wServicePackMinor = 0;
		ex->wProductType = 1; // workstation
	}
	return TRUE;
}
