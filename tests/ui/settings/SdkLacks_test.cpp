// What the pages offer when the SDK lacks something: a switch it has no setting for is greyed, a codec it has
// no codec for cannot be enabled and says so, and enabled names none of which it has are called out.
#include "SignedInFixture.h"
#include "core/TextConversions.h"
#include "settings/CodecPage.h"
#include "settings/SettingPage2.h"
#include "settings/SettingPage6.h"
#include "settings/SettingPage7.h"
#include "uikit/SkinTreeCtrl.h"

using namespace settings_test;

namespace {

constexpr int kIlbc = 97, kAmrWb = 99, kAmr = 98, kG7221 = 121;
constexpr int kH263 = 34, kH263Plus = 115;

class SdkLacks : public SignedInSettingsTest {
protected:
	// Shows each page of keys in turn and hands it to look; Cancel ends the run.
	void onPages(std::initializer_list<int> keys, std::function<void(int key, CSettingPage &)> look)
	{
		CSettingDlg settings;
		onSettingsRun([&](CSettingDlg &w) {
			for (int key : keys) {
				ASSERT_NO_FATAL_FAILURE(choosePage(w, key));
				look(key, *w.GetPage(key));
			}
			click(w, CSettingDlg::IDC_BTN_CANCEL);
		});
		EXPECT_EQ(settings.DoModal(), CSettingDlg::ClosedCode);
	}
	static bool enabled(CWnd &page, UINT id)
	{
		CWnd *control = page.GetDlgItem(int(id));
		return control && control->IsWindowEnabled();
	}
	static HTREEITEM itemNamed(CSkinTreeCtrl *list, const CString &name)
	{
		for (HTREEITEM item : CodecListItems(list))
			if (list->GetItemText(item) == name)
				return item;
		return nullptr;
	}
};

// Each switch the SDK has is offered; each one it lacks is greyed and keeps its stored state.
TEST_F(SdkLacks, SwitchesTheSdkHasNoSettingForAreGreyed)
{
	theOptions().VAD = true;
	theOptions().RtpKeepLive = true;
	ASSERT_NO_FATAL_FAILURE(signIn());
	for (const bool has : {true, false}) {
		SCOPED_TRACE(has);
		TavrelRecording::SetResult("Tavrel_hasSetting", has ? 1 : 0);
		onPages({kDevicesKey, kMediaKey, kNetworkKey}, [&](int key, CSettingPage &page) {
			if (key == kDevicesKey) {
				EXPECT_EQ(enabled(page, CSettingPage2::IDC_BTN_OPTIONS), has);
			}
			if (key == kMediaKey) {
				EXPECT_EQ(enabled(page, CSettingPage6::IDC_CHK_AGC), has);
				EXPECT_EQ(enabled(page, CSettingPage6::IDC_CHK_VAD), has);
				EXPECT_TRUE(enabled(page, CSettingPage6::IDC_CHK_AEC));
				EXPECT_EQ(checkOf(page, CSettingPage6::IDC_CHK_VAD), BST_CHECKED);
			}
			if (key == kNetworkKey) {
				EXPECT_EQ(enabled(page, CSettingPage7::IDC_CHK_RTPKEEPALIVE), has);
				EXPECT_EQ(checkOf(page, CSettingPage7::IDC_CHK_RTPKEEPALIVE), BST_CHECKED);
			}
		});
	}
}

// A name the SDK has no codec for stays where it is when moved into the enabled list, and the description line
// says why; one it has moves.
TEST_F(SdkLacks, ACodecTheSdkLacksCannotBeEnabled)
{
	TavrelRecording::SetMissingCodecs({{0, kIlbc}, {0, kAmrWb}, {0, kAmr}, {0, kG7221}, {1, kH263}, {1, kH263Plus}});
	ASSERT_NO_FATAL_FAILURE(signIn());
	const struct {
		int key;
		const wchar_t *missing;
		const wchar_t *there;
	} cases[] = {{kAudioKey, L"iLBC", L"GSM"}, {kVideoKey, L"H.263+(1998)", nullptr}};
	for (const auto &c : cases) {
		onPages({c.key}, [&](int, CSettingPage &settingPage) {
			auto &page = dynamic_cast<CCodecPage &>(settingPage);
			const std::vector<CString> enabledBefore = page.EnabledNames();
			CSkinTreeCtrl *disabled = page.DisabledList();
			ASSERT_TRUE(disabled->SelectItem(itemNamed(disabled, c.missing)));
			click(page, CSettingDlg::IDC_BTN_RIGHT);
			EXPECT_EQ(page.EnabledNames(), enabledBefore);
			EXPECT_NE(itemNamed(disabled, c.missing), nullptr);
			EXPECT_EQ(textOf(page, CSettingDlg::IDC_STA_LINE5), CString(c.missing) + L": " + Text(L"PAGE_WND", 40055));
			if (c.there) {
				ASSERT_TRUE(disabled->SelectItem(itemNamed(disabled, c.there)));
				click(page, CSettingDlg::IDC_BTN_RIGHT);
				EXPECT_EQ(page.EnabledNames().back(), CString(c.there));
			}
		});
	}
}

// Stored enabled names none of which the SDK has: the page says that calls go on with the SDK's own codecs.
TEST_F(SdkLacks, EnabledNamesNoneOfWhichTheSdkHasAreCalledOut)
{
	TavrelRecording::SetMissingCodecs({{0, kIlbc}, {0, kAmrWb}});
	theOptions().EnableAudioCodec1 = "AMR-WB";
	theOptions().EnableAudioCodec2 = "iLBC";
	theOptions().EnableAudioCodec3 = "";
	ASSERT_NO_FATAL_FAILURE(signIn());
	onPages({kAudioKey}, [&](int, CSettingPage &settingPage) {
		auto &page = dynamic_cast<CCodecPage &>(settingPage);
		EXPECT_EQ(page.EnabledNames(), (std::vector<CString>{L"AMR-WB", L"iLBC"}));
		EXPECT_EQ(textOf(page, CSettingDlg::IDC_STA_LINE5), Text(L"PAGE_WND", 40056));
	});
}

} // namespace
