/*
 * Carries OLE-style drag and drop over Qt's. Each clipboard format travels as a custom MIME type
 * named after its number. COleDataSource owns one HGLOBAL block per format and turns them into
 * QMimeData for a QDrag. COleDataObject copies MIME bytes back into HGLOBAL blocks, which it frees
 * when destroyed. COleDropTarget::Register installs a DropFilter that turns Qt's drag events into
 * the target's virtual OnDrag/OnDrop calls and maps their DROPEFFECT answers onto Qt actions.
 */
#include "win/OleDragDrop.h"

#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <cstring>
#include <map>

namespace {

// For example, format 1 becomes application/x-orvane-format-1. Source and target both go through
// this function, so a format keeps its name across the trip.
QString mimeTypeOf(CLIPFORMAT format) { return QStringLiteral("application/x-orvane-format-%1").arg(format); }

std::function<DROPEFFECT(const COleDataSource &, DROPEFFECT)> &dragHandler()
{
	static std::function<DROPEFFECT(const COleDataSource &, DROPEFFECT)> handler;
	return handler;
}

Qt::DropActions toQt(DROPEFFECT effects)
{
	Qt::DropActions actions;
	if (effects & DROPEFFECT_COPY)
		actions |= Qt::CopyAction;
	if (effects & DROPEFFECT_MOVE)
		actions |= Qt::MoveAction;
	if (effects & DROPEFFECT_LINK)
		actions |= Qt::LinkAction;
	return actions;
}

DROPEFFECT fromQt(Qt::DropActions actions)
{
	DROPEFFECT effects = DROPEFFECT_NONE;
	if (actions & Qt::CopyAction)
		effects |= DROPEFFECT_COPY;
	if (actions & Qt::MoveAction)
		effects |= DROPEFFECT_MOVE;
	if (actions & Qt::LinkAction)
		effects |= DROPEFFECT_LINK;
	return effects;
}

// Picks a single action, preferring move, then copy, then link. COPY|MOVE gives MoveAction, and no
// bits give IgnoreAction.
Qt::DropAction oneAction(DROPEFFECT effect)
{
	if (effect & DROPEFFECT_MOVE)
		return Qt::MoveAction;
	if (effect & DROPEFFECT_COPY)
		return Qt::CopyAction;
	if (effect & DROPEFFECT_LINK)
		return Qt::LinkAction;
	return Qt::IgnoreAction;
}

// An answer the source does not allow becomes one it does: move and copy stand in for each other.
DROPEFFECT allowedEffect(DROPEFFECT effect, DROPEFFECT allowed)
{
	// The scroll bit is only a hint from OnDragScroll and never reaches Qt. For example,
	// MOVE|SCROLL with only COPY allowed gives COPY.
	effect &= ~DROPEFFECT_SCROLL;
	if (effect & allowed)
		return effect & allowed;
	if ((effect & DROPEFFECT_MOVE) && (allowed & DROPEFFECT_COPY))
		return DROPEFFECT_COPY;
	if ((effect & DROPEFFECT_COPY) && (allowed & DROPEFFECT_MOVE))
		return DROPEFFECT_MOVE;
	return DROPEFFECT_NONE;
}

// Only the three buttons, Shift and Control map to MK_ bits; Alt has none.
DWORD keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
	DWORD state = 0;
	if (buttons & Qt::LeftButton)
		state |= MK_LBUTTON;
	if (buttons & Qt::RightButton)
		state |= MK_RBUTTON;
	if (buttons & Qt::MiddleButton)
		state |= MK_MBUTTON;
	if (modifiers & Qt::ShiftModifier)
		state |= MK_SHIFT;
	if (modifiers & Qt::ControlModifier)
		state |= MK_CONTROL;
	return state;
}

} // namespace

// ---- COleDataObject ----

COleDataObject::COleDataObject() = default;

COleDataObject::~COleDataObject()
{
	for (HGLOBAL block : m_given)
		GlobalFree(block); // refused harmlessly when the caller freed it already
}

