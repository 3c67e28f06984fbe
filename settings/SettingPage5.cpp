/*
 * Edits quality-of-service marking for audio and for video through one MediumControls record per
 * medium. Each record holds the radio, edit and list ids, member pointers to the medium's two
 * OptionsInfo fields, and a caption key, so one LoadMedium and SaveMedium pair serves both media.
 * LoadValues restricts the DSCP edits to digits and, only when an SDK handle exists, fills the
 * lists and checks one radio from the stored values. SaveOptions first moves both media's choices
 * into theOptions() and then stores all four fields with one UPDATE of the Options row.
 */
#include "settings/SettingPage5.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "localisation/LanguageStrings.h"
#include "settings/ControlValues.h"
#include "settings/SdkInstance.h"

using namespace ControlValues;

namespace {

// Audio and video share a caption key for each matching label, so both groups read the same text.
constexpr PageCaption kCaptions[] = {
    {CSettingPage5::IDC_STA_LINE1, 40024},                                        // audio group title
    {CSettingPage5::IDC_STA_LINE2, 40025}, {CSettingPage5::IDC_STA_LINE6, 40025}, // no marking
    {CSettingPage5::IDC_STA_LINE3, 40026}, {CSettingPage5::IDC_STA_LINE7, 40026}, // DSCP
    {CSettingPage5::IDC_STA_LINE4, 40027}, {CSettingPage5::IDC_STA_LINE8, 40027}, // service type
    {CSettingPage5::IDC_STA_LINE5, 40028},                                        // video group title
};

// DSCP is a six-bit field, so 0 to 63 are the only values accepted.
constexpr NumberRange kDscpRange = {0, 63};
// The group titles (PAGE_WND) that name the DSCP fields.
constexpr int kAudioGroupTitle = 40024;
constexpr int kVideoGroupTitle = 40028;

// Best effort (0) does not count as service-type marking; a medium stored as best effort is then
// judged by its DSCP value.
bool MarksWithServiceType(int serviceType)
{
	return serviceType == CSettingPage5::CONTROLLED_LOAD || serviceType == CSettingPage5::GUARANTEED;
}

} // namespace

// The initializers follow MediumControls' field order: three radios, the edit, the list, the DSCP
// field, the service-type field and the caption key.
const CSettingPage5::MediumControls CSettingPage5::Audio = {
    IDC_RAD_NONEAUDIOQOS,     IDC_RAD_AUDIOQOSDSCP,    IDC_RAD_AUDIOQOSSERVICETYPE,    IDC_EDT_AUDIODSCP,
    IDC_CMB_AUDIOSERVICETYPE, &OptionsInfo::AudioDSCP, &OptionsInfo::AudioServiceType, kAudioGroupTitle,
};
const CSettingPage5::MediumControls CSettingPage5::Video = {
    IDC_RAD_NONEVIDEOQOS,     IDC_RAD_VIDEOQOSDSCP,    IDC_RAD_VIDEOQOSSERVICETYPE,    IDC_EDT_VIDEODSCP,
    IDC_CMB_VIDEOSERVICETYPE, &OptionsInfo::VideoDSCP, &OptionsInfo::VideoServiceType, kVideoGroupTitle,
};

CSettingPage5::CSettingPage5() : CSettingPage(kCaptions) {}
CSettingPage5::~CSettingPage5() = default;

void CSettingPage5::LoadValues()
{
	// The digits filter is applied before the SDK check, so the edits are restricted even when the
	// rest of the page stays empty.
	TakeDigitsOnly(*this, {IDC_EDT_AUDIODSCP, IDC_EDT_VIDEODSCP});
	if (!CurrentSdkHandle())
		return;
	LoadMedium(Audio);
	LoadMedium(Video);
}

void CSettingPage5::LoadMedium(const MediumControls &medium)
{
	FillList(*this, medium.serviceTypeList, {L"Best effort", L"Controlled Load", L"Guaranteed"});
	const OptionsInfo &options = theOptions();
	const int serviceType = options.*medium.serviceType;
	const int dscp = options.*medium.dscp;
	// Service type takes precedence over DSCP. For example, type 2 with DSCP 46 checks the
	// service-type radio and selects item 2, leaving the edit empty; type 0 with DSCP 0 checks the
	// none radio.
	if (MarksWithServiceType(serviceType)) {
		SetCheck(*this, medium.serviceTypeRadio, true);
		Select(*this, medium.serviceTypeList, serviceType);
	} else if (dscp != 0) {
		SetCheck(*this, medium.dscpRadio, true);
		SetText(*this, medium.dscpEdit, Decimal(dscp));
	} else {
		SetCheck(*this, medium.noneRadio, true);
	}
}

// A page that was never created returns true and writes nothing. Both media are saved before the
// row update, so a refused DSCP still lets every other field be stored with its old value.
bool CSettingPage5::SaveOptions()
{
	if (!IsCreated())
		return true;
	SaveMedium(Audio);
	SaveMedium(Video);
	const OptionsInfo &options = theOptions();
	return UpdateOptionsRow(SqlFormat("UPDATE Options SET AudioDSCP=%d, AudioServiceType=%d, VideoDSCP=%d, "
	                                  "VideoServiceType=%d",
	                                  int(options.AudioDSCP), int(options.AudioServiceType), int(options.VideoDSCP),
	                                  int(options.VideoServiceType)));
}

void CSettingPage5::SaveMedium(const MediumControls &medium)
{
	OptionsInfo &options = theOptions();
	if (IsChecked(*this, medium.dscpRadio)) {
		// A mark of more than six bits is refused: the stored marking stays, and the user is told.
		if (const std::optional<std::int32_t> dscp = NumberInRange(*this, medium.dscpEdit, kDscpRange)) {
			options.*medium.dscp = *dscp;
			// DSCP and service type exclude each other, so choosing DSCP resets the type to best
			// effort. The next load then reaches the DSCP branch.
			options.*medium.serviceType = BEST_EFFORT;
		} else {
			// The field is named from the medium's group title with " DSCP" appended, and the kept
			// stored value is passed along with the range.
			RefuseNumber(FieldName(theStrings().Get(L"PAGE_WND", medium.groupTitleKey)) + L" DSCP", kDscpRange,
			             options.*medium.dscp);
		}
	} else if (IsChecked(*this, medium.serviceTypeRadio)) {
		// A list left empty (the page opened signed out) has nothing chosen: no marking.
		const int chosen = SelectedIndex(*this, medium.serviceTypeList);
		// The list items are in enum order, so the selected index is stored directly as the
		// ServiceType.
		options.*medium.serviceType = chosen >= 0 ? chosen : BEST_EFFORT;
		// Zeroing DSCP means that choosing "Best effort" in the list (index 0) saves 0 and 0, and
		// the next load shows the none radio.
		options.*medium.dscp = 0;
	} else if (IsChecked(*this, medium.noneRadio)) {
		options.*medium.serviceType = BEST_EFFORT;
		options.*medium.dscp = 0;
	}
	// No radio checked (the page opened signed out): both keep their values.
}
