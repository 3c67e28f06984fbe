/*
 * Implements a scroll bar window whose state lives in Impl. Range, page, position, end-button
 * lengths and per-state images are set through the public methods and ScrollBarAccess, and each of
 * these invalidates the bar. ScrollBarFace paints from that state. GetThumbRect derives the thumb
 * from it and serves both painting and hit-testing. DefWindowProc records the pressed part and the
 * hover, and reports line, page, thumb-track and end-scroll actions to the parent as WM_VSCROLL or
 * WM_HSCROLL. Only SetScrollPos moves the position, so the parent has to call it in answer.
 */
#include "uikit/ScrollBarEx.h"

#include "uikit/private/ScrollBarAccess.h"
#include "uikit/private/StatePainter.h"
#include "win/layers_only/GdiObjects.h"
#include "win/layers_only/QtBridge.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

struct CScrollBarEx::Impl {
	// Set from SBS_VERT in Create, and vertical by default.
	bool vertical = true;
	// Lengths in pixels of the end buttons along the bar's axis. The setters keep them at zero or
	// more.
	int topButton = 16;
	int bottomButton = 16;
	int minPos = 0;
	// The range is inclusive, and SetScrollRange keeps maxPos at or above minPos.
	int maxPos = 0;
	// A page of 0, or one at least as large as the span, hides the thumb.
	int page = 0;
	// SetScrollPos keeps this between minPos and maxPos - page + 1.
	int pos = 0;
	// Indexed by ImageState. A null entry is replaced by the normal state's image when painting.
	QImage background[uikit::StateCount];
	QImage thumb[uikit::StateCount];
	// Mouse: what the press hit, and for a thumb drag where in the thumb it was taken.
	enum class Part { None, TopButton, BottomButton, PageUp, PageDown, Thumb } pressed = Part::None;
	// Kept through a drag so the thumb's start stays at this distance behind the pointer instead
	// of jumping to it.
	int grabOffset = 0;
	// True from the first mouse move until WM_MOUSELEAVE, and it selects the highlight state.
	bool hot = false;
};

