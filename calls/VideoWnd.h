// CVideoWnd: the top-level window of the video calls: the remote party's picture in its remote area, the local
// camera picture in its local area (the SDK draws into both, given their handles), and the switch that sends
// video on the active line.
//
// The main window owns it as a member, creates it hidden and shows and hides it (its camera button); the window
// lays its remote area out by the chosen resolution's aspect ratio, keeps its own 450:390 proportion, and starts
// the local picture shortly after it is shown and stops it shortly after it is hidden (timers 30 and 31).
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

class CVideoWnd : public CUIWnd {
public:
	using enum SkinIds::Id;
	enum : UINT {
		TIMER_START_LOCAL = 30,
		TIMER_STOP_LOCAL = 31,
	};
	static constexpr UINT kStartLocalDelayMs = 200;
	static constexpr UINT kStopLocalDelayMs = 150;
	// The outer proportion every move or resize keeps: height = width * 390 / 450.
	static constexpr int kShapeWidth = 450;
	static constexpr int kShapeHeight = 390;
	// The remote area: its top below the title band, and the height the window keeps below and around it.
	static constexpr int kRemoteTop = 27;
	static constexpr int kRemoteHeightMargin = 143;

	CVideoWnd();
	~CVideoWnd() override;

	void InitWindowID() override { m_nID = IDW_VIDEO; }
	// The main window owns the object.
	void PostNcDestroy() override {}

	// Shows the window (the local picture follows after timer 30); nothing when it is shown already.
	void ShowVideo();
	// Hides the window (the local picture stops after timer 31), also when it is hidden already.
	void HideVideo();
	bool IsShown() const { return m_bShown; }
	// The drawing targets the SDK is given; null when the area does not exist.
	HWND GetLocalVideoWnd() const;
	HWND GetRemoteVideoWnd() const;
	// Both areas repainted, their backgrounds erased.
	void InvalidateVideo();
	void SetSendVideoButton(bool on);
	// Places the remote area by the VideoResolution option's aspect ratio, centred; any other index changes nothing.
	void LayoutVideo();

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnSize(UINT nType, int cx, int cy);
	afx_msg void OnWindowPosChanging(WINDOWPOS *lpwndpos);
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	afx_msg void OnSendVideo();
	afx_msg void OnBtnClose();
	DECLARE_MESSAGE_MAP()

private:
	HWND ControlHandle(UINT id) const;
	void SetCaption(UINT id, int key);

	bool m_bShown = false;
};
