/*
 * Supplies the CallLinesHost that the call-lines code uses. A host set for tests wins. Otherwise a
 * single MainFrameHost forwards each request to the main window of the moment, and each request
 * gives nothing, false or null while there is no main window. The handset object lives in that
 * host, not in the main window.
 */
#include "calls/CallLinesHost.h"

#include "calls/MainFrame.h"
#include "core/Yealink.h"

namespace {

CallLinesHost *g_testHost = nullptr;

// The main window's services, reached through the main window of the moment.
class MainFrameHost final : public CallLinesHost
{
public:
	TAVREL_HANDLE GetSdkHandle() override { return Frame() ? Frame()->GetSdkHandle() : nullptr; }
	bool IsRegistered() override { return Frame() && Frame()->IsRegistered(); }
	void SetRegistered(bool registered) override
	{
		if (Frame())
			Frame()->SetRegistered(registered ? 1 : 0);
	}
	void SetStatusText(const CString &text) override
	{
		if (Frame())
			Frame()->SetStatusText(text);
	}
	void ReloadContactsAndHistory() override
	{
		if (Frame())
			Frame()->ReloadContactsAndHistory();
	}
	bool OnSignOut() override { return Frame() && Frame()->OnSignOutAfterRegistrationFailure(); }
	void SetPresencePopupsOn() override
	{
		if (Frame())
			Frame()->SetPresencePopupsOn(1);
	}
	// A null sound name is passed on as an empty string.
	void PlayWaveFile(const char *name) override { ::PlayWaveFile(name ? name : ""); }
	Yealink &GetHandset() override { return m_handset; }
	// The clipboard dial pop-up and the video window do not exist yet.
	void EnableToolbarHangUp(bool) override {}
	HWND GetRemoteVideoWnd() override { return nullptr; }
	void BringToFront() override
	{
		if (Frame())
			Frame()->BringToFront();
	}
	void ShowCallPhonesTab() override
	{
		if (Frame())
			Frame()->ShowCallPhonesTab();
	}
	void StartLocalVideo() override
	{
		if (Frame())
			Frame()->StartLocalVideo();
	}
	bool SendVideo(bool on) override { return Frame() && Frame()->SendVideo(on); }
	void SetSendVideoButton(bool) override {}
	void AddHistoryEntry(const std::string &text, const std::string &uri, const std::string &number,
		int callType) override
	{
		if (Frame())
			Frame()->AddHistoryEntry(text, uri, number, callType);
	}

private:
	static CMainFrame *Frame() { return CMainFrame::Instance(); }
	Yealink m_handset;
};

} // namespace

// Returns null while there is neither a test host nor a main window; the forwarding host is built
// on the first call that finds a main window and lives until the program ends.
CallLinesHost *TheCallLinesHost()
{
	if (g_testHost)
		return g_testHost;
	if (!CMainFrame::Instance())
		return nullptr;
	static MainFrameHost host;
	return &host;
}

void SetCallLinesHostForTesting(CallLinesHost *host) { g_testHost = host; }
