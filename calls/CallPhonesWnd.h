// CCallPhonesWnd: the call tab of the main window. Five telephone lines (one Session each), the number box with
// the numbers dialled since start, the dial pad and its key sounds, the call buttons and check boxes, the two
// volume sliders and three labels that show the texts of the active line. It receives the SDK's call events
// from the main window one at a time, on the user-interface thread.
#pragma once

#include "calls/Conference.h"
#include "calls/Session.h"
#include "orvane/SkinIds.h"

#include "tavrel/Tavrel.h"
#include "uikit/UIWnd.h"
#include "win/CString.h"

#include <string>
#include <vector>

class CallLinesHost;
class CSliderCtrlEx;
class CSkinComboBox;
class CSkinButton;

class CCallPhonesWnd : public CUIWnd {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;
	enum : UINT_PTR {
		TIMER_RING_IN = 13,
		TIMER_RING_BACK = 14,
		TIMER_LINE1 = 20, // lines 1 to 5: 20 to 24
		TIMER_PRESENCE = 41,
	};
	static constexpr int LineCount = 5;
	// The three labels that show the active line's texts, IDC_STA_LINE1 to IDC_STA_LINE3 in this order.
	enum LineLabel : int { LABEL_PARTY = 1, LABEL_STATUS = 2, LABEL_TIME = 3 };

	// host: the main window's services (the main window itself, or a test's stand-in); null runs the window
	// without one, as every use checks.
	explicit CCallPhonesWnd(CallLinesHost *host = nullptr);
	~CCallPhonesWnd() override;

	void SetHost(CallLinesHost *host) { m_pHost = host; }
	CallLinesHost *GetHost() const { return m_pHost; }

	void InitWindowID() override { m_nID = IDW_CALLPHONES; }
	BOOL PreTranslateMessage(MSG *pMsg) override;

	// Labels. which: the label (LineLabel). store keeps the text in the line's record, show puts it on the label
	// whether or not line is the active line (callers decide).
	void SetLineButtonTexts();
	void SetLineText(const CString &text, int line, int which, bool show, bool store);
	void SetAllLinesText(const CString &text, int which);

	// The number box.
	CString GetComboText() const;
	void SetComboText(const CString &text);
	void ClearComboText();
	// Appends to the number; the first character after a call ended (or an incoming call came) on a free
	// active line starts a new number.
	void AppendDial(const CString &text);
	// all: empties the number and resets the texts of every line; otherwise removes its last character.
	void ClearNumber(bool all);
	void AddDialledNumber(const CString &number);

	bool IsAutoAnswerChecked() const;
	bool IsDndChecked() const;
	bool IsConferenceChecked() const;
	// 1 to 5; -1 when no line holds the event's session.
	int FindLineBySession(const SdkEvent &event) const;
	// The first line neither in call nor ringing; -1 when all five are busy.
	int FindFreeLine() const;

	// Every call event of the SDK (the main window keeps ownership).
	void OnSdkEvent(SdkEvent *event);

	// Keys typed anywhere in the main window while the call tab shows; true when the key was consumed.
	bool TranslateDialKey(MSG *pMsg);
	// The key sound of a key code, and its DTMF tone on the active line's call.
	void PlayKey(char code);
	void ShowVoicemailButton(SdkEvent *event);

	// Places a call on the active line; the callers check registration and the line.
	bool MakeCall(const CString &number);
	bool DialFromComboBox();
	// A call from a contact, a history row or the clipboard pop-up: only on a free active line.
	bool DialNumber(const CString &number);
	// Answers the ringing active line; false when it is not ringing.
	bool AnswerCall();
	// Ends the active line's call (or rejects its ringing call with 486).
	void HangUpActive();
	// Sign-out: every busy line is hung up or rejected and recorded; no text changes.
	void HangUpAll();
	// Hands the line's call to the main window as a history entry; the line's end is stamped now.
	void AddHistoryRecord(int line);

	// The number and the URI a history entry of this number gets, for the account's server and port: a number
	// at the account's own server keeps only its user part; one at another server is kept whole.
	struct HistoryParty {
		std::string number;
		std::string uri;
	};
	static HistoryParty HistoryPartyOf(const std::string &number, const std::string &proxyServer, int proxyPort);

	// Line switching and the hold, transfer and conference states that follow a call's connection or end.
	void SelectLine(int line);
	void EnableHold(bool enable);
	void SetHoldCheck(bool check);
	void EnableTransfer(bool enable);
	void UpdateHoldButtons();
	void JoinConference(int line);
	// Shown in the active line's status label, not stored; empty: the conference summary, if one is on.
	void ShowConferenceText(const CString &text);
	void StartRecord(int session, bool all);
	void StopRecord(int session, bool all);
	bool IsRecording() const { return m_recording; }
	void RefreshVolumeSliders();

