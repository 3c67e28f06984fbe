/*
 * Runs self-owning slide-in notification pop-ups. Every instance registers itself in a shared list
 * from construction to destruction. The caller creates the window, then sets the skin and the
 * font, then calls Show. From there, timers drive the pop-up through sliding in, waiting and
 * sliding out. At the end it closes itself, and PostNcDestroy deletes the object and tells the
 * parent.
 */
#include "contacts/TaskbarNotifier.h"

#include "win/DC.h"
#include "win/Gdi.h"
#include "win/MessageMap.h"
#include "win/PaintDC.h"
#include "win/Region.h"

#include <algorithm>

namespace {

// With a 1 ms hover time, WM_MOUSEHOVER arrives almost as soon as the pointer rests, so the hover
// font shows at once.
constexpr UINT kHoverTimeMs = 1;
// A 24-bit DIB row holds blue, green, red per pixel, which is why GenerateRegion reads red from
// pixel[2].
constexpr int kBytesPerPixel = 3;
constexpr UINT kTextFormat = DT_CENTER | DT_WORDBREAK | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kPlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// Built on first use. The constructor adds to it and the destructor removes from it, so it holds
// exactly the live objects in creation order.
std::vector<CTaskbarNotifier *> &Notifiers()
{
	static std::vector<CTaskbarNotifier *> notifiers;
	return notifiers;
}

// Where the taskbar is, from the work area against the screen: the first test that holds wins.
CTaskbarNotifier::Direction TaskbarEdge(const CRect &work, int screenWidth, int screenHeight)
{
	if (work.Width() < screenWidth)
		return work.left == 0 ? CTaskbarNotifier::FROM_RIGHT : CTaskbarNotifier::FROM_LEFT;
	if (work.Height() < screenHeight && work.top != 0)
		return CTaskbarNotifier::FROM_TOP;
	return CTaskbarNotifier::FROM_BOTTOM;
}

CRect WorkArea()
{
	CRect work;
	SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
	return work;
}

void BuildFont(CFont &font, const LOGFONTW &base, int style)
{
	// Face and size come from the base font; only weight, italic and underline follow the style
	// bits, so 5 (bold and underline) gives a bold underlined font.
	LOGFONTW description = base;
	description.lfWeight = (style & CTaskbarNotifier::kStyleBold) ? FW_BOLD : FW_NORMAL;
	description.lfItalic = (style & CTaskbarNotifier::kStyleItalic) ? 1 : 0;
	description.lfUnderline = (style & CTaskbarNotifier::kStyleUnderline) ? 1 : 0;
	// Deleting first lets a later SetTextFont rebuild the same CFont objects.
	font.DeleteObject();
	font.CreateFontIndirect(&description);
}

} // namespace

BEGIN_MESSAGE_MAP(CTaskbarNotifier, CWnd)
	ON_WM_CREATE()
	ON_WM_ERASEBKGND()
	ON_WM_PAINT()
	ON_WM_MOUSEMOVE()
	ON_WM_MOUSEHOVER()
	ON_WM_MOUSELEAVE()
	ON_WM_SETCURSOR()
	ON_WM_LBUTTONUP()
	ON_WM_TIMER()
END_MESSAGE_MAP()

CTaskbarNotifier::CTaskbarNotifier() { Notifiers().push_back(this); }

CTaskbarNotifier::~CTaskbarNotifier()
{
	std::vector<CTaskbarNotifier *> &notifiers = Notifiers();
	notifiers.erase(std::remove(notifiers.begin(), notifiers.end(), this), notifiers.end());
}

// Returns a copy, so a caller can walk the list while notifiers delete themselves.
std::vector<CTaskbarNotifier *> CTaskbarNotifier::Existing() { return Notifiers(); }

// The window starts with zero size; PlaceAtCurrent sizes it to the bitmap. The raw parent HWND is
// kept apart so PostNcDestroy can still use it.
BOOL CTaskbarNotifier::Create(CWnd *parent)
{
	m_pParent = parent;
	m_hParentWnd = parent ? parent->GetSafeHwnd() : nullptr;
	return CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 0, 0, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

int CTaskbarNotifier::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	m_hHandCursor = LoadCursor(nullptr, IDC_HAND);
	return 0;
}

