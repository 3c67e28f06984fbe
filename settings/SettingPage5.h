// CSettingPage5: the quality-of-service page of the settings window: for audio and for video, no marking, a DSCP
// value or a service type. It loads its values only while signed in; opened signed out it stays empty and its
// save changes nothing unless a radio button was chosen. Of these only the DSCP values reach the SDK.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/SettingPage.h"

#include <cstdint>

struct OptionsInfo;

class CSettingPage5 : public CSettingPage {
public:
	using enum SkinIds::Id;
	// The service-type lists' items; the stored type is the item's index.
	enum ServiceType : int { BEST_EFFORT = 0, CONTROLLED_LOAD = 1, GUARANTEED = 2 };

	// One medium's controls and the two fields they edit.
	struct MediumControls {
		UINT noneRadio;
		UINT dscpRadio;
		UINT serviceTypeRadio;
		UINT dscpEdit;
		UINT serviceTypeList;
		std::int32_t OptionsInfo::*dscp;
		std::int32_t OptionsInfo::*serviceType;
		int groupTitleKey; // PAGE_WND: names the DSCP field
	};
	static const MediumControls Audio;
	static const MediumControls Video;

	CSettingPage5();
	~CSettingPage5() override;

	void InitWindowID() override { m_nID = IDW_SETTING_PAGE5; }
	// Writes AudioDSCP, AudioServiceType, VideoDSCP and VideoServiceType.
	bool SaveOptions() override;

protected:
	void LoadValues() override;

private:
	void LoadMedium(const MediumControls &medium);
	void SaveMedium(const MediumControls &medium);
};
