/*
 * Backs CStatic with a QLabel bridge, and sends STN_CLICKED to the parent on mouse release only
 * when SS_NOTIFY is set.
 */
#include "win/Static.h"

#include "win/layers_only/QtBridge.h"

#include <QLabel>

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
	return CWnd::Create(L"STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

namespace {

class StaticLabel : public orvane::win::WindowBridge<QLabel> {
public:
	StaticLabel(CWnd *window, QWidget *parent, bool notify) : WindowBridge<QLabel>(window, parent), m_notify(notify) {}

protected:
	void mouseReleaseEvent(QMouseEvent *event) override
	{
		QLabel::mouseReleaseEvent(event);
		// Calls the base class first; the bridged window can be absent, in which case nothing is
		// sent.
		if (m_notify && BridgedWindow())
			orvane::win::NotifyParentCommand(*BridgedWindow(), STN_CLICKED);
	}

private:
	bool m_notify;
};

} // namespace

QWidget *CStatic::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs)
{
	const bool notify = DWORD(cs.style) & SS_NOTIFY;
	auto *label = new StaticLabel(this, parent, notify);
	if (!notify)
		label->setAttribute(Qt::WA_TransparentForMouseEvents);
	return label;
}
