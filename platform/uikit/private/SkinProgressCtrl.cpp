/*
 * A progress bar whose face is a Qt widget drawn from the skin. CreateFromSkin copies the layout's
 * control into the look and creates a window of the progress class. CreateBackingWidget supplies
 * ProgressFace, which paints the control background and then a fill image whose width follows the
 * position within the range. Range and position are held in this object, and both the PBM_
 * messages and the methods change them and invalidate.
 */
#include "uikit/SkinProgressCtrl.h"

#include "uikit/ControlMessages.h"
#include "uikit/private/ControlFace.h"
#include "uikit/private/SkinRegistry.h"
#include "uikit/private/StatePainter.h"
#include "win/layers_only/QtBridge.h"

#include <QPainter>
#include <QWidget>

namespace {

class ProgressFace : public QWidget {
public:
	ProgressFace(QWidget *parent, CSkinProgressCtrl *owner) : QWidget(parent), m_owner(owner) {}

protected:
	void paintEvent(QPaintEvent *) override
	{
		QPainter painter(this);
		const uikit::SkinControl &skin = m_owner->Look().skin;
		// Only the normal and disabled states are drawn; there is no hover or pressed look.
		const uikit::ImageState state = isEnabled() ? uikit::StateNormal : uikit::StateDisabled;
		uikit::PaintControl(painter, m_owner->Look(), rect(), state, false, QString(), false);
		QImage fill;
		// A combined image is split into two parts, part 0 for enabled and part 1 for disabled.
		// With separate images, a missing disabled image falls back to the normal one.
		if (!skin.progressCombine.isEmpty())
			fill = uikit::CombinedPart(uikit::SkinRegistry::image(skin.progressCombine), isEnabled() ? 0 : 1, 2);
		else
			fill = uikit::SkinRegistry::image(isEnabled() || skin.progressThumbDisabled.isEmpty()
			                                      ? skin.progressThumbNormal
			                                      : skin.progressThumbDisabled);
		int lower = 0, upper = 0;
		m_owner->GetRange(lower, upper);
		const int range = upper - lower;
		// The bounds are ordered before clamping, so a reversed range still clamps correctly.
		const int pos = std::clamp(m_owner->GetPos(), std::min(lower, upper), std::max(lower, upper));
		// The filled width is (pos - lower) * width / range, computed in 64 bits so a large range
		// times the width cannot overflow. Example: range 0..200, pos 50 and width 160 give 40
		// pixels. An empty range fills nothing.
		const int filled = range != 0 ? int((long long)(pos - lower) * width() / range) : 0;
		if (!fill.isNull() && filled > 0)
			uikit::DrawSkinImage(painter, fill, QRect(0, 0, filled, height()), skin.nineGrid, skin.resizingPoint);
	}

private:
	CSkinProgressCtrl *m_owner;
};

} // namespace

BEGIN_MESSAGE_MAP(CSkinProgressCtrl, CWnd)
	ON_MESSAGE(PBM_SETRANGE, OnSetRange)
	ON_MESSAGE(PBM_SETPOS, OnSetPos)
	ON_MESSAGE(PBM_GETPOS, OnGetPos)
END_MESSAGE_MAP()

CSkinProgressCtrl::CSkinProgressCtrl() : m_look(std::make_unique<uikit::ControlLook>()) {}

CSkinProgressCtrl::~CSkinProgressCtrl()
{
	if (m_hWnd)
		DestroyWindow();
}

BOOL CSkinProgressCtrl::CreateFromSkin(const uikit::SkinControl &control, CWnd *pParentWnd)
{
	m_look->skin = control;
	const DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0) | (control.disabled ? WS_DISABLED : 0);
	const QRect r = control.rect;
	return CWnd::Create(L"msctls_progress32", L"", style,
	                    CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), pParentWnd,
	                    UINT(control.id));
}

QWidget *CSkinProgressCtrl::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	return new orvane::win::WindowBridge<ProgressFace>(this, parent, this);
}

void CSkinProgressCtrl::SetRange(int nLower, int nUpper)
{
	m_lower = nLower;
	m_upper = nUpper;
	Invalidate();
}

void CSkinProgressCtrl::GetRange(int &nLower, int &nUpper) const
{
	nLower = m_lower;
	nUpper = m_upper;
}

// The position is stored unclamped; it is clamped only when painted. The previous position is
// returned.
int CSkinProgressCtrl::SetPos(int nPos)
{
	const int old = m_pos;
	m_pos = nPos;
	Invalidate();
	return old;
}

int CSkinProgressCtrl::GetPos() const { return m_pos; }

LRESULT CSkinProgressCtrl::OnSetRange(WPARAM, LPARAM lParam)
{
	// The old range is packed into two 16-bit halves, lower in the low word. The new bounds are
	// read as unsigned 16-bit words, so they range from 0 to 65535.
	const LRESULT old = LRESULT(MAKELONG(WORD(m_lower), WORD(m_upper)));
	SetRange(LOWORD(DWORD_PTR(lParam)), HIWORD(DWORD_PTR(lParam)));
	return old;
}

LRESULT CSkinProgressCtrl::OnSetPos(WPARAM wParam, LPARAM) { return SetPos(int(wParam)); }
LRESULT CSkinProgressCtrl::OnGetPos(WPARAM, LPARAM) { return GetPos(); }
