// The objects behind HANDLEs: any part of the layer can hand out a handle that CloseHandle releases.
#pragma once

#include "win/WinTypes.h"

#include <memory>

namespace orvane::win {

class KernelObject {
public:
	virtual ~KernelObject() = default;
};

HANDLE AddKernelObject(std::unique_ptr<KernelObject> object);
// The object behind a live handle, or null.
KernelObject *FindKernelObject(HANDLE handle);

} // namespace orvane::win