void COleDataObject::AttachMimeData(const QMimeData *data) { m_data = data; }

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat) const
{
	return m_data && m_data->hasFormat(mimeTypeOf(cfFormat));
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat)
{
	if (!IsDataAvailable(cfFormat))
		return nullptr;
	const QByteArray bytes = m_data->data(mimeTypeOf(cfFormat));
	// Each call makes a fresh block, even for a format asked before. Every block is kept in
	// m_given and freed by the destructor. An empty payload still gets a one-byte zeroed block, so
	// success never returns null.
	HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(std::max(1, int(bytes.size()))));
	if (!block)
		return nullptr;
	if (void *p = GlobalLock(block)) {
		std::memcpy(p, bytes.constData(), size_t(bytes.size()));
		GlobalUnlock(block);
	}
	m_given.push_back(block);
	return block;
}

// ---- COleDataSource ----

struct COleDataSource::Impl {
	std::map<CLIPFORMAT, HGLOBAL> blocks;
};

COleDataSource::COleDataSource() : m_impl(std::make_unique<Impl>()) {}

COleDataSource::~COleDataSource() { Empty(); }

// Takes ownership of hGlobal. A different block already cached for the format is freed; caching
// the same handle again keeps it.
void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal)
{
	auto it = m_impl->blocks.find(cfFormat);
	if (it != m_impl->blocks.end() && it->second != hGlobal)
		GlobalFree(it->second);
	m_impl->blocks[cfFormat] = hGlobal;
}

void COleDataSource::Empty()
{
	for (auto &[format, block] : m_impl->blocks)
		GlobalFree(block);
	m_impl->blocks.clear();
}

QMimeData *COleDataSource::CreateMimeData() const
{
	// The caller owns the returned QMimeData. A block that cannot be locked is left out.
	auto *data = new QMimeData;
	for (const auto &[format, block] : m_impl->blocks) {
		const SIZE_T size = GlobalSize(block);
		const void *p = GlobalLock(block);
		if (!p)
			continue;
		data->setData(mimeTypeOf(format), QByteArray(static_cast<const char *>(p), int(size)));
		GlobalUnlock(block);
	}
	return data;
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT dwEffects, LPCRECT)
{
	if (dragHandler())
		return dragHandler()(*this, dwEffects) & dwEffects;
	// Watched through a QPointer because the drag may be gone by the time exec returns; only a
	// live drag is scheduled for deletion.
	QPointer<QDrag> drag = new QDrag(qApp);
	drag->setMimeData(CreateMimeData());
	const Qt::DropAction done =
	    drag->exec(toQt(dwEffects), oneAction(dwEffects & DROPEFFECT_MOVE ? DROPEFFECT_MOVE : dwEffects));
	if (drag)
		drag->deleteLater();
	return fromQt(done) & dwEffects;
}

void SetDragDropHandlerForTesting(std::function<DROPEFFECT(const COleDataSource &, DROPEFFECT)> handler)
{
	dragHandler() = std::move(handler);
}

// ---- COleDropTarget ----

