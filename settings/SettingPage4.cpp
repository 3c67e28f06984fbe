/*
 * Sets up the shared codec page for video, in the same way as the audio page: a Layout of
 * controls, slot tables, columns, refill rule and names, plus the main window's video codec
 * lookup. Selection changes in either tree go to the base's handlers. The overrides show a chosen
 * codec's description and two bars from a three-row table, or clear them.
 */
#include "settings/SettingPage4.h"

#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "settings/ControlValues.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/MessageMap.h"

using namespace ControlValues;

namespace {

constexpr PageCaption kCaptions[] = {
    {CSettingPage4::IDC_STA_LINE1, 40015},
    {CSettingPage4::IDC_STA_LINE2, 40016},
    {CSettingPage4::IDC_STA_LINE3, 40017},
    {CSettingPage4::IDC_STA_LINE4, 40018},
    {CSettingPage4::IDC_STA_LINE6, 22007, L"DLG_AUDIOCODEC"},
    {CSettingPage4::IDC_STA_LINE8, 40021},
    {CSettingPage4::IDC_STA_LINE9, 40022},
    {CSettingPage4::IDC_STA_LINE10, 40023},
};

struct VideoCodecInfo {
	const wchar_t *name;
	const wchar_t *description;
	int cpuUsage; // of CCodecPage::InfoBarMax
	int quality;
};
// CompareNoCase compares whole names, so "H.263" and "H.263+(1998)" never match each other's row.
constexpr VideoCodecInfo kCodecInfo[] = {
    {L"H.264", L"H.264 codec", 7, 10},
    {L"H.263+(1998)", L"H.263+(1998) codec", 5, 7},
    {L"H.263", L"H.263 codec", 3, 5},
};

// What the disabled list is given when neither list holds a name, in this order.
constexpr const wchar_t *kRefillNames[] = {L"H.263", L"H.263+(1998)", L"H.264"};

// Not constexpr: the slot tables are defined with the options.
const CCodecPage::Layout kLayout = {
    .captions = kCaptions,
    .enabledList = CSettingPage4::IDC_TREECTRL_ENABLEVIDEOCODECS,
    .disabledList = CSettingPage4::IDC_TREECTRL_DISABLEVIDEOCODECS,
    .enabledSlots = OptionsInfo::EnableVideoCodecs,
    .disabledSlots = OptionsInfo::DisableVideoCodecs,
    .enabledColumn = "EnableVideoCodec",
    .disabledColumn = "DisableVideoCodec",
    .refill = CCodecPage::Refill::DisabledWhenBothEmpty,
    .refillNames = kRefillNames,
    .video = true,
    .codecNumber = &CMainFrame::VideoCodecNumber,
};

} // namespace

BEGIN_MESSAGE_MAP(CSettingPage4, CCodecPage)
	ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREECTRL_ENABLEVIDEOCODECS, OnSelChangedEnabled)
	ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREECTRL_DISABLEVIDEOCODECS, OnSelChangedDisabled)
END_MESSAGE_MAP()

CSettingPage4::CSettingPage4() : CCodecPage(kLayout) {}
CSettingPage4::~CSettingPage4() = default;

// A name that is not in the table leaves the description and both bars as the previous selection
// set them.
void CSettingPage4::ShowCodecInfo(const CString &name)
{
	for (const VideoCodecInfo &info : kCodecInfo) {
		if (name.CompareNoCase(info.name) != 0)
			continue;
		SetText(*this, IDC_STA_LINE5, info.description);
		// The CPU bar and the quality bar are set independently; H.263, for example, shows 3 and
		// 5.
		SetBar(IDC_PRG_CPUUSAGE, info.cpuUsage);
		SetBar(IDC_PRG_QUALITY, info.quality);
		return;
	}
}

// Clears the description and sets both bars to zero.
void CSettingPage4::ClearCodecInfo()
{
	SetText(*this, IDC_STA_LINE5, CString());
	SetBar(IDC_PRG_CPUUSAGE, 0);
	SetBar(IDC_PRG_QUALITY, 0);
}