BOOL CTaskbarNotifier::OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message)
{
	// Over the pop-up the pointer is a hand, as over a link.
	if (nHitTest == HTCLIENT) {
		SetCursor(m_hHandCursor);
		return TRUE;
	}
	return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// The parent handle is copied to a local before delete this; after the delete no member may be
// touched.
void CTaskbarNotifier::PostNcDestroy()
{
	const HWND parent = m_hParentWnd;
	CWnd::PostNcDestroy();
	delete this;
	if (parent)
		::PostMessage(parent, WM_NOTIFIER_GONE);
}

// The sizes are reset first, so a failed load leaves them at 0.
BOOL CTaskbarNotifier::SetSkin(UINT bitmapId, int red, int green, int blue)
{
	m_skin.DeleteObject();
	m_nBitmapWidth = m_nBitmapHeight = 0;
	if (!m_skin.LoadBitmap(bitmapId))
		return FALSE;
	BITMAP info;
	m_skin.GetBitmap(&info);
	m_nBitmapWidth = int(info.bmWidth);
	m_nBitmapHeight = int(info.bmHeight);
	// The text rectangle becomes the whole bitmap, so SetTextRect only has effect when called
	// after SetSkin.
	m_rcText.SetRect(0, 0, m_nBitmapWidth, m_nBitmapHeight);
	// One kNoTransparency component is enough to keep the window rectangular.
	if (red != kNoTransparency && green != kNoTransparency && blue != kNoTransparency) {
		m_hRegion = GenerateRegion(m_skin, red, green, blue);
		// The window owns the region once it is set.
		if (m_hRegion)
			SetWindowRgn(m_hRegion, TRUE);
	}
	return TRUE;
}

HRGN CTaskbarNotifier::GenerateRegion(HBITMAP bitmap, int red, int green, int blue)
{
	BITMAP info;
	if (!bitmap || !GetObject(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
		return nullptr;
	// A width of a multiple of 4 pixels makes 24-bit rows need no padding.
	const int width = int(info.bmWidth) / 4 * 4;
	const int height = int(info.bmHeight);
	if (width == 0)
		return nullptr;
	BITMAPINFO header;
	header.bmiHeader.biWidth = width;
	// A negative height asks for top-down rows, so row y matches window row y.
	header.bmiHeader.biHeight = -height;
	header.bmiHeader.biBitCount = 24;
	std::vector<BYTE> pixels(size_t(width) * size_t(height) * kBytesPerPixel);
	HDC screen = GetDC(nullptr);
	// GetDIBits returns the count of rows copied; anything short of all of them yields no region.
	const int rows = GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &header, DIB_RGB_COLORS);
	ReleaseDC(nullptr, screen);
	if (rows != height)
		return nullptr;
	HRGN region = CreateRectRgn(0, 0, width, height);
	if (!region)
		return nullptr;
	for (int y = 0; y < height; ++y) {
		for (int x = 0; x < width; ++x) {
			// Example: x 2, y 1, width 100 gives byte offset (100 + 2) * 3 = 306.
			const BYTE *pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * kBytesPerPixel];
			if (pixel[2] != red || pixel[1] != green || pixel[0] != blue)
				continue;
			HRGN dot = CreateRectRgn(x, y, x + 1, y + 1);
			// Each pixel is visited once and starts inside the rectangle, so XOR with its 1x1
			// region cuts it out.
			CombineRgn(region, region, dot, RGN_XOR);
			DeleteObject(dot);
		}
	}
	return region;
}

void CTaskbarNotifier::SetTextFont(const wchar_t *face, int pointSize, int normalStyle, int hoverStyle)
{
	CFont base;
	// CreatePointFont takes tenths of a point, so 90 means 9 pt.
	base.CreatePointFont(pointSize, face);
	LOGFONTW description;
	base.GetLogFont(&description);
	BuildFont(m_normalFont, description, normalStyle);
	BuildFont(m_hoverFont, description, hoverStyle);
}

void CTaskbarNotifier::SetTextColor(COLORREF normal, COLORREF hover)
{
	m_crNormalText = normal;
	m_crHoverText = hover;
	Redraw();
}

void CTaskbarNotifier::Redraw()
{
	if (!GetSafeHwnd())
		return;
	Invalidate(TRUE);
	UpdateWindow();
}

void CTaskbarNotifier::Show(const CString &text, UINT slideInMs, UINT waitMs, UINT slideOutMs)
{
	m_strText = text;
	// The text is kept even before Create; timing and position need the window.
	if (!GetSafeHwnd())
		return;
	m_nSlideInMs = slideInMs;
	m_nWaitMs = waitMs;
	m_nSlideOutMs = slideOutMs;
	const CRect work = WorkArea();
	const Direction edge = TaskbarEdge(work, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
	switch (m_nState) {
	case STATE_IDLE: {
		ShowWindow(SW_SHOW);
		const bool sideways = edge == FROM_LEFT || edge == FROM_RIGHT;
		// A bitmap smaller than one move (or none) still slides in one step, never a division by zero.
		const UINT steps = UINT(std::max(1, (sideways ? m_nBitmapWidth : m_nBitmapHeight) / m_nIncrement));
		m_nDirection = edge;
		m_nSlideInStepMs = m_nSlideInMs / steps;
		m_nSlideOutStepMs = m_nSlideOutMs / steps;
		// Each start position lies just outside the work area on the taskbar's side, aligned with
		// the work area's far corner.
		switch (edge) {
		case FROM_RIGHT:
			m_nStartX = work.right;
			m_nStartY = work.bottom - m_nBitmapHeight;
			break;
		case FROM_LEFT:
			m_nStartX = work.left - m_nBitmapWidth;
			m_nStartY = work.bottom - m_nBitmapHeight;
			break;
		case FROM_TOP:
			m_nStartX = work.right - m_nBitmapWidth;
			m_nStartY = work.top - m_nBitmapHeight;
			break;
		case FROM_BOTTOM:
			m_nStartX = work.right - m_nBitmapWidth;
			m_nStartY = work.bottom;
			break;
		}
		m_nCurrentX = m_nStartX;
		m_nCurrentY = m_nStartY;
		// The state stays idle until the first tick sets it, so a second Show before then starts
		// over from the edge.
		SetTimer(TIMER_SLIDE_IN, m_nSlideInStepMs);
		break;
	}
	// While sliding in, only the text is repainted; the slide keeps its pace.
	case STATE_SLIDING_IN:
		Redraw();
		break;
	case STATE_WAITING:
		Redraw();
		// Killing and re-setting the timer restarts the full wait.
		KillTimer(TIMER_WAIT);
		SetTimer(TIMER_WAIT, m_nWaitMs);
		break;
	case STATE_SLIDING_OUT:
		KillTimer(TIMER_SLIDE_OUT);
		SetTimer(TIMER_WAIT, m_nWaitMs);
		// Jumps back to the fully shown position, which is the slide-in end point (start position
		// minus the bitmap size toward the screen).
		switch (m_nDirection) {
		case FROM_RIGHT:
			m_nCurrentX = work.right - m_nBitmapWidth;
			break;
		case FROM_LEFT:
			m_nCurrentX = work.left;
			break;
		case FROM_TOP:
			m_nCurrentY = work.top;
			break;
		case FROM_BOTTOM:
			m_nCurrentY = work.bottom - m_nBitmapHeight;
			break;
		}
		PlaceAtCurrent();
		Redraw();
		break;
	}
}

void CTaskbarNotifier::Hide()
{
	switch (m_nState) {
	case STATE_SLIDING_IN:
		KillTimer(TIMER_SLIDE_IN);
		break;
	case STATE_WAITING:
		KillTimer(TIMER_WAIT);
		break;
	case STATE_SLIDING_OUT:
		KillTimer(TIMER_SLIDE_OUT);
		break;
	}
	// Hide leaves the window in existence; a later Show slides in again from the edge.
	MoveWindow(0, 0, 0, 0);
	ShowWindow(SW_HIDE);
	m_nState = STATE_IDLE;
}

void CTaskbarNotifier::PlaceAtCurrent()
{
	// These flags keep the pop-up from taking activation or changing z-order as it moves.
	SetWindowPos(nullptr, m_nCurrentX, m_nCurrentY, m_nBitmapWidth, m_nBitmapHeight, kPlaceFlags);
}

void CTaskbarNotifier::OnTimer(UINT_PTR nIDEvent)
{
	switch (nIDEvent) {
	case TIMER_SLIDE_IN:
		OnSlideInStep();
		break;
	case TIMER_WAIT:
		// The wait timer fires once, and the periodic slide-out timer takes over.
		KillTimer(TIMER_WAIT);
		SetTimer(TIMER_SLIDE_OUT, m_nSlideOutStepMs);
		break;
	case TIMER_SLIDE_OUT:
		OnSlideOutStep();
		break;
	default:
		CWnd::OnTimer(nIDEvent);
		break;
	}
}

void CTaskbarNotifier::OnSlideInStep()
{
	m_nState = STATE_SLIDING_IN;
	bool over = false;
	switch (m_nDirection) {
	case FROM_TOP:
		// The end test runs before the move. Example from the bottom with a start y of 1040,
		// height 100 and an increment of 2: 50 moves reach 940, and the next tick only switches to
		// waiting.
		over = m_nCurrentY - m_nStartY >= m_nBitmapHeight;
		if (!over)
			m_nCurrentY += m_nIncrement;
		break;
	case FROM_LEFT:
		over = m_nCurrentX - m_nStartX >= m_nBitmapWidth;
		if (!over)
			m_nCurrentX += m_nIncrement;
		break;
	case FROM_RIGHT:
		over = !(m_nCurrentX > m_nStartX - m_nBitmapWidth);
		if (!over)
			m_nCurrentX -= m_nIncrement;
		break;
	case FROM_BOTTOM:
		over = !(m_nCurrentY > m_nStartY - m_nBitmapHeight);
		if (!over)
			m_nCurrentY -= m_nIncrement;
		break;
	}
	if (over) {
		KillTimer(TIMER_SLIDE_IN);
		SetTimer(TIMER_WAIT, m_nWaitMs);
		m_nState = STATE_WAITING;
	}
	PlaceAtCurrent();
}

void CTaskbarNotifier::OnSlideOutStep()
{
	m_nState = STATE_SLIDING_OUT;
	bool over = false;
	switch (m_nDirection) {
	case FROM_TOP:
		// Sliding out moves back until the window is at or past its start position again.
		over = !(m_nCurrentY > m_nStartY);
		if (!over)
			m_nCurrentY -= m_nIncrement;
		break;
	case FROM_LEFT:
		over = !(m_nCurrentX > m_nStartX);
		if (!over)
			m_nCurrentX -= m_nIncrement;
		break;
	case FROM_RIGHT:
		over = !(m_nCurrentX < m_nStartX);
		if (!over)
			m_nCurrentX += m_nIncrement;
		break;
	case FROM_BOTTOM:
		over = !(m_nCurrentY < m_nStartY);
		if (!over)
			m_nCurrentY += m_nIncrement;
		break;
	}
	if (over) {
		KillTimer(TIMER_SLIDE_OUT);
		// Hide kills the timers and resets the state before the window is closed below.
		Hide();
	}
	PlaceAtCurrent();
	// Closing destroys the window, and PostNcDestroy deletes this object: nothing may follow.
	if (over)
		SendMessage(WM_CLOSE);
}

BOOL CTaskbarNotifier::OnEraseBkgnd(CDC *pDC)
{
	CDC memory;
	// The skin is painted as the background. TRUE is returned even without a skin, so the default
	// erase never paints over it.
	if (pDC && m_skin.GetSafeHandle() && memory.CreateCompatibleDC(pDC)) {
		CBitmap *previous = memory.SelectObject(&m_skin);
		pDC->BitBlt(0, 0, m_nBitmapWidth, m_nBitmapHeight, &memory, 0, 0, SRCCOPY);
		memory.SelectObject(previous);
	}
	return TRUE;
}

void CTaskbarNotifier::OnPaint()
{
	CPaintDC dc(this);
	CFont &font = m_bHovering ? m_hoverFont : m_normalFont;
	// The font is selected only once SetTextFont has created it; otherwise the DC's default font
	// draws the text.
	CFont *previous = font.GetSafeHandle() ? dc.SelectObject(&font) : nullptr;
	dc.SetTextColor(m_bHovering ? m_crHoverText : m_crNormalText);
	// The text is drawn transparently over the skin that OnEraseBkgnd painted; Redraw's
	// Invalidate(TRUE) makes the erase come first.
	dc.SetBkMode(TRANSPARENT);
	CRect text = m_rcText;
	dc.DrawText(m_strText, &text, kTextFormat);
	if (previous)
		dc.SelectObject(previous);
}

void CTaskbarNotifier::OnMouseMove(UINT nFlags, CPoint point)
{
	TRACKMOUSEEVENT track;
	track.dwFlags = TME_HOVER | TME_LEAVE;
	track.hwndTrack = GetSafeHwnd();
	track.dwHoverTime = kHoverTimeMs;
	// Each hover or leave notice ends the tracking, so every move re-arms it.
	TrackMouseEvent(&track);
	CWnd::OnMouseMove(nFlags, point);
}

void CTaskbarNotifier::OnMouseHover(UINT, CPoint)
{
	if (m_bHovering)
		return;
	m_bHovering = 1;
	Redraw();
}

void CTaskbarNotifier::OnMouseLeave()
{
	if (!m_bHovering)
		return;
	m_bHovering = 0;
	Redraw();
}

void CTaskbarNotifier::OnLButtonUp(UINT nFlags, CPoint point)
{
	// The click is posted, so the parent handles it after this handler returns, and only while the
	// parent window still exists.
	if (m_pParent && m_pParent->GetSafeHwnd())
		m_pParent->PostMessage(WM_NOTIFIER_CLICKED, 0, 0);
	CWnd::OnLButtonUp(nFlags, point);
}
