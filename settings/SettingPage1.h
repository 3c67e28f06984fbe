// CSettingPage1: the general page of the settings window: preferences, the recordings folder (browse, open),
// the voicemail number, the clipboard monitor and start at log-on. Its save also registers the program as the
// handler of sip: links, whatever the default-softphone box says.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/SettingPage.h"

class CSettingPage1 : public CSettingPage {
public:
	using enum SkinIds::Id;

	CSettingPage1();
	~CSettingPage1() override;

	void InitWindowID() override { m_nID = IDW_SETTING_PAGE1; }
	// Writes recordFolder, ARPath, VRPath (base64url), the flags, VoicemailNum, ClipMin and ClipMax; an empty
	// number box keeps the number it had.
	bool SaveOptions() override;

protected:
	afx_msg void OnBrowse();
	afx_msg void OnOpenFolder();
	DECLARE_MESSAGE_MAP()

	void LoadValues() override;
};
