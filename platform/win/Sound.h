// PlaySoundW for sound files, over Qt Multimedia.
//
// Plays asynchronously on the user-interface thread; a new sound cuts off the one playing, and a null name
// stops it. Without a sound output the call does nothing and says nothing. Tests install a recorder that
// receives every call in place of playing.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <string>

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// name is a file path (case is ignored when looking it up). SND_LOOP repeats until stopped; SND_NOSTOP leaves
// a playing sound alone and fails. Aliases, resources and memory images are not supported (FALSE). TRUE when
// the sound was started or stopped; FALSE for a missing file or when no sound output exists. SND_SYNC is
// played like SND_ASYNC: the program never waits for a sound.
BOOL PlaySoundW(const wchar_t *name, HMODULE module, DWORD flags);

struct SoundRequest {
	std::wstring name; // as given; empty for a stop
	std::string path;  // the file found, empty for a stop
	DWORD flags = 0;
};

// Receives every start and stop in place of playing; an empty function restores playing.
void SetSoundRecorderForTesting(std::function<void(const SoundRequest &)> recorder);