namespace uikit {

namespace {

// The image stretched along the bar's axis to length, its first head and last tail pixels kept as they are.
QImage stretchEnds(const QImage &image, const QSize &size, int head, int tail, bool vertical)
{
	if (image.isNull() || size.isEmpty())
		return QImage();
	const int sourceLength = vertical ? image.height() : image.width();
	// The ends are clamped so that together they never exceed the source length.
	head = std::clamp(head, 0, sourceLength);
	tail = std::clamp(tail, 0, sourceLength - head);
	const int length = vertical ? size.height() : size.width();
	// When the ends do not fit, they share the target in proportion. For example, head 16, tail 16
	// and length 20 give head 10 and tail 10, and the middle part is then skipped.
	if (head + tail > length) {
		const int total = head + tail;
		head = length * head / std::max(1, total);
		tail = length - head;
	}
	QImage out(size, QImage::Format_RGB32);
	// Black shows wherever nothing is drawn, such as a target middle with no source middle. The
	// opaque format also puts transparent source pixels over black.
	out.fill(Qt::black);
	QPainter p(&out);
	auto part = [&](int from, int count, int to, int toCount) {
		if (count <= 0 || toCount <= 0)
			return;
		if (vertical)
			p.drawImage(QRect(0, to, size.width(), toCount), image, QRect(0, from, image.width(), count));
		else
			p.drawImage(QRect(to, 0, toCount, size.height()), image, QRect(from, 0, count, image.height()));
	};
	part(0, head, 0, head);
	// Only the middle is stretched, from the source's middle span to the target's.
	part(head, sourceLength - head - tail, head, length - head - tail);
	part(sourceLength - tail, tail, length - tail, tail);
	return out;
}

} // namespace

int ScrollBarAccess::TrackLength(const CScrollBarEx &bar, int length)
{
	// The room between the end buttons, never negative.
	return std::max(0, length - bar.m_impl->topButton - bar.m_impl->bottomButton);
}

void ScrollBarAccess::SetImages(CScrollBarEx &bar, const QImage background[StateCount], const QImage thumb[StateCount])
{
	for (int i = 0; i < StateCount; ++i) {
		// A null array clears that set of images, which leaves the plain drawing.
		bar.m_impl->background[i] = background ? background[i] : QImage();
		bar.m_impl->thumb[i] = thumb ? thumb[i] : QImage();
	}
	bar.Invalidate();
}

class ScrollBarFace : public QWidget {
public:
	ScrollBarFace(QWidget *parent, CScrollBarEx *owner) : QWidget(parent), m_owner(owner) {}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		CScrollBarEx::Impl &s = *m_owner->m_impl;
		// A bar with no thumb (the range fits in a page, or there is no track) paints as disabled.
		const bool enabled = isEnabled() && !m_owner->GetThumbRect().IsRectEmpty();
		const ImageState state = !enabled                                      ? StateDisabled
		                         : s.pressed != CScrollBarEx::Impl::Part::None ? StatePressed
		                         : s.hot                                       ? StateHighlight
		                                                                       : StateNormal;
		// A state with no image borrows the normal one; if that is null too, the plain drawing is
		// used.
		auto pick = [&](const QImage *images) { return images[state].isNull() ? images[StateNormal] : images[state]; };
		const QImage bk = pick(s.background);
		if (!bk.isNull()) {
			// The end-button lengths are the unstretched ends, so the button art keeps its size
			// along the axis.
			painter.drawImage(0, 0, stretchEnds(bk, size(), s.topButton, s.bottomButton, s.vertical));
		} else {
			// Plain look: a flat track with two outlined end buttons.
			painter.fillRect(rect(), QColor(0xE8, 0xEC, 0xF0));
			painter.setPen(QColor(0x90, 0x98, 0xA8));
			painter.setBrush(QColor(0xD0, 0xD6, 0xDE));
			const QRect first = s.vertical ? QRect(0, 0, width(), s.topButton) : QRect(0, 0, s.topButton, height());
			const QRect last = s.vertical ? QRect(0, height() - s.bottomButton, width(), s.bottomButton)
			                              : QRect(width() - s.bottomButton, 0, s.bottomButton, height());
			painter.drawRect(first.adjusted(0, 0, -1, -1));
			painter.drawRect(last.adjusted(0, 0, -1, -1));
		}
		const CRect t = m_owner->GetThumbRect();
		if (t.IsRectEmpty())
			return;
		const QRect thumbRect(t.left, t.top, t.Width(), t.Height());
		const QImage th = pick(s.thumb);
		if (!th.isNull()) {
			painter.drawImage(thumbRect.topLeft(),
			                  NineGridScaled(th, thumbRect.size(), QPoint(th.width() / 2, th.height() / 2)));
		} else {
			painter.setPen(QColor(0x70, 0x78, 0x88));
			painter.setBrush(state == StatePressed ? QColor(0x80, 0x8C, 0xA0) : QColor(0xA8, 0xB2, 0xC2));
			painter.drawRect(thumbRect.adjusted(1, 1, -2, -2));
		}
	}

private:
	CScrollBarEx *m_owner;
};

} // namespace uikit

CScrollBarEx::CScrollBarEx() : m_impl(std::make_unique<Impl>()) {}

CScrollBarEx::~CScrollBarEx()
{
	// The window goes while m_impl is still alive, since the face reads it when painting.
	if (m_hWnd)
		DestroyWindow();
}

BOOL CScrollBarEx::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
	// Orientation is fixed here, before the window and its face exist.
	m_impl->vertical = (dwStyle & SBS_VERT) != 0;
	return CWnd::Create(L"ScrollBarEx", L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget *CScrollBarEx::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	// The face gets this bar as its owner and paints from the bar's Impl.
	return new orvane::win::WindowBridge<uikit::ScrollBarFace>(this, parent, this);
}

BOOL CScrollBarEx::IsVertical() const { return m_impl->vertical; }