namespace {

// Event filter on the registered widget. It remembers the last effect it answered in m_last, and
// that value decides whether a drop is delivered at all.
class DropFilter : public QObject {
public:
	DropFilter(COleDropTarget *target, HWND window) : m_target(target), m_window(window) {}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		switch (event->type()) {
		case QEvent::DragEnter:
		case QEvent::DragMove:
		case QEvent::DragLeave:
		case QEvent::Drop:
			break;
		default:
			return QObject::eventFilter(watched, event);
		}
		CWnd *window = CWnd::FromHandle(m_window);
		// Once the registered window is gone, drag events pass on to the widget unhandled.
		if (!window)
			return false;
		if (event->type() == QEvent::DragLeave) {
			m_target->OnDragLeave(window);
			event->accept();
			return true;
		}
		auto *drag = static_cast<QDropEvent *>(event);
		COleDataObject data;
		data.AttachMimeData(drag->mimeData());
		const DWORD keys = keyState(drag->mouseButtons(), drag->keyboardModifiers());
		const CPoint point(drag->pos().x(), drag->pos().y());
		const DROPEFFECT allowed = fromQt(drag->possibleActions());
		DROPEFFECT effect = DROPEFFECT_NONE;
		switch (event->type()) {
		case QEvent::DragEnter:
			effect = allowedEffect(m_target->OnDragEnter(window, &data, keys, point), allowed);
			m_last = effect;
			// Accepted whatever the answer, so that the moves that follow are asked too.
			drag->setDropAction(effect ? oneAction(effect) : drag->proposedAction());
			drag->accept();
			return true;
		case QEvent::DragMove: {
			// When OnDragScroll answers with the scroll bit, OnDragOver is not asked for this
			// move. Otherwise the window is looked up again, in case the scroll call destroyed it.
			const DROPEFFECT scroll = m_target->OnDragScroll(window, keys, point);
			if (scroll & DROPEFFECT_SCROLL)
				effect = allowedEffect(scroll, allowed);
			else if (CWnd::FromHandle(m_window))
				effect = allowedEffect(m_target->OnDragOver(window, &data, keys, point), allowed);
			break;
		}
		case QEvent::Drop: {
			const DROPEFFECT chosen = m_last;
			// Refused by the last move: the drag only leaves, as the desktop would not drop here.
			if (!chosen) {
				m_target->OnDragLeave(window);
				drag->ignore();
				return true;
			}
			const DROPEFFECT answer = m_target->OnDropEx(window, &data, chosen, allowed, point);
			// OnDropEx's base answer of -1 means it did not handle the drop, so OnDrop is asked
			// instead. TRUE keeps the effect chosen on the last move; FALSE drops nothing.
			if (answer == DROPEFFECT(-1))
				effect = CWnd::FromHandle(m_window) && m_target->OnDrop(window, &data, chosen, point) ? chosen
				                                                                                      : DROPEFFECT_NONE;
			else
				effect = allowedEffect(answer, allowed);
			break;
		}
		default:
			break;
		}
		// Each handled event records its effect, so a refused move turns the next drop into a
		// plain leave.
		m_last = effect;
		if (effect) {
			drag->setDropAction(oneAction(effect));
			drag->accept();
		} else {
			drag->ignore();
		}
		return true;
	}

private:
	COleDropTarget *m_target;
	HWND m_window;
	DROPEFFECT m_last = DROPEFFECT_NONE;
};

} // namespace

struct COleDropTarget::Impl {
	HWND window = nullptr;
	QPointer<QWidget> widget;
	std::unique_ptr<DropFilter> filter;
};

COleDropTarget::COleDropTarget() : m_impl(std::make_unique<Impl>()) {}

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd *pWnd)
{
	QWidget *widget = orvane::win::WidgetOf(pWnd);
	if (!widget)
		return FALSE;
	// Registering again first revokes the previous registration, so a target watches one widget at
	// a time.
	Revoke();
	m_impl->window = pWnd->m_hWnd;
	m_impl->widget = widget;
	m_impl->filter = std::make_unique<DropFilter>(this, pWnd->m_hWnd);
	widget->setAcceptDrops(true);
	widget->installEventFilter(m_impl->filter.get());
	return TRUE;
}

void COleDropTarget::Revoke()
{
	// The QPointer covers a widget destroyed before the target; the filter is deleted in either
	// case.
	if (m_impl->widget && m_impl->filter) {
		m_impl->widget->removeEventFilter(m_impl->filter.get());
		m_impl->widget->setAcceptDrops(false);
	}
	m_impl->filter.reset();
	m_impl->widget = nullptr;
	m_impl->window = nullptr;
}

CWnd *COleDropTarget::GetRegisteredWindow() const { return CWnd::FromHandle(m_impl->window); }

// The base handlers refuse every drag; a subclass overrides the ones it needs.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd *, COleDataObject *, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd *, COleDataObject *, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd *, COleDataObject *, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd *, COleDataObject *, DROPEFFECT, DROPEFFECT, CPoint) { return DROPEFFECT(-1); }
void COleDropTarget::OnDragLeave(CWnd *) {}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd *, DWORD, CPoint) { return DROPEFFECT_NONE; }
