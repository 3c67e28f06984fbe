#include "settings/SettingPage4.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "localisation/LanguageStrings.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/MessageMap.h"

namespace {

struct Caption {
	UINT control;
	const wchar_t *section;
	int key;
};
constexpr Caption kCaptions[] = {
    {CSettingPage4::IDC_STA_LINE1, L"PAGE_WND", 40015},       {CSettingPage4::IDC_STA_LINE2, L"PAGE_WND", 40016},
    {CSettingPage4::IDC_STA_LINE3, L"PAGE_WND", 40017},       {CSettingPage4::IDC_STA_LINE4, L"PAGE_WND", 40018},
    {CSettingPage4::IDC_STA_LINE6, L"DLG_AUDIOCODEC", 22007}, {CSettingPage4::IDC_STA_LINE8, L"PAGE_WND", 40021},
    {CSettingPage4::IDC_STA_LINE9, L"PAGE_WND", 40022},       {CSettingPage4::IDC_STA_LINE10, L"PAGE_WND", 40023},
};

struct VideoCodecInfo {
	const wchar_t *name;
	const wchar_t *description;
	int cpuUsage; // of CCodecPage::InfoBarMax
	int quality;
};
constexpr VideoCodecInfo kCodecInfo[] = {
    {L"H.264", L"H.264 codec", 7, 10},
    {L"H.263+(1998)", L"H.263+(1998) codec", 5, 7},
    {L"H.263", L"H.263 codec", 3, 5},
};

// What the disabled list is given when neither list holds a name, in this order.
constexpr const wchar_t *kRefillNames[] = {L"H.263", L"H.263+(1998)", L"H.264"};

// Not constexpr: the slot tables are defined with the options.
const CCodecPage::Layout kLayout = {
    CSettingPage4::IDC_TREECTRL_ENABLEVIDEOCODECS,
    CSettingPage4::IDC_TREECTRL_DISABLEVIDEOCODECS,
    OptionsInfo::EnableVideoCodecs,
    OptionsInfo::DisableVideoCodecs,
    "EnableVideoCodec",
    "DisableVideoCodec",
};

} // namespace

BEGIN_MESSAGE_MAP(CSettingPage4, CCodecPage)
	ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREECTRL_ENABLEVIDEOCODECS, OnSelChangedEnabled)
	ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREECTRL_DISABLEVIDEOCODECS, OnSelChangedDisabled)
END_MESSAGE_MAP()

CSettingPage4::CSettingPage4() : CCodecPage(kLayout) {}
CSettingPage4::~CSettingPage4() = default;

void CSettingPage4::SetCaptions()
{
	for (const Caption &caption : kCaptions)
		SetText(caption.control, theStrings().Get(caption.section, caption.key));
}

void CSettingPage4::FillEmptyLists()
{
	if (!DisabledList() || DisabledList()->GetRootItem() || (EnabledList() && EnabledList()->GetRootItem()))
		return;
	for (const wchar_t *name : kRefillNames)
		MoveInDefault(DisabledList(), name);
}

void CSettingPage4::ShowCodecInfo(const CString &name)
{
	for (const VideoCodecInfo &info : kCodecInfo) {
		if (name.CompareNoCase(info.name) != 0)
			continue;
		SetText(IDC_STA_LINE5, info.description);
		SetBar(IDC_PRG_CPUUSAGE, info.cpuUsage);
		SetBar(IDC_PRG_QUALITY, info.quality);
		return;
	}
}

void CSettingPage4::ClearCodecInfo()
{
	SetText(IDC_STA_LINE5, CString());
	SetBar(IDC_PRG_CPUUSAGE, 0);
	SetBar(IDC_PRG_QUALITY, 0);
}
