#include "settings/SettingPage6.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "settings/ControlValues.h"
#include "settings/SdkInstance.h"

using namespace ControlValues;

namespace {

// The unit after the bit rate list keeps the layout's caption.
constexpr PageCaption kCaptions[] = {
    {CSettingPage6::IDC_STA_LINE1, 40029},  // audio group title
    {CSettingPage6::IDC_STA_LINE2, 40031},  // AEC
    {CSettingPage6::IDC_STA_LINE3, 40032},  // ANS
    {CSettingPage6::IDC_STA_LINE4, 40033},  // AGC
    {CSettingPage6::IDC_STA_LINE5, 40034},  // VAD
    {CSettingPage6::IDC_STA_LINE6, 40035},  // CNG
    {CSettingPage6::IDC_STA_LINE7, 40036},  // video group title
    {CSettingPage6::IDC_STA_LINE8, 40037},  // explanation, first line
    {CSettingPage6::IDC_STA_LINE9, 40038},  // explanation, second line
    {CSettingPage6::IDC_STA_LINE10, 40039}, // resolution label
    {CSettingPage6::IDC_STA_LINE11, 40040}, // bitrate label
};

// The box of each audio processing switch.
constexpr FlagBox kBoxes[] = {
    {CSettingPage6::IDC_CHK_AEC, &OptionsInfo::AEC}, {CSettingPage6::IDC_CHK_ANS, &OptionsInfo::ANS},
    {CSettingPage6::IDC_CHK_AGC, &OptionsInfo::AGC}, {CSettingPage6::IDC_CHK_VAD, &OptionsInfo::VAD},
    {CSettingPage6::IDC_CHK_CNG, &OptionsInfo::CNG},
};

} // namespace

CSettingPage6::CSettingPage6() : CSettingPage(kCaptions) {}
CSettingPage6::~CSettingPage6() = default;

void CSettingPage6::LoadValues()
{
	TAVREL_HANDLE sdk = CurrentSdkHandle();
	if (!sdk)
		return;
	// A switch the SDK lacks is shown, greyed, as stored.
	Enable(*this, IDC_CHK_AGC, Tavrel_hasSetting(sdk, TAVREL_SETTING_AGC) == 1);
	Enable(*this, IDC_CHK_VAD, Tavrel_hasSetting(sdk, TAVREL_SETTING_VAD) == 1);
	// The stored values are these lists' indexes; the rates sent for them are the main window's table.
	FillList(*this, IDC_CMB_RESOLUTION, {L"QCIF", L"CIF", L"VGA", L"SVGA", L"XVGA", L"720P"});
	FillList(*this, IDC_CMB_BITRATE, {L"128", L"256", L"512", L"640", L"1024", L"1500", L"2000"});
	const OptionsInfo &options = theOptions();
	ShowFlags(*this, kBoxes, options);
	Select(*this, IDC_CMB_RESOLUTION, options.VideoResolution);
	Select(*this, IDC_CMB_BITRATE, options.VideoImageQualityLevel);
	m_filled = true;
}

bool CSettingPage6::SaveOptions()
{
	if (!IsCreated() || !m_filled)
		return true;
	OptionsInfo &options = theOptions();
	const int resolution = SelectedIndex(*this, IDC_CMB_RESOLUTION);
	options.resolutionChanged = resolution != options.VideoResolution;
	options.VideoResolution = resolution;
	options.VideoImageQualityLevel = SelectedIndex(*this, IDC_CMB_BITRATE);
	ReadFlags(*this, kBoxes, options);
	return UpdateOptionsRow(SqlFormat("UPDATE Options SET AGC=%d, VAD=%d, CNG=%d, AEC=%d, ANS=%d, "
	                                  "VideoImageQualityLevel=%d, VideoResolution=%d",
	                                  int(options.AGC), int(options.VAD), int(options.CNG), int(options.AEC),
	                                  int(options.ANS), int(options.VideoImageQualityLevel),
	                                  int(options.VideoResolution)));
}
