/*
 * Backs a trackbar-class window with a skinned QSlider. CreateFromSkin stores the skin and creates
 * the window. CreateBackingWidget builds the SliderFace, which paints background, optional mark
 * and thumb from the skin and moves the thumb straight to the mouse. Actions and releases reach
 * the parent as WM_HSCROLL with trackbar codes. SetPos and SetRange block signals, so they report
 * nothing. TBM_ messages map onto the same getters and setters, which return 0 before the widget
 * exists.
 */
#include "uikit/SliderCtrlEx.h"

#include "uikit/ControlMessages.h"
#include "uikit/private/ControlFace.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/layers_only/QtBridge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>

namespace {

class SliderFace : public QSlider {
public:
	SliderFace(QWidget *parent, CSliderCtrlEx *owner) : QSlider(Qt::Horizontal, parent), m_owner(owner)
	{
		setAttribute(Qt::WA_Hover);
	}

	// With combined thumbs, the state's image is cut from one image of 4 parts; otherwise an empty
	// state name falls back to the normal image.
	QImage thumbImage(uikit::ImageState state) const
	{
		const uikit::SkinControl &skin = m_owner->Look().skin;
		if (skin.combineThumbImages && !skin.combinedThumb.isEmpty())
			return uikit::CombinedPart(uikit::SkinRegistry::image(skin.combinedThumb), int(state), 4);
		const QString &name =
		    skin.thumb.image[state].isEmpty() ? skin.thumb.image[uikit::StateNormal] : skin.thumb.image[state];
		return uikit::SkinRegistry::image(name);
	}

	// The thumb's left edge for the current value.
	int thumbLeft(int thumbWidth) const
	{
		// Maps the value linearly onto the free width. Width 108, thumb 8 and range 0..100 at
		// value 25 give span 100 and left 25. The 64-bit product avoids overflow.
		const int span = std::max(0, width() - thumbWidth);
		const int range = maximum() - minimum();
		return range > 0 ? int((long long)(value() - minimum()) * span / range) : 0;
	}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		const uikit::SkinControl &skin = m_owner->Look().skin;
		const uikit::ImageState state = uikit::WidgetState(*this, isSliderDown());
		uikit::PaintControl(painter, m_owner->Look(), rect(), isEnabled() ? uikit::StateNormal : uikit::StateDisabled,
		                    false, QString(), false);
		const QImage thumb = thumbImage(state);
		// A missing thumb image counts as 8 pixels wide for placing and hit mapping.
		const int thumbWidth = thumb.isNull() ? 8 : thumb.width();
		const int left = thumbLeft(thumbWidth);
		// The mark is drawn over the whole control, then the background is repainted right of the
		// thumb's center. The mark stays visible only on the filled side.
		if (skin.useMark) {
			const QImage mark = uikit::SkinRegistry::image(
			    isEnabled() || skin.markDisabled.isEmpty() ? skin.markNormal : skin.markDisabled);
			if (!mark.isNull()) {
				const int filled = left + thumbWidth / 2;
				uikit::DrawSkinImage(painter, mark, QRect(0, 0, width(), height()), skin.nineGrid, skin.resizingPoint);
				painter.save();
				painter.setClipRect(QRect(filled, 0, width() - filled, height()));
				uikit::PaintControl(painter, m_owner->Look(), rect(),
				                    isEnabled() ? uikit::StateNormal : uikit::StateDisabled, false, QString(), false);
				painter.restore();
			}
		}
		if (!thumb.isNull())
			painter.drawImage(QPoint(left, (height() - thumb.height()) / 2), thumb);
	}
	void mousePressEvent(QMouseEvent *event) override
	{
		// A click anywhere puts the thumb there and starts a drag, as the skinned slider always did.
		if (event->button() == Qt::LeftButton) {
			const QImage thumb = thumbImage(uikit::StateNormal);
			const int thumbWidth = thumb.isNull() ? 8 : thumb.width();
			const int span = std::max(1, width() - thumbWidth);
			const int x = std::clamp(event->pos().x() - thumbWidth / 2, 0, span);
			setSliderDown(true);
			setSliderPosition(minimum() + int((long long)x * (maximum() - minimum()) / span));
			event->accept();
			return;
		}
		QSlider::mousePressEvent(event);
	}
	void mouseMoveEvent(QMouseEvent *event) override
	{
		// Dragging uses the same mapping for as long as the slider is down.
		if (isSliderDown()) {
			const QImage thumb = thumbImage(uikit::StateNormal);
			const int thumbWidth = thumb.isNull() ? 8 : thumb.width();
			const int span = std::max(1, width() - thumbWidth);
			const int x = std::clamp(event->pos().x() - thumbWidth / 2, 0, span);
			setSliderPosition(minimum() + int((long long)x * (maximum() - minimum()) / span));
			event->accept();
			return;
		}
		QSlider::mouseMoveEvent(event);
	}
	void mouseReleaseEvent(QMouseEvent *event) override
	{
		if (isSliderDown() && event->button() == Qt::LeftButton) {
			setSliderDown(false);
			event->accept();
			return;
		}
		QSlider::mouseReleaseEvent(event);
	}

private:
	CSliderCtrlEx *m_owner;
};

// Null when the window has no slider widget yet; callers then return 0.
QSlider *sliderOf(const CWnd *window) { return qobject_cast<QSlider *>(orvane::win::WidgetOf(window)); }

