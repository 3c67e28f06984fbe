// The settings window driven through the main window's Options command against the real SDK, signed in as alice
// at the rig: a private sound server with two microphones (each its own tone) and two speakers, the program's own
// database (which the pages store into) and bob as a real peer who answers every call.
#pragma once

#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "settings/SettingDlg.h"
#include "support/EventWait.h"
#include "support/ModalRun.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "tavrel/private/linphone/LinphoneTestAccess.h"
#include "uikit/ControlMessages.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/Button.h"
#include "win/ComboBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace devices_rig {

using W = CCallPhonesWnd;

constexpr double kFirstMicrophoneHz = 1000;
constexpr double kSecondMicrophoneHz = 1500;
constexpr int kWaitMs = 10000;
// The pages' keys in the settings window's tree.
constexpr int kDevicesKey = 1;
constexpr int kAudioCodecsKey = 2;
constexpr int kVideoCodecsKey = 3;
constexpr int kQosKey = 4;
constexpr int kMediaKey = 5;
constexpr int kNetworkKey = 6;

class DevicesRig : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish());
		s_pulse = new PulseRig(kFirstMicrophoneHz);
		s_pulse->addSecondDevices(kSecondMicrophoneHz);
		ASSERT_TRUE(s_pulse->start()) << s_pulse->error();
		// Before the first core: the stack finds its sound devices when a core is made.
		s_pulse->useInThisProcess();
	}
	static void TearDownTestSuite()
	{
		delete s_pulse;
		s_pulse = nullptr;
	}

	void SetUp() override
	{
		ASSERT_NE(s_pulse, nullptr);
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		// The program's own database with the default row, which the pages store into.
		m_program.UseOwnProgramFolder();
		m_program.FreshOptions();
		ASSERT_NO_FATAL_FAILURE(m_program.OpenProgramDatabase());
		theApp().LoadOptions();
		m_program.CloseEveryModalRun();
		m_bob = std::make_unique<PeerClient>("bob");
		ASSERT_TRUE(m_bob->start()) << m_bob->error();
		ASSERT_TRUE(m_bob->registerUser("bob", KamailioRig::password("bob"), "Bob")) << m_bob->transcript();
		ASSERT_TRUE(m_bob->command("autoanswer on"));
		ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("alice")));
		m_lines = m_program.mainFrame->GetCallPhonesWnd();
		ASSERT_NE(m_lines, nullptr);
	}
	void TearDown() override
	{
		s_pulse->stopHearing();
		m_program.mainFrame.reset();
		m_bob.reset();
		m_program.Close();
		m_rig.stop();
	}

	// The main window's Options command, its settings window handed to act (which ends the run).
	void Options(std::function<void(CSettingDlg &)> act)
	{
		bool ran = false;
		{
			ExpectModalRun run("settings window", [&](CWnd &window) {
				auto *settings = dynamic_cast<CSettingDlg *>(&window);
				ASSERT_NE(settings, nullptr);
				ran = true;
				act(*settings);
				if (testing::Test::HasFatalFailure())
					settings->EndDialog(IDABORT);
			});
			m_program.mainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_OPTIONS, 0), 0);
		}
		EXPECT_TRUE(ran);
	}
	static void ChoosePage(CSettingDlg &settings, int key)
	{
		auto *tree = dynamic_cast<CSkinTreeCtrl *>(settings.GetDlgItem(CSettingDlg::IDC_TREECTRL_CONTROLS));
		ASSERT_NE(tree, nullptr);
		HTREEITEM item = tree->GetRootItem();
		for (int k = 0; item && k < key; ++k)
			item = tree->GetNextSiblingItem(item);
		ASSERT_NE(item, nullptr);
		ASSERT_TRUE(tree->SelectItem(item));
		ASSERT_EQ(settings.GetShownKey(), key);
	}
	static void Click(CWnd &window, UINT id)
	{
		CWnd *button = window.GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		button->SendMessage(BM_CLICK);
	}
	static int SelectionOf(CWnd &page, UINT id)
	{
		auto *list = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id)));
		return list ? list->GetCurSel() : -2;
	}
	// Picks the entry of a device list whose name holds part, as the user would; its index (-1 for none).
	static int PickDevice(CWnd &page, UINT id, const char *part)
	{
		auto *list = dynamic_cast<CComboBox *>(page.GetDlgItem(int(id)));
		EXPECT_NE(list, nullptr) << id;
		if (!list)
			return -1;
		for (int i = 0; i < list->GetCount(); ++i) {
			CString name;
			list->GetLBText(i, name);
			if (Utf8FromCString(name).find(part) != std::string::npos) {
				list->SetCurSel(i);
				page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
				return i;
			}
		}
		ADD_FAILURE() << "no device named like " << part;
		return -1;
	}

	// The next line of bob's after the last one matched that matches pattern; nullopt after the wait. Each line is
	// taken once, so a later wait looks only at what came after.
	std::optional<std::string> NextFromBob(const std::string &pattern)
	{
		std::optional<std::string> line;
		WaitUntil(
		    [&] {
			    if (!line)
				    line = m_bob->waitFor(pattern, std::chrono::milliseconds(0));
			    return line.has_value();
		    },
		    kWaitMs);
		return line;
	}
	// alice calls bob, who answers; the codec bob's side uses once the streams run ("PCMU 8000").
	std::string CallBob()
	{
		m_lines->SetComboText(L"bob");
		Click(*m_lines, W::IDC_BTN_DIAL);
		const std::optional<std::string> codec = NextFromBob("^audio-codec ");
		EXPECT_TRUE(codec.has_value()) << m_bob->transcript();
		return codec ? codec->substr(codec->find(' ') + 1) : std::string();
	}
	// Line 1's call timer ("hh:mm:ss" at the end of its time text) has reached seconds.
	bool CallLastsAtLeast(int seconds)
	{
		return WaitUntil(
		    [&] {
			    static const std::regex clock("([0-9]+):([0-9]{2}):([0-9]{2})$");
			    std::smatch m;
			    const std::string text = Utf8FromCString(m_lines->GetSession(1).GetTimeText());
			    return std::regex_search(text, m, clock) &&
			           std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]) >= seconds;
		    },
		    kWaitMs);
	}
	void HangUp()
	{
		Click(*m_lines, W::IDC_BTN_HANGUP);
		EXPECT_TRUE(NextFromBob("^call-state (End|Released)").has_value()) << m_bob->transcript();
		EXPECT_TRUE(WaitUntil([&] { return !m_lines->GetSession(1).IsActive(); }, kWaitMs));
	}

	// What the stack itself holds of the media settings now.
	LinphoneTestAccess::StackState StackState()
	{
		LinphoneTestAccess::StackState state;
		EXPECT_TRUE(LinphoneTestAccess::ReadStackState(m_program.mainFrame->GetSdkHandle(), state));
		return state;
	}

	static inline PulseRig *s_pulse = nullptr;
	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	CCallPhonesWnd *m_lines = nullptr;
};

} // namespace devices_rig