void CScrollBarEx::SetTopButtonLength(int nLength)
{
	m_impl->topButton = std::max(0, nLength);
	Invalidate();
}

namespace {

void takeImages(QImage (&images)[uikit::StateCount], const HBITMAP (&handles)[uikit::StateCount])
{
	for (int i = 0; i < uikit::StateCount; ++i)
		images[i] = handles[i] ? orvane::win::ImageOfBitmap(handles[i]) : QImage();
}

} // namespace

void CScrollBarEx::SetBkImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled)
{
	takeImages(m_impl->background, {hNormal, hHighlight, hPressed, hDisabled});
	Invalidate();
}

void CScrollBarEx::SetThumbImages(HBITMAP hNormal, HBITMAP hHighlight, HBITMAP hPressed, HBITMAP hDisabled)
{
	takeImages(m_impl->thumb, {hNormal, hHighlight, hPressed, hDisabled});
	Invalidate();
}

int CScrollBarEx::GetTopButtonLength() const { return m_impl->topButton; }

void CScrollBarEx::SetBottomButtonLength(int nLength)
{
	m_impl->bottomButton = std::max(0, nLength);
	Invalidate();
}

int CScrollBarEx::GetBottomButtonLength() const { return m_impl->bottomButton; }

void CScrollBarEx::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw)
{
	m_impl->minPos = nMinPos;
	// A max below the min is raised to it, so (10, 5) stores 10..10. The position is then clamped
	// to the new range.
	m_impl->maxPos = std::max(nMinPos, nMaxPos);
	SetScrollPos(m_impl->pos, bRedraw);
}

void CScrollBarEx::GetScrollRange(int *lpMinPos, int *lpMaxPos) const
{
	if (lpMinPos)
		*lpMinPos = m_impl->minPos;
	if (lpMaxPos)
		*lpMaxPos = m_impl->maxPos;
}

void CScrollBarEx::SetPageSize(int nPage)
{
	m_impl->page = std::max(0, nPage);
	// Always redraws, since the page changes the thumb's length.
	SetScrollPos(m_impl->pos, TRUE);
}

int CScrollBarEx::GetPageSize() const { return m_impl->page; }

int CScrollBarEx::SetScrollPos(int nPos, BOOL bRedraw)
{
	const int old = m_impl->pos;
	// The last position that still shows a full page: for range 0..99 with page 10, highest is 90.
	// The previous position is returned.
	const int highest = std::max(m_impl->minPos, m_impl->maxPos - std::max(0, m_impl->page - 1));
	m_impl->pos = std::clamp(nPos, m_impl->minPos, highest);
	if (bRedraw)
		Invalidate();
	return old;
}

int CScrollBarEx::GetScrollPos() const { return m_impl->pos; }

CRect CScrollBarEx::GetThumbRect() const
{
	CRect client;
	GetClientRect(&client);
	const Impl &s = *m_impl;
	// The thumb takes the page's share of the track, but is at least 12 pixels, or the whole track
	// if that is shorter. For example, track 200, span 100 and page 10 give a thumb of 20, and pos
	// 45 with room 90 gives offset 180*45/90 = 90. The 64-bit products keep large ranges from
	// overflowing.
	const int span = s.maxPos - s.minPos + 1;
	const int length = s.vertical ? client.Height() : client.Width();
	const int track = std::max(0, length - s.topButton - s.bottomButton);
	if (s.page <= 0 || s.page >= span || track <= 0)
		return CRect();
	const int thumb = std::clamp(int((long long)track * s.page / span), std::min(track, 12), track);
	const int room = span - s.page;
	const int offset = room > 0 ? int((long long)(track - thumb) * (s.pos - s.minPos) / room) : 0;
	const int start = s.topButton + offset;
	return s.vertical ? CRect(0, start, client.Width(), start + thumb)
	                  : CRect(start, 0, start + thumb, client.Height());
}