	// Hold and take off hold: every line of the conference in conference mode, otherwise the active line.
	void HoldActive();
	void UnholdActive();
	void MuteMicrophone();
	void MuteSpeaker();
	// Sign-out: the conference box unchecked, its list and caption emptied.
	void ClearConference();

	// Video on the active line; SendVideo is false when the line is not in call or the SDK refuses.
	bool SendVideo(bool on);
	bool IsActiveLineVideoCall() const;
	void ShowActiveLineVideo();

	// The number as the SDK gets it: in ANSI, white space removed.
	static std::string DialString(const CString &number);
	// The first character of a transfer target that could add URI parameters or headers to the REFER; 0 when
	// there is none.
	static char RefusedTargetChar(const std::string &target);
	// A transfer request's target is called only when it is a SIP or telephone URI.
	static bool IsAcceptableReferTarget(const std::string &target);

	// The one-second timer of a line's running call time.
	void StartCallTimer(int line);
	void KillCallTimer(int line);

	int GetActiveLine() const { return m_activeLine; }
	Session &GetSession(int line) { return m_lines[line]; }
	const Session &GetSession(int line) const { return m_lines[line]; }
	const std::vector<std::string> &GetDialledNumbers() const { return m_dialledNumbers; }
	const CString &GetLastNumber() const { return m_lastNumber; }
	bool GetClearNumberMark() const { return m_clearNumber != 0; }
	void SetClearNumberMark(bool set) { m_clearNumber = set ? 1 : 0; }
	Conference &GetConference() { return m_conference; }

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	afx_msg LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
	afx_msg void OnBtnClear();
	afx_msg void OnBtnDigit(UINT nID);
	afx_msg void OnBtnVoicemail();
	afx_msg void OnDropDownNumbers();
	afx_msg void OnBtnDial();
	afx_msg void OnBtnHangUp();
	afx_msg void OnLineButton(UINT nID);
	afx_msg void OnBtnHold();
	afx_msg void OnTransfer();
	afx_msg void OnConference();
	afx_msg void OnBtnRecord();
	DECLARE_MESSAGE_MAP()

private:
	void OnRegistered(SdkEvent *event);
	void OnRegisterFailed(SdkEvent *event);
	void OnIncomingCall(SdkEvent *event);
	void OnTrying(SdkEvent *event);
	void OnRinging(SdkEvent *event);
	void OnCallConnected(SdkEvent *event);
	void OnCallFailed(SdkEvent *event);
	void OnCallClosed(SdkEvent *event);
	void OnRemoteHold(SdkEvent *event);
	void OnRemoteUnhold(SdkEvent *event);
	void OnReferReceived(SdkEvent *event);
	void OnTransferProgress(SdkEvent *event);
	void OnTransferTrying(SdkEvent *event);
	void OnTransferSucceeded(SdkEvent *event);
	void OnTransferFailed(SdkEvent *event);
	// The user unchecked the transfer box: the number box's text is the target.
	void SendTransfer(Session &active);
	// A transfer that cannot go on: the text shown, the call taken off hold, the box unchecked.
	void AbandonTransfer(Session &active, const CString &text);
	void AutoAnswer(int line, SdkEvent *event);
	void OnLineConnected(int line);
	void OnLineEnded(int line, int session);
	// Stops the line's call time, records it, frees it and tidies up after it.
	void EndLine(int line);
	// The busy line that holds the event's call; -1 for a call that is gone or never had a line.
	int FindCallLine(const SdkEvent &event) const;
	// The status of the event's call line, kept and shown while it is the active line; nothing for a call that has
	// no line.
	void SetCallStatus(const SdkEvent &event, const CString &status);
	bool IsConferenceMode() const;
	// Ctrl+V outside the number box: the clipboard's text joins the number.
	void PasteNumber();
	bool IsLine(int line) const { return line >= 1 && line <= LineCount; }
	bool IsInNumberBox() const;
	// The user is typing the target of a transfer: the active call is held and waits for the number.
	bool IsComposingTransfer() const;
	bool TranslateKey(const MSG &msg);
	CSkinComboBox *NumberBox() const;
	CSkinButton *Button(UINT id) const;
	bool IsChecked(UINT id) const;
	TAVREL_HANDLE Handle() const;
	bool IsRegistered() const;

	CallLinesHost *m_pHost = nullptr;
	CSliderCtrlEx *m_pMicSlider = nullptr;
	CSliderCtrlEx *m_pSpeakerSlider = nullptr;
	int m_clearNumber = 0;
	int m_activeLine = 1;
	Session m_lines[LineCount + 1];
	std::vector<std::string> m_dialledNumbers;
	CString m_lastNumber;
	Conference m_conference;
	bool m_recording = false;
};
