// CSettingPage3: the audio codec page of the settings window: eleven slots per list, the description, bitrate
// range, sample rate and quality of the name selected last. An empty enabled list is given G.729, AMR-WB and
// AMR at creation.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/CodecPage.h"

class CSettingPage3 : public CCodecPage {
public:
	using enum SkinIds::Id;

	CSettingPage3();
	~CSettingPage3() override;

	void InitWindowID() override { m_nID = IDW_SETTING_PAGE3; }

protected:
	DECLARE_MESSAGE_MAP()

	void ShowCodecInfo(const CString &name) override;
	void ClearCodecInfo() override;
};
