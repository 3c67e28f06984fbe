// CSettingPage2: the devices page of the settings window: speaker, microphone and camera lists, the speaker and
// microphone volumes, the audio loopback test and the camera's own settings dialog.
//
// It works live on the signed-in account's SDK instance: a device or volume change reaches the SDK at once, and
// OK stores the three device indexes (-1 for none) so the next sign-in applies them. Signed out (no SDK instance
// when the page was made) the lists stay empty, every control does nothing and OK stores nothing.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/SettingPage.h"
#include "tavrel/Tavrel.h"

class CComboBox;
class CSliderCtrlEx;

class CSettingPage2 : public CSettingPage {
public:
	using enum SkinIds::Id;
	// The SDK's volume scale; the sliders use it as it stands.
	static constexpr int VolumeMax = 255;
	// Where the camera's settings dialog opens.
	static constexpr int CameraDialogX = 200;
	static constexpr int CameraDialogY = 200;
	// The size of the buffers the SDK copies a device's texts into.
	static constexpr int DeviceTextSize = 512;

	CSettingPage2();
	~CSettingPage2() override;

	void InitWindowID() override { m_nID = IDW_SETTING_PAGE2; }
	// Stops the loopback test, then writes AudioInputDeviceId, AudioOutputDeviceId and VideoDeviceId.
	bool SaveOptions() override;
	// Stops the loopback test of a page that was made (a page never shown cannot have started one).
	void OnSettingsClosing() override;
	// Tells the SDK to stop the loopback test, whether or not one runs.
	void StopLoopbackTest();

	bool IsFilled() const { return m_filled; }
	bool IsLoopbackRunning() const { return m_loopback != 0; }

protected:
	afx_msg void OnSpeakerChanged();
	afx_msg void OnMicrophoneChanged();
	afx_msg void OnCameraChanged();
	afx_msg void OnAudioTest();
	afx_msg void OnCameraOptions();
	afx_msg LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
	DECLARE_MESSAGE_MAP()

	// Signed out, the lists stay empty.
	void LoadValues() override;

private:
	void ApplyAudioDevices(TAVREL_HANDLE sdk);
	void ShowSpeakerVolume(TAVREL_HANDLE sdk);
	void ShowMicVolume(TAVREL_HANDLE sdk);
	CComboBox *List(UINT id) const;
	CSliderCtrlEx *Slider(UINT id) const;

	int m_loopback = 0;
	bool m_filled = false;
	// The save stopped the test as this close began; the close need not stop it again.
	bool m_stoppedBySave = false;
};