void tellParent(CSliderCtrlEx &slider, WORD code, int position)
{
	// Only the low 16 bits of the position fit in the WPARAM; the LPARAM carries the slider's
	// window handle.
	if (HWND parent = GetParent(slider.m_hWnd))
		SendMessage(parent, WM_HSCROLL, MAKEWPARAM(code, WORD(position)),
		            LPARAM(reinterpret_cast<std::uintptr_t>(slider.m_hWnd)));
}

} // namespace

BEGIN_MESSAGE_MAP(CSliderCtrlEx, CWnd)
	ON_MESSAGE(TBM_GETPOS, OnGetPos)
	ON_MESSAGE(TBM_SETPOS, OnSetPos)
	ON_MESSAGE(TBM_SETRANGE, OnSetRange)
	ON_MESSAGE(TBM_GETRANGEMIN, OnGetRangeMin)
	ON_MESSAGE(TBM_GETRANGEMAX, OnGetRangeMax)
END_MESSAGE_MAP()

CSliderCtrlEx::CSliderCtrlEx() : m_look(std::make_unique<uikit::ControlLook>()) {}

CSliderCtrlEx::~CSliderCtrlEx()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSliderCtrlEx::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd)
{
	m_look->skin = control;
	const DWORD style =
	    WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0) | WS_TABSTOP;
	const QRect r = control.rect;
	return CWnd::Create(L"msctls_trackbar32", L"", style,
	                    CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), pParentWnd,
	                    UINT(control.id));
}

QWidget *CSliderCtrlEx::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	auto *slider = new orvane::win::WindowBridge<SliderFace>(this, parent, this);
	// Starts at 0..100 with tracking on, so moves emit actions as they happen.
	slider->setRange(0, 100);
	slider->setTracking(true);
	QObject::connect(slider, &QSlider::actionTriggered, slider, [this, slider](int action) {
		// Actions not listed below, such as a drag move, report TB_THUMBTRACK.
		WORD code = TB_THUMBTRACK;
		switch (action) {
		case QAbstractSlider::SliderSingleStepAdd:
			code = TB_LINEDOWN;
			break;
		case QAbstractSlider::SliderSingleStepSub:
			code = TB_LINEUP;
			break;
		case QAbstractSlider::SliderPageStepAdd:
			code = TB_PAGEDOWN;
			break;
		case QAbstractSlider::SliderPageStepSub:
			code = TB_PAGEUP;
			break;
		case QAbstractSlider::SliderToMinimum:
			code = TB_TOP;
			break;
		case QAbstractSlider::SliderToMaximum:
			code = TB_BOTTOM;
			break;
		default:
			break;
		}
		// The value follows the action only after this signal: report the position it goes to.
		tellParent(*this, code, slider->sliderPosition());
	});
	// Release reports TB_ENDTRACK with the settled value.
	QObject::connect(slider, &QSlider::sliderReleased, slider,
	                 [this, slider] { tellParent(*this, TB_ENDTRACK, slider->value()); });
	return slider;
}

void CSliderCtrlEx::SetRange(int nMin, int nMax, BOOL bRedraw)
{
	if (QSlider *slider = sliderOf(this)) {
		// Blocking signals keeps the change from reaching the parent. setRange also pulls the
		// current value into the new range.
		const QSignalBlocker quiet(slider);
		slider->setRange(nMin, nMax);
		if (bRedraw)
			slider->update();
	}
}

void CSliderCtrlEx::GetRange(int &nMin, int &nMax) const
{
	nMin = GetRangeMin();
	nMax = GetRangeMax();
}

int CSliderCtrlEx::GetRangeMin() const
{
	QSlider *slider = sliderOf(this);
	return slider ? slider->minimum() : 0;
}

int CSliderCtrlEx::GetRangeMax() const
{
	QSlider *slider = sliderOf(this);
	return slider ? slider->maximum() : 0;
}

void CSliderCtrlEx::SetPos(int nPos)
{
	if (QSlider *slider = sliderOf(this)) {
		const QSignalBlocker quiet(slider);
		slider->setValue(nPos);
		slider->update();
	}
}

int CSliderCtrlEx::GetPos() const
{
	QSlider *slider = sliderOf(this);
	return slider ? slider->value() : 0;
}

LRESULT CSliderCtrlEx::OnGetPos(WPARAM, LPARAM) { return GetPos(); }

LRESULT CSliderCtrlEx::OnSetPos(WPARAM, LPARAM lParam)
{
	// The position comes from lParam; wParam is ignored.
	SetPos(int(lParam));
	return 0;
}

LRESULT CSliderCtrlEx::OnSetRange(WPARAM wParam, LPARAM lParam)
{
	// The low word of lParam is the minimum and the high word the maximum, each signed 16-bit.
	// 0x00640000 gives 0..100, and wParam is the redraw flag.
	SetRange(short(LOWORD(DWORD_PTR(lParam))), short(HIWORD(DWORD_PTR(lParam))), BOOL(wParam));
	return 0;
}

LRESULT CSliderCtrlEx::OnGetRangeMin(WPARAM, LPARAM) { return GetRangeMin(); }
LRESULT CSliderCtrlEx::OnGetRangeMax(WPARAM, LPARAM) { return GetRangeMax(); }
