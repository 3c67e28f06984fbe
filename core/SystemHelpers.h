// Start at log-on, and the Windows version test.
//
// Start at log-on is the value "Orvane" under the user's Run key: the program's full path in double quotes,
// no arguments. On the desktop it also shows as an autostart entry.
#pragma once

// Writes the value; a key that cannot be opened does nothing.
void AddAutoRun();
// Deletes the value; failures are ignored.
void RemoveAutoRun();
// True when the value holds a non-empty text of at most 1024 bytes.
bool IsAutoRunEnabled();

// True when the system reports a major version above 5.
bool IsVistaOrLater();