LRESULT CScrollBarEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	Impl &s = *m_impl;
	const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
	const UINT scroll = s.vertical ? WM_VSCROLL : WM_HSCROLL;
	// The code goes in the low word and the position in the high word, cut to 16 bits, with this
	// bar's handle as LPARAM. Nothing is sent without a parent.
	auto tell = [&](WORD code, int pos) {
		if (CWnd *parent = GetParent())
			parent->SendMessage(scroll, MAKEWPARAM(code, WORD(pos)), LPARAM(reinterpret_cast<std::uintptr_t>(m_hWnd)));
	};
	switch (message) {
	case WM_LBUTTONDOWN:
	case WM_LBUTTONDBLCLK: {
		CRect client;
		GetClientRect(&client);
		const int at = s.vertical ? pt.y : pt.x;
		const int length = s.vertical ? client.Height() : client.Width();
		const CRect thumb = GetThumbRect();
		// Without a thumb every press is ignored, the end buttons included.
		if (thumb.IsRectEmpty())
			return 0;
		const int thumbStart = s.vertical ? thumb.top : thumb.left;
		const int thumbEnd = s.vertical ? thumb.bottom : thumb.right;
		// Hit order: the end buttons first, then the track before or after the thumb, then the
		// thumb itself.
		if (at < s.topButton) {
			s.pressed = Impl::Part::TopButton;
			tell(SB_LINEUP, 0);
		} else if (at >= length - s.bottomButton) {
			s.pressed = Impl::Part::BottomButton;
			tell(SB_LINEDOWN, 0);
		} else if (at < thumbStart) {
			s.pressed = Impl::Part::PageUp;
			tell(SB_PAGEUP, 0);
		} else if (at >= thumbEnd) {
			s.pressed = Impl::Part::PageDown;
			tell(SB_PAGEDOWN, 0);
		} else {
			s.pressed = Impl::Part::Thumb;
			// A thumb press sends nothing; only the drag and the release report.
			s.grabOffset = at - thumbStart;
		}
		Invalidate();
		return 0;
	}
	case WM_MOUSEMOVE: {
		// The first move after entering asks for WM_MOUSELEAVE, which clears hot again.
		if (!s.hot) {
			s.hot = true;
			TRACKMOUSEEVENT track;
			track.dwFlags = TME_LEAVE;
			track.hwndTrack = m_hWnd;
			TrackMouseEvent(&track);
			Invalidate();
		}
		// A drag maps the thumb's start along the free track back to a position. For example, a
		// free track of 180, room 90, pointer at 100, grab 5 and top button 16 give 79*90/180 =
		// 39. The bar's own position does not move.
		if (s.pressed == Impl::Part::Thumb && (wParam & MK_LBUTTON)) {
			CRect client;
			GetClientRect(&client);
			const int length = s.vertical ? client.Height() : client.Width();
			const CRect thumb = GetThumbRect();
			const int thumbLength = s.vertical ? thumb.Height() : thumb.Width();
			const int track = length - s.topButton - s.bottomButton - thumbLength;
			const int at = (s.vertical ? pt.y : pt.x) - s.grabOffset - s.topButton;
			const int room = s.maxPos - s.minPos + 1 - s.page;
			const int pos = track > 0 ? s.minPos + int((long long)std::clamp(at, 0, track) * room / track) : s.minPos;
			tell(SB_THUMBTRACK, pos);
		}
		return 0;
	}
	case WM_LBUTTONUP: {
		// A release with no recorded press sends nothing.
		if (s.pressed == Impl::Part::None)
			return 0;
		const bool thumb = s.pressed == Impl::Part::Thumb;
		s.pressed = Impl::Part::None;
		// SB_THUMBPOSITION carries pos as the parent last set it, not the last dragged value.
		if (thumb)
			tell(SB_THUMBPOSITION, s.pos);
		tell(SB_ENDSCROLL, 0);
		Invalidate();
		return 0;
	}
	case WM_MOUSELEAVE:
		s.hot = false;
		Invalidate();
		return 0;
	default:
		return CWnd::DefWindowProc(message, wParam, lParam);
	}
}
