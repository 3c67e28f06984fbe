// The platform/win layer: everything the system sees of the Win32 and MFC subset.
#pragma once

#include "win/CString.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/FileDialog.h"
#include "win/Files.h"
#include "win/InternetSession.h"
#include "win/Kernel.h"
#include "win/Keyboard.h"
#include "win/Menu.h"
#include "win/Registry.h"
#include "win/Shell.h"
#include "win/Sound.h"
#include "win/Time.h"
#include "win/WinTypes.h"
