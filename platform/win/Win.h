// The platform/win layer: everything the system sees of the Win32 and MFC subset.
#pragma once

#include "win/CString.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/WinTypes.h"
