// The main window on the program's skin and texts with the recording SDK, signed in and registered, for the
// tests of the clipboard dial pop-up, the about window and the update notice: what they copy, what the SDK was
// asked to dial, and what the desktop was asked to open.
#pragma once

#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "calls/ToolbarWnd.h"
#include "calls/VoipEvent.h"
#include "core/Crypto.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/SkinButton.h"
#include "win/Clipboard.h"
#include "win/GlobalMemory.h"
#include "win/MessageBox.h"
#include "win/Shell.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <memory>
#include <string>
#include <vector>

namespace program_windows_test {

// A viewer after the main window in the chain: counts the changes passed on to it.
class CCountingViewer : public CWnd {
public:
	int draws = 0;
	HWND next = nullptr;
	bool Create() { return CreateEx(0, L"Viewer", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
	void Join() { next = SetClipboardViewer(m_hWnd); }
	void Leave() { ChangeClipboardChain(m_hWnd, next); }

protected:
	afx_msg void OnDrawClipboard();
	afx_msg void OnChangeCbChain(HWND removed, HWND after);
	DECLARE_MESSAGE_MAP()
};

class ProgramWindowsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	// The main window signed in (recording SDK) and registered: the registration event has reached it, so it
	// is in the viewer chain and the lines take calls. The recorded calls are cleared.
	CMainFrame &Registered();
	// The registration event, as the SDK raises it, handled to the end.
	void RaiseRegistered();
	// An event for the call-lines window, handled to the end.
	void Raise(const TavrelEventFields &fields);

	// Another program copies the text (UTF-8) to the clipboard.
	static void Copy(const std::string &text);

	// The number of every Tavrel_call so far, in order.
	static std::vector<std::string> Dialled();
	ToolbarWnd *Toolbar() const { return m_frame ? m_frame->GetDialToolbar() : nullptr; }
	CCallPhonesWnd &Lines() const { return *m_frame->GetCallPhonesWnd(); }
	// A click on a button of a window, as the button reports it.
	static void Click(CWnd &window, UINT id);
	int CheckedTab() const;

	ProgramState m_program;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	std::vector<ShellOpenRequest> m_opened;
	std::vector<MessageBoxRequest> m_boxes;
	int m_liveEvents = 0;
};

} // namespace program_windows_test
