// What a call sends when this machine has no microphone the stack can open: a peer that hears no RTP ends the
// call after half a minute, so the stack then plays a file of silence into every call instead of a device.
#pragma once

#include <string>
#include <vector>

// Whether one of the stack's capture devices (by the names it lists) can really record: a sound server's
// device, or an ALSA device on a machine whose ALSA knows a sound card. ALSA's "default" is listed even where
// there is none, and opening it then fails.
bool HasUsableCapture(const std::vector<std::string> &captureNames,
                      const std::string &alsaCardsFile = "/proc/asound/cards");

// Writes one second of 16-bit mono silence at 8 kHz as a WAV file; false when it cannot be written.
bool WriteSilenceFile(const std::string &path);
