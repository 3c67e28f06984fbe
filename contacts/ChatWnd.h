// CChatWnd: the chat window of one contact, a top-level window with a title, a transcript and a typing box.
// Enter (or Alt+S) in the typing box sends the text as an out-of-dialog MESSAGE; received messages are added
// by the contacts tree. The transcript lives as long as the window: blocks of a header line ("name <address>
// says:") and message lines indented by two blanks, one empty line between blocks, lines ending in CR LF.
//
// The window belongs to the main window's list of chat windows (ChatHost) from before its creation until it is
// closed for good (its contact deleted or offline, sign-out, WM_CLOSE); it then deletes itself. The close
// button only hides it. It points at its contact's record, which the contacts tree owns; for a sender who is
// not a contact it owns the record made for them, which goes with the window.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

#include <memory>
#include <string>

struct ContactItemData;
class ChatHost;

class CChatWnd : public CUIWnd {
public:
	using enum SkinIds::Id;
	static constexpr UINT kTitleAndIconResource = 128;
	static constexpr DWORD kTopLevelStyle = WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX;
	// The longest text sent, in ANSI bytes.
	static constexpr size_t kMaxSendBytes = 1024;
	// The language text (CHAT_WND) shown in place of a received message the SDK's buffer could not hold whole.
	static constexpr int kTooLongReceivedText = 31003;
	static constexpr UINT kAltSKey = 'S';
	// Posted to the window's watcher when the user hides it or it is closed for good: its place is free.
	static constexpr UINT WM_CHAT_CLOSED = WM_APP + 0x43;

	explicit CChatWnd(ChatHost *host = nullptr);
	~CChatWnd() override;
	void InitWindowID() override { m_nID = IDW_CHAT; }

	// Made, listed with the host, bound to the contact and created top-level; null when the creation failed
	// (the window is then neither listed nor alive). owned: the record of a sender who is not a contact (the
	// window keeps it), or null when contact belongs to the tree.
	static CChatWnd *Open(ChatHost *host, ContactItemData *contact, std::unique_ptr<ContactItemData> owned = {});

	// The window (the contacts tree) told by WM_CHAT_CLOSED when this one is hidden or goes.
	void SetWatcher(HWND watcher) { m_hWatcher = watcher; }

	// A null record is ignored.
	void SetContact(ContactItemData *contact);
	ContactItemData *GetContact() const { return m_pContact; }
	bool OwnsContact() const { return m_ownedContact != nullptr; }
	// The record's SIP URI in ANSI; empty without record.
	std::string GetContactUri() const;
	void UpdateTitle();
	// Sends the typed text (nothing unless registered and not empty); over kMaxSendBytes it says so instead.
	void SendChatMessage();
	// sender: the address as the SDK gave it (ANSI, without "sip:"); body: UTF-8.
	void AppendReceivedMessage(const std::string &sender, const std::string &body);
	// A received message that was cut by the SDK's buffer: the block shows kTooLongReceivedText instead.
	void AppendRefusedMessage(const std::string &sender);
	// The transcript as the window holds it.
	const CString &GetTranscript() const { return m_strTranscript; }
	bool IsOwnBlock() const { return m_bOwnBlock; }

	// Only the text of the innermost last span element of a body remains.
	static std::string StripSpanMarkup(const std::string &text);

	BOOL PreTranslateMessage(MSG *pMsg) override;

protected:
	void PostNcDestroy() override;
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
	afx_msg void OnClose();
	afx_msg void OnBtnClose();
	DECLARE_MESSAGE_MAP()

private:
	CString OwnHeaderName() const;
	CString ReceivedHeaderName(const std::string &sender) const;
	// Adds a line to the transcript, under a new header when the writer changes.
	void AppendLine(bool own, const CString &headerName, const CString &text);
	void ShowTranscript();
	void FocusTypingBox();
	void TellWatcher();

	ChatHost *m_pHost = nullptr;
	ContactItemData *m_pContact = nullptr;
	std::unique_ptr<ContactItemData> m_ownedContact;
	bool m_bOwnBlock = false;
	// The transcript's text, kept here as written (CR LF line ends), whatever the box makes of its lines.
	CString m_strTranscript;
	bool m_bDeleting = false;
	HWND m_hWatcher = nullptr;
};
