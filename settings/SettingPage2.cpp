/*
 * The devices page lists the SDK's playout, recording and video capture devices, shows and sets
 * the speaker and microphone volumes, runs a loopback audio test and opens the camera's settings
 * dialog. Everything needs the SDK handle: signed out, LoadValues leaves the lists empty and
 * m_filled false, and SaveOptions then stores nothing. Selection changes and slider moves reach
 * the SDK at once; only the three device indices reach theOptions() and the Options row, and only
 * at save. m_loopback tracks the test, and m_stoppedBySave spares OnSettingsClosing a second stop
 * after a save has already ended it.
 */
#include "settings/SettingPage2.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "settings/ControlValues.h"
#include "settings/SdkInstance.h"
#include "uikit/SliderCtrlEx.h"
#include "win/ComboBox.h"
#include "win/MessageMap.h"

#include <cstring>

using namespace ControlValues;

namespace {

constexpr PageCaption kCaptions[] = {
    {CSettingPage2::IDC_STA_LINE1, 40010},   {CSettingPage2::IDC_STA_LINE2, 40011},
    {CSettingPage2::IDC_STA_LINE3, 40013},   {CSettingPage2::IDC_BTN_AUDIOTEST, 40012},
    {CSettingPage2::IDC_BTN_OPTIONS, 40014},
};
// The test button while a test runs, and after one stopped (DLG_AUDIOSETUP).
constexpr int kStopTestKey = 24008;
constexpr int kStartTestKey = 24007;

// One list's SDK texts: how many, and the name shown for an index (UTF-8 into the zeroed buffer).
struct DeviceSource {
	int (*count)(TAVREL_HANDLE);
	// Writes the name for an index into the buffer; FillDeviceList ignores its return value.
	int (*name)(TAVREL_HANDLE, int, char *, int);
};

// Fits Tavrel_getVideoCaptureDeviceName to DeviceSource's name signature by keeping the unique id
// in a local buffer.
int CameraName(TAVREL_HANDLE sdk, int index, char *name, int size)
{
	char uniqueId[CSettingPage2::DeviceTextSize] = {};
	return Tavrel_getVideoCaptureDeviceName(sdk, index, uniqueId, sizeof uniqueId, name, size);
}

void FillDeviceList(CComboBox *list, TAVREL_HANDLE sdk, const DeviceSource &source, int stored)
{
	// A layout without this combo box leaves nothing to fill.
	if (!list)
		return;
	list->ResetContent();
	// Example: with two devices and a stored index of 3, item 0 is selected; with no devices and a
	// stored 0, SetCurSel(0) on the empty list selects nothing.
	const int count = source.count(sdk);
	for (int index = 0; index < count; ++index) {
		// The buffer is zeroed on each pass, so a name the SDK does not write shows as an empty
		// item.
		char name[CSettingPage2::DeviceTextSize] = {};
		source.name(sdk, index, name, sizeof name);
		list->AddString(CStringFromUtf8(name));
	}
	// An index the SDK no longer has falls back to the first device; a stored -1 selects none.
	list->SetCurSel(stored < count ? stored : 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CSettingPage2, CSettingPage)
	ON_CBN_SELCHANGE(IDC_CMB_SPEAKER, OnSpeakerChanged)
	ON_CBN_SELCHANGE(IDC_CMB_MICROPHONE, OnMicrophoneChanged)
	ON_CBN_SELCHANGE(IDC_CMB_CAMERA, OnCameraChanged)
	ON_BN_CLICKED(IDC_BTN_AUDIOTEST, OnAudioTest)
	ON_BN_CLICKED(IDC_BTN_OPTIONS, OnCameraOptions)
	ON_MESSAGE(WM_HSCROLL, OnHScroll)
END_MESSAGE_MAP()

CSettingPage2::CSettingPage2() : CSettingPage(kCaptions) {}
CSettingPage2::~CSettingPage2() = default;

void CSettingPage2::LoadValues()
{
	TAVREL_HANDLE sdk = CurrentSdkHandle();
	// A button that opens nothing is not offered.
	Enable(*this, IDC_BTN_OPTIONS, sdk && Tavrel_hasSetting(sdk, TAVREL_SETTING_CAMERA_DIALOG) == 1);
	// Signed out, m_filled stays false, so SaveOptions will not replace the stored indices with
	// the -1 of empty lists.
	if (!sdk)
		return;
	const OptionsInfo &options = theOptions();
	FillDeviceList(List(IDC_CMB_SPEAKER), sdk, {&Tavrel_getNumOfPlayoutDevices, &Tavrel_getPlayoutDeviceName},
	               options.AudioOutputDeviceId);
	FillDeviceList(List(IDC_CMB_MICROPHONE), sdk, {&Tavrel_getNumOfRecordingDevices, &Tavrel_getRecordingDeviceName},
	               options.AudioInputDeviceId);
	ShowSpeakerVolume(sdk);
	ShowMicVolume(sdk);
	FillDeviceList(List(IDC_CMB_CAMERA), sdk, {&Tavrel_getNumOfVideoCaptureDevices, &CameraName},
	               options.VideoDeviceId);
	// Set only after all three lists are filled; SaveOptions stores nothing until then.
	m_filled = true;
}

void CSettingPage2::ApplyAudioDevices(TAVREL_HANDLE sdk)
{
	// Both indices go together; -1 for a list with no selection is passed to the SDK as it stands.
	Tavrel_setAudioDeviceId(sdk, SelectedIndex(*this, IDC_CMB_MICROPHONE), SelectedIndex(*this, IDC_CMB_SPEAKER));
}

void CSettingPage2::ShowSpeakerVolume(TAVREL_HANDLE sdk)
{
	if (CSliderCtrlEx *slider = Slider(IDC_SLDEX_SPKVOLUMETEST)) {
		// The range is set on every call without redrawing, and the position is the volume the SDK
		// reports now.
		slider->SetRange(0, VolumeMax, FALSE);
		slider->SetPos(Tavrel_getSpeakerVolume(sdk));
	}
}

void CSettingPage2::ShowMicVolume(TAVREL_HANDLE sdk)
{
	if (CSliderCtrlEx *slider = Slider(IDC_SLDEX_MICVOLUMETEST)) {
		slider->SetRange(0, VolumeMax, FALSE);
		slider->SetPos(Tavrel_getMicVolume(sdk));
	}
}

void CSettingPage2::OnSpeakerChanged()
{
	if (TAVREL_HANDLE sdk = CurrentSdkHandle()) {
		ApplyAudioDevices(sdk);
		// The slider is read again after the switch, so it shows the volume the SDK reports for
		// the new selection.
		ShowSpeakerVolume(sdk);
	}
}

void CSettingPage2::OnMicrophoneChanged()
{
	if (TAVREL_HANDLE sdk = CurrentSdkHandle()) {
		ApplyAudioDevices(sdk);
		ShowMicVolume(sdk);
	}
}

void CSettingPage2::OnCameraChanged()
{
	if (TAVREL_HANDLE sdk = CurrentSdkHandle())
		Tavrel_setVideoDeviceId(sdk, SelectedIndex(*this, IDC_CMB_CAMERA));
}

LRESULT CSettingPage2::OnHScroll(WPARAM, LPARAM lParam)
{
	// For WM_HSCROLL from a control, lParam is the sending slider's window; it is zero for the
	// window's own scroll bar, which this ignores.
	const HWND from = reinterpret_cast<HWND>(lParam);
	TAVREL_HANDLE sdk = CurrentSdkHandle();
	// Every notification applies the position, also while the thumb is dragged.
	if (sdk && from) {
		if (CSliderCtrlEx *mic = Slider(IDC_SLDEX_MICVOLUMETEST); mic && mic->m_hWnd == from)
			Tavrel_setMicVolume(sdk, mic->GetPos());
		else if (CSliderCtrlEx *speaker = Slider(IDC_SLDEX_SPKVOLUMETEST); speaker && speaker->m_hWnd == from)
			Tavrel_setSpeakerVolume(sdk, speaker->GetPos());
	}
	// Default passes the message on, so the usual handling still runs.
	return Default();
}

void CSettingPage2::OnAudioTest()
{
	TAVREL_HANDLE sdk = CurrentSdkHandle();
	if (!sdk)
		return;
	// A click after a save makes the test live again, so OnSettingsClosing must stop it.
	m_stoppedBySave = false;
	// Toggles the test: m_loopback 0 starts it and labels the button with the stop text; 1 stops
	// it and restores the start text.
	const bool start = m_loopback == 0;
	Tavrel_audioPlayLoopbackTest(sdk, start ? 1 : 0);
	m_loopback = start ? 1 : 0;
	SetText(*this, IDC_BTN_AUDIOTEST, theStrings().Get(L"DLG_AUDIOSETUP", start ? kStopTestKey : kStartTestKey));
}

void CSettingPage2::OnCameraOptions()
{
	TAVREL_HANDLE sdk = CurrentSdkHandle();
	const int camera = SelectedIndex(*this, IDC_CMB_CAMERA);
	// With no camera chosen there is nothing to set up.
	if (!sdk || camera < 0)
		return;
	// Both buffers are zeroed so the id stays terminated for strlen even when the SDK writes
	// nothing.
	char uniqueId[DeviceTextSize] = {};
	char name[DeviceTextSize] = {};
	Tavrel_getVideoCaptureDeviceName(sdk, camera, uniqueId, sizeof uniqueId, name, sizeof name);
	Tavrel_showVideoCaptureSettingsDialogBox(sdk, uniqueId, int(std::strlen(uniqueId)), "", m_hWnd, CameraDialogX,
	                                         CameraDialogY);
}

void CSettingPage2::StopLoopbackTest()
{
	// Signed out there is no SDK to call, and m_loopback keeps its value.
	if (TAVREL_HANDLE sdk = CurrentSdkHandle()) {
		Tavrel_audioPlayLoopbackTest(sdk, 0);
		m_loopback = 0;
	}
}

void CSettingPage2::OnSettingsClosing()
{
	// Example: at OK, SaveOptions stops the test and sets m_stoppedBySave, so StopPageActivity
	// skips a second stop; at Cancel the flag is false and the test stops here. The flag is
	// cleared either way.
	if (IsCreated() && !m_stoppedBySave)
		StopLoopbackTest();
	m_stoppedBySave = false;
}

bool CSettingPage2::SaveOptions()
{
	// A page that is uncreated, or was loaded while signed out, returns true with nothing stored.
	if (!IsCreated() || !m_filled)
		return true;
	// Any running test ends at save, before the indices are stored.
	StopLoopbackTest();
	m_stoppedBySave = true;
	OptionsInfo &options = theOptions();
	options.AudioOutputDeviceId = SelectedIndex(*this, IDC_CMB_SPEAKER);
	options.AudioInputDeviceId = SelectedIndex(*this, IDC_CMB_MICROPHONE);
	options.VideoDeviceId = SelectedIndex(*this, IDC_CMB_CAMERA);
	// A list with no selection is stored as -1.
	return UpdateOptionsRow(
	    SqlFormat("UPDATE Options SET AudioInputDeviceId=%d, AudioOutputDeviceId=%d, VideoDeviceId=%d",
	              int(options.AudioInputDeviceId), int(options.AudioOutputDeviceId), int(options.VideoDeviceId)));
}

// Null when the control is missing or is not a CComboBox object; every caller checks.
CComboBox *CSettingPage2::List(UINT id) const { return dynamic_cast<CComboBox *>(GetDlgItem(int(id))); }

CSliderCtrlEx *CSettingPage2::Slider(UINT id) const { return dynamic_cast<CSliderCtrlEx *>(GetDlgItem(int(id))); }
