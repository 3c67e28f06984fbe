#include "win/GlobalMemory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block {
	std::unique_ptr<unsigned char[]> bytes;
	SIZE_T size = 0;
	unsigned locks = 0;
};

// Blocks are used from any thread (the SDK thread may hand data over); the table is the only shared state.
std::mutex &tableLock()
{
	static std::mutex lock;
	return lock;
}

std::unordered_map<HGLOBAL, Block> &table()
{
	static std::unordered_map<HGLOBAL, Block> blocks;
	return blocks;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
	Block block;
	// A zero-byte block still needs an address of its own to serve as the handle.
	const SIZE_T allocated = bytes ? bytes : 1;
	block.bytes.reset(new (std::nothrow) unsigned char[allocated]);
	if (!block.bytes) {
		SetLastError(8); // ERROR_NOT_ENOUGH_MEMORY
		return nullptr;
	}
	if (flags & GMEM_ZEROINIT)
		std::memset(block.bytes.get(), 0, allocated);
	block.size = bytes;
	std::lock_guard<std::mutex> guard(tableLock());
	// Handles are numbers never handed out twice, so a freed handle cannot come to name a later block.
	static std::uintptr_t next = 0x10000;
	next += 0x10;
	HGLOBAL handle = reinterpret_cast<HGLOBAL>(next);
	table().emplace(handle, std::move(block));
	return handle;
}

LPVOID GlobalLock(HGLOBAL handle)
{
	std::lock_guard<std::mutex> guard(tableLock());
	auto it = table().find(handle);
	if (it == table().end()) {
		SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	++it->second.locks;
	return it->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
	std::lock_guard<std::mutex> guard(tableLock());
	auto it = table().find(handle);
	if (it == table().end()) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	if (it->second.locks == 0) {
		SetLastError(ERROR_NOT_LOCKED);
		return FALSE;
	}
	if (--it->second.locks > 0)
		return TRUE;
	SetLastError(ERROR_SUCCESS);
	return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
	std::lock_guard<std::mutex> guard(tableLock());
	if (!table().erase(handle)) {
		SetLastError(ERROR_INVALID_HANDLE);
		return handle;
	}
	return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
	std::lock_guard<std::mutex> guard(tableLock());
	auto it = table().find(handle);
	return it == table().end() ? 0 : it->second.size;
}
