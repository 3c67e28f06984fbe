// CSettingPage7: the network and forwarding page of the settings window: the RTP port ranges of audio and video,
// RTP keep-alive, message waiting, the session timer and the two forwarding targets (always, and while on the
// phone). It loads its values whether or not the user is signed in, and shows at most one forwarding target.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/SettingPage.h"

class CSettingPage7 : public CSettingPage {
public:
	using enum SkinIds::Id;

	CSettingPage7();
	~CSettingPage7() override;

	void InitWindowID() override { m_nID = IDW_SETTING_PAGE7; }
	// Writes ForwardTo, BusyForwardTo, NoAnswerForwardTo and NoAnwerWaitSeconds (those two as they are in
	// theOptions()), the four ports, SessionTimerTime, EnableMwi and RtpKeepLive. Numbers are stored as typed;
	// applying the options keeps from the SDK what it does not take.
	bool SaveOptions() override;

protected:
	void LoadValues() override;

private:
	void ShowForwarding();
};
