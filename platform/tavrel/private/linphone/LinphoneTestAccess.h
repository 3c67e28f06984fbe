// For tests of the linphone back end only: what the stack itself holds of the media settings, read on the SDK
// thread, so a test can tell a setting that reached the stack from one the layer only kept.
#pragma once

#include "tavrel/Tavrel.h"

#include <string>
#include <vector>

namespace LinphoneTestAccess {

struct StackState {
	bool gainControl = false;
	bool echoCancellation = false;
	bool comfortNoise = false;
	// The enabled payload types, in the order the stack offers them: "PCMU/8000".
	std::vector<std::string> audioCodecs;
	std::vector<std::string> videoCodecs;
	int uploadBandwidth = 0;              // kbit/s, 0 unlimited
	std::vector<int> videoNormalBitrates; // kbit/s, one per video payload type of the build
	int audioDscp = 0;
	int videoDscp = 0;
	int audioPorts[2] = {0, 0}; // lowest, highest
	int videoPorts[2] = {0, 0};
	bool sessionTimer = false;
	int sessionSeconds = 0;
	int videoWidth = 0; // the preferred video definition
	int videoHeight = 0;
	std::string captureDevice;
	std::string playbackDevice;
	std::string ringerDevice;
	// The codecs the current call uses, "" without a call or a stream: "H264/90000".
	std::string callAudioCodec;
	std::string callVideoCodec;
};

// False for no instance (a null or stale handle).
bool ReadStackState(TAVREL_HANDLE handle, StackState &state);

} // namespace LinphoneTestAccess
