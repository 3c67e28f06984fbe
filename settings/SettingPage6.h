// CSettingPage6: the audio processing and video quality page of the settings window: echo cancellation, noise
// suppression, gain control, voice activity detection and comfort noise, the video resolution and bit rate. It
// loads its values only while signed in; opened signed out it stays empty and its save changes nothing.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/SettingPage.h"

class CSettingPage6 : public CSettingPage {
public:
	using enum SkinIds::Id;

	CSettingPage6();
	~CSettingPage6() override;

	void InitWindowID() override { m_nID = IDW_SETTING_PAGE6; }
	// True when the page loaded its values (an SDK instance existed when it was created).
	bool IsFilled() const { return m_filled; }
	// Writes AGC, VAD, CNG, AEC, ANS, VideoImageQualityLevel and VideoResolution, and marks in theOptions()
	// whether the resolution changed, so that applying the options restarts the local video.
	bool SaveOptions() override;

protected:
	void LoadValues() override;

private:
	bool m_filled = false;
};
