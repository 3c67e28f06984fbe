// Registers the program as the handler of sip: links.
#pragma once

// Writes the sip protocol keys under HKEY_CLASSES_ROOT; silent, and a failed step leaves the keys written so far.
void RegisterSipUrlProtocol();
