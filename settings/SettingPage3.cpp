/*
 * Sets up the shared codec page for audio and supplies the details shown beside its two lists. A
 * Layout hands the base class the two tree controls, the option slot tables and database columns
 * behind them, the refill rule and names, and the main window's codec-number lookup. The message
 * map sends each tree's selection change to the base's handlers. The two overrides fill or blank
 * the detail lines and the quality bar from a fixed table keyed by codec name.
 */
#include "settings/SettingPage3.h"

#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "settings/ControlValues.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/MessageMap.h"

using namespace ControlValues;

namespace {

constexpr PageCaption kCaptions[] = {
    {CSettingPage3::IDC_STA_LINE1, 40015},  {CSettingPage3::IDC_STA_LINE2, 40016},
    {CSettingPage3::IDC_STA_LINE3, 40017},  {CSettingPage3::IDC_STA_LINE4, 40018},
    {CSettingPage3::IDC_STA_LINE6, 40019},  {CSettingPage3::IDC_STA_LINE8, 40020},
    {CSettingPage3::IDC_STA_LINE10, 40021},
};

// Each text is shown as it stands; bitrates is a range for display and is never parsed.
struct AudioCodecInfo {
	const wchar_t *name;
	const wchar_t *description;
	const wchar_t *bitrates; // bps
	const wchar_t *sampleRate;
	int quality; // of CCodecPage::InfoBarMax
};
// Names are matched without regard to case, so the refill name "G.729" finds the "g.729" row. When
// two rows could match, the first one wins.
constexpr AudioCodecInfo kCodecInfo[] = {
    {L"g.729", L"G.279 codec", L"24000 - 24000", L"8000", 7},
    {L"g.711 uLaw", L"G.711 uLaw codec", L"80000 - 80000", L"8000", 8},
    {L"g.711 aLaw", L"G.711 aLaw codec", L"80000 - 80000", L"8000", 8},
    {L"GSM", L"GSM codec", L"30000 - 30000", L"8000", 6},
    {L"iLBC", L"iLBC codec", L"29500 - 29500", L"8000", 7},
    {L"SPEEX", L"SPEEX codec", L"14000 - 23000", L"8000", 7},
    {L"SPEEX-WB", L"SPEEX Wideband codec", L"20800 - 58400", L"16000", 9},
    {L"AMR", L"AMR codec", L"47500 - 122000", L"8000", 8},
    {L"AMR-WB", L"AMR Wideband codec", L"66000 - 238500", L"16000", 10},
    {L"g.722", L"G.722 Wideband codec", L"80000 - 80000", L"16000", 8},
    {L"g.722.1", L"G.722.1 codec", L"240000 - 320000", L"16000", 10},
};

// What an empty enabled list is given, in this order.
constexpr const wchar_t *kRefillNames[] = {L"G.729", L"AMR-WB", L"AMR"};

// Not constexpr: the slot tables are defined with the options.
const CCodecPage::Layout kLayout = {
    .captions = kCaptions,
    .enabledList = CSettingPage3::IDC_TREECTRL_ENABLEAUDIOCODECS,
    .disabledList = CSettingPage3::IDC_TREECTRL_DISABLEAUDIOCODECS,
    .enabledSlots = OptionsInfo::EnableAudioCodecs,
    .disabledSlots = OptionsInfo::DisableAudioCodecs,
    .enabledColumn = "EnableAudioCodec",
    .disabledColumn = "DisableAudioCodec",
    .refill = CCodecPage::Refill::EnabledWhenEmpty,
    .refillNames = kRefillNames,
    .video = false,
    .codecNumber = &CMainFrame::AudioCodecNumber,
};

} // namespace

// Both trees raise the same notification code, so the control id alone decides whether the enabled
// or the disabled handler of the base runs.
BEGIN_MESSAGE_MAP(CSettingPage3, CCodecPage)
	ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREECTRL_ENABLEAUDIOCODECS, OnSelChangedEnabled)
	ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREECTRL_DISABLEAUDIOCODECS, OnSelChangedDisabled)
END_MESSAGE_MAP()

CSettingPage3::CSettingPage3() : CCodecPage(kLayout) {}
CSettingPage3::~CSettingPage3() = default;

// Scans the table in order and stops at the first row whose whole name matches. A name that is not
// in the table writes nothing, so the lines and bar keep whatever the previous selection showed.
void CSettingPage3::ShowCodecInfo(const CString &name)
{
	for (const AudioCodecInfo &info : kCodecInfo) {
		if (name.CompareNoCase(info.name) != 0)
			continue;
		SetText(*this, IDC_STA_LINE5, info.description);
		SetText(*this, IDC_STA_LINE7, info.bitrates);
		SetText(*this, IDC_STA_LINE9, info.sampleRate);
		// The quality value is passed unscaled, for example 10 for AMR-WB.
		SetBar(IDC_PRG_QUALITY, info.quality);
		return;
	}
}

// Blanks the same three lines that ShowCodecInfo fills and sets the bar to zero.
void CSettingPage3::ClearCodecInfo()
{
	for (UINT text : {IDC_STA_LINE5, IDC_STA_LINE7, IDC_STA_LINE9})
		SetText(*this, text, CString());
	SetBar(IDC_PRG_QUALITY, 0);
}
