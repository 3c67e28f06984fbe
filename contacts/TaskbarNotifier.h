// CTaskbarNotifier: a borderless pop-up that slides out of the screen edge where the taskbar is, shows a text
// over a bitmap for a while, slides back and deletes itself. Its look is a bitmap resource with one colour cut
// out of the window's region; it draws its text itself, bold (or as the hover style says) under the pointer.
//
// Allocate it with new and keep no pointer: after the slide-out it closes and deletes itself, also when its
// parent goes first. A click posts WM_USER+123 to the parent and changes nothing else.
#pragma once

#include "win/Bitmap.h"
#include "win/Cursor.h"
#include "win/Font.h"
#include "win/Wnd.h"

#include <vector>

class CTaskbarNotifier : public CWnd {
public:
	static constexpr UINT WM_NOTIFIER_CLICKED = WM_USER + 123;
	// Posted to the parent once the notifier has deleted itself (a parent that went first gets nothing).
	static constexpr UINT WM_NOTIFIER_GONE = WM_USER + 124;
	enum Timer : UINT_PTR { TIMER_SLIDE_IN = 1, TIMER_WAIT = 2, TIMER_SLIDE_OUT = 3 };
	enum State : int { STATE_IDLE = 0, STATE_SLIDING_IN = 1, STATE_WAITING = 2, STATE_SLIDING_OUT = 3 };
	// Where the window slides from (the taskbar's edge).
	enum Direction : int { FROM_TOP = 1, FROM_LEFT = 2, FROM_RIGHT = 3, FROM_BOTTOM = 4 };
	static constexpr int kIncrement = 2;
	// Font style bits of SetTextFont.
	static constexpr int kStyleBold = 1;
	static constexpr int kStyleItalic = 2;
	static constexpr int kStyleUnderline = 4;
	// A colour component of SetSkin that turns transparency off.
	static constexpr int kNoTransparency = -1;

	CTaskbarNotifier();
	~CTaskbarNotifier() override;

	BOOL Create(CWnd *parent);
	// False when the bitmap resource does not load (the size stays 0).
	BOOL SetSkin(UINT bitmapId, int red, int green, int blue);
	void SetTextFont(const wchar_t *face, int pointSize, int normalStyle, int hoverStyle);
	void SetTextColor(COLORREF normal, COLORREF hover);
	void SetTextRect(const RECT &rect) { m_rcText = rect; }
	// Slides in (from idle), or replaces the text and, while waiting or sliding out, waits again fully shown.
	void Show(const CString &text, UINT slideInMs, UINT waitMs, UINT slideOutMs);
	void Hide();
	// The bitmap's pixels of the transparent colour cut out of a rectangle as wide as the bitmap cut down to a
	// multiple of 4 pixels; null when the pixels cannot be read.
	static HRGN GenerateRegion(HBITMAP bitmap, int red, int green, int blue);

	int GetState() const { return m_nState; }
	int GetDirection() const { return m_nDirection; }
	const CString &GetText() const { return m_strText; }
	CSize GetBitmapSize() const { return CSize(m_nBitmapWidth, m_nBitmapHeight); }
	bool IsHovering() const { return m_bHovering != 0; }
	// Every notifier that exists now, oldest first (they own themselves; nothing else holds them).
	static std::vector<CTaskbarNotifier *> Existing();

protected:
	void PostNcDestroy() override;
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg BOOL OnEraseBkgnd(CDC *pDC);
	afx_msg void OnPaint();
	afx_msg void OnMouseMove(UINT nFlags, CPoint point);
	afx_msg void OnMouseHover(UINT nFlags, CPoint point);
	afx_msg void OnMouseLeave();
	afx_msg BOOL OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message);
	afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	DECLARE_MESSAGE_MAP()

private:
	void PlaceAtCurrent();
	void Redraw();
	void OnSlideInStep();
	void OnSlideOutStep();

	CWnd *m_pParent = nullptr;
	HWND m_hParentWnd = nullptr;
	CFont m_normalFont;
	CFont m_hoverFont;
	COLORREF m_crNormalText = RGB(133, 146, 181);
	COLORREF m_crHoverText = RGB(10, 36, 106);
	HCURSOR m_hHandCursor = nullptr;
	CBitmap m_skin;
	HRGN m_hRegion = nullptr;
	CRect m_rcText;
	int m_nBitmapWidth = 0;
	int m_nBitmapHeight = 0;
	CString m_strText;
	int m_bHovering = 0;
	int m_nState = STATE_IDLE;
	UINT m_nSlideInMs = 0;
	UINT m_nWaitMs = 0;
	UINT m_nSlideOutMs = 0;
	UINT m_nSlideInStepMs = 0;
	UINT m_nSlideOutStepMs = 0;
	int m_nStartX = 0;
	int m_nStartY = 0;
	int m_nCurrentX = 0;
	int m_nCurrentY = 0;
	int m_nDirection = 0;
	int m_nIncrement = kIncrement;
};
