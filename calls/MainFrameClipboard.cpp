// The main window in the clipboard viewer chain, and the clipboard dial pop-up it shows when a phone number is
// copied while the MonitorClip option is on.
#include "calls/MainFrame.h"

#include "calls/ToolbarWnd.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "win/Clipboard.h"
#include "win/GlobalMemory.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr std::string_view kDigits = "0123456789";

} // namespace

void CMainFrame::EmptyTheClipboard()
{
	if (!OpenClipboard(m_hWnd))
		return;
	EmptyClipboard();
	CloseClipboard();
}

void CMainFrame::JoinClipboardViewerChain()
{
	if (m_bInViewerChain)
		return;
	m_bJoiningViewerChain = true;
	m_hNextClipboardViewer = SetClipboardViewer(m_hWnd);
	m_bJoiningViewerChain = false;
	m_bInViewerChain = true;
}

void CMainFrame::LeaveClipboardViewerChain()
{
	if (m_bInViewerChain && m_hWnd)
		ChangeClipboardChain(m_hWnd, m_hNextClipboardViewer);
	m_bInViewerChain = false;
	m_hNextClipboardViewer = nullptr;
}

void CMainFrame::OnDrawClipboard()
{
	// Every viewer passes the change on, whatever it does with it.
	if (m_hNextClipboardViewer)
		::SendMessage(m_hNextClipboardViewer, WM_DRAWCLIPBOARD, 0, 0);
	// Joining the chain is no copy: a number left on the clipboard from before is not dialled.
	if (m_bJoiningViewerChain || !theOptions().MonitorClip)
		return;
	std::string copied;
	if (!ReadClipboardText(copied))
		return;
	std::string number = copied;
	if (copied.empty() || !IsPhoneNumber(number))
		return;
	ShowDialToolbar(AnsiToWide(copied), AnsiToWide(number));
}

void CMainFrame::OnChangeCbChain(HWND removed, HWND after)
{
	if (after && !m_hNextClipboardViewer)
		m_hNextClipboardViewer = after;
	else if (removed == m_hNextClipboardViewer)
		m_hNextClipboardViewer = after;
	else if (m_hNextClipboardViewer)
		::SendMessage(m_hNextClipboardViewer, WM_CHANGECBCHAIN, WPARAM(removed), LPARAM(after));
}

bool CMainFrame::ReadClipboardText(std::string &text)
{
	if (!OpenClipboard(m_hWnd))
		return false;
	// The block is the clipboard's and lives only while it is open: the text is copied before closing.
	bool found = false;
	if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
		if (const auto *bytes = static_cast<const char *>(GlobalLock(block))) {
			text = std::string(bytes, strnlen(bytes, GlobalSize(block)));
			found = true;
			GlobalUnlock(block);
		}
	}
	CloseClipboard();
	return found;
}

bool CMainFrame::IsPhoneNumber(std::string &text)
{
	std::string digits;
	digits.reserve(text.size());
	for (const char ch : text) {
		if (kWhiteSpace.find(ch) == std::string_view::npos)
			digits += ch;
	}
	text = std::move(digits);
	const OptionsInfo &options = theOptions();
	const auto length = std::int64_t(text.size());
	if (length < options.ClipMin || length > options.ClipMax)
		return false;
	// Not even with a ClipMin of 0 (an emptied settings field) is white space alone a number to dial.
	return !text.empty() && text.find_first_not_of(kDigits) == std::string::npos;
}

void CMainFrame::ShowDialToolbar(const CString &copied, const CString &number)
{
	if (!m_pToolbar)
		m_pToolbar = new ToolbarWnd(this);
	// A window that could not be made is tried again at the next detected number.
	if (!m_pToolbar->GetSafeHwnd() && !m_pToolbar->CreateTopLevel(128, WS_POPUP | WS_VISIBLE, nullptr))
		return;
	POINT cursor{};
	GetCursorPos(&cursor);
	m_pToolbar->ShowWindow(SW_SHOW);
	m_pToolbar->SetWindowPos(nullptr, cursor.x, cursor.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
	m_pToolbar->SetForegroundWindow();
	m_pToolbar->SetNumber(copied);
	// The field shows the text as copied; one it cannot hold as it is (too long for it, or with characters it
	// does not keep) would dial something else than was detected, so the number alone stands in for it.
	if (m_pToolbar->GetNumber() != copied)
		m_pToolbar->SetNumber(number);
	m_pToolbar->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	ShowTab(TAB_CALLPHONES);
	m_pToolbar->Dial();
}

void CMainFrame::EnableToolbarHangUp(bool enable)
{
	if (m_pToolbar)
		m_pToolbar->EnableHangUp(enable);
}
