// CSettingPage4: the video codec page of the settings window: three slots per list, the description, CPU usage
// and quality of the name selected last. When both lists are empty the three names are put into the disabled
// list at creation.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/CodecPage.h"

class CSettingPage4 : public CCodecPage {
public:
	using enum SkinIds::Id;

	CSettingPage4();
	~CSettingPage4() override;

	void InitWindowID() override { m_nID = IDW_SETTING_PAGE4; }

protected:
	DECLARE_MESSAGE_MAP()

	void ShowCodecInfo(const CString &name) override;
	void ClearCodecInfo() override;
};
