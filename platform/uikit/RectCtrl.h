// CRectCtrl: a named rectangle of a skin window (a placeholder where the program puts its own windows). It is
// no window; it follows the window's resizing by its layout mode.
#pragma once

#include "win/Geometry.h"

class CRectCtrl {
public:
	CRectCtrl(UINT id, const RECT &rect) : m_id(id), m_rect(rect) {}
	UINT GetDlgCtrlID() const { return m_id; }
	// The rectangle in the window's client coordinates.
	void GetRect(LPRECT rect) const
	{
		if (rect)
			*rect = m_rect;
	}
	CRect GetRect() const { return m_rect; }
	void SetRect(const RECT &rect) { m_rect = rect; }

private:
	UINT m_id;
	CRect m_rect;
};
