// Drag and drop inside the program: a data source holding global memory blocks under clipboard format numbers
// and running the drag (over QDrag), the data object a drop target reads, and the drop-target base a window
// registers with.
//
// Blocks travel as bytes under the private type "application/x-orvane-format-<number>", so they mean something
// only inside the running program.
#pragma once

#include "win/Geometry.h"
#include "win/GlobalMemory.h"
#include "win/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

using CLIPFORMAT = WORD;
using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;

class QMimeData;
class COleDataSource;

// What a drop target reads: the formats of the dragged data and copies of their blocks.
class COleDataObject {
public:
	COleDataObject();
	~COleDataObject();
	COleDataObject(const COleDataObject &) = delete;
	COleDataObject &operator=(const COleDataObject &) = delete;

	BOOL IsDataAvailable(CLIPFORMAT cfFormat) const;
	// A new block with the data of the format (null when there is none). The caller may GlobalFree it; what it
	// does not free goes with this object.
	HGLOBAL GetGlobalData(CLIPFORMAT cfFormat);

	// The window layer's: the data of a drag or drop event (not owned).
	void AttachMimeData(const QMimeData *data);

private:
	const QMimeData *m_data = nullptr;
	std::vector<HGLOBAL> m_given;
};

// Holds blocks under formats; owns each block from CacheGlobalData on and frees it when it goes.
class COleDataSource {
public:
	COleDataSource();
	virtual ~COleDataSource();
	COleDataSource(const COleDataSource &) = delete;
	COleDataSource &operator=(const COleDataSource &) = delete;

	void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
	void Empty();
	// Runs the drag until the user drops or cancels; the effect the target chose within dwEffects, or
	// DROPEFFECT_NONE. The drop target's handlers run inside this call.
	DROPEFFECT DoDragDrop(DROPEFFECT dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
	                      LPCRECT lpRectStartDrag = nullptr);

	// The data as the drag carries it (a new object, owned by the caller).
	QMimeData *CreateMimeData() const;

private:
	struct Impl;
	std::unique_ptr<Impl> m_impl;
};

// In tests, the drag loop: the handler gets the data and the allowed effects and answers the effect, in place
// of the desktop's drag. An empty handler restores the real one.
void SetDragDropHandlerForTesting(std::function<DROPEFFECT(const COleDataSource &, DROPEFFECT allowed)> handler);

// A window's drop target. Register it for the window; the virtuals then see drags over the window, with the
// point in the window's client coordinates and the key state as MK_ flags:
//  enter: OnDragEnter; each move: OnDragScroll, then OnDragOver unless the scroll answer has DROPEFFECT_SCROLL;
//  leave: OnDragLeave; drop: OnDropEx, and OnDrop when OnDropEx answers (DROPEFFECT)-1; a drop after a move
//  that was answered with no effect is a leave.
// An effect the source does not allow is mapped to one it does (move to copy, copy to move), else none.
class COleDropTarget {
public:
	COleDropTarget();
	virtual ~COleDropTarget();
	COleDropTarget(const COleDropTarget &) = delete;
	COleDropTarget &operator=(const COleDropTarget &) = delete;

	BOOL Register(CWnd *pWnd);
	void Revoke();
	CWnd *GetRegisteredWindow() const;

	virtual DROPEFFECT OnDragEnter(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point);
	virtual DROPEFFECT OnDragOver(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point);
	virtual BOOL OnDrop(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point);
	virtual DROPEFFECT OnDropEx(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
	                            CPoint point);
	virtual void OnDragLeave(CWnd *pWnd);
	virtual DROPEFFECT OnDragScroll(CWnd *pWnd, DWORD dwKeyState, CPoint point);

private:
	struct Impl;
	std::unique_ptr<Impl> m_impl;
};
