// CPoint, CSize and CRect: the MFC value types over POINT, SIZE and RECT.
#pragma once

#include "win/WinTypes.h"

class CPoint : public POINT {
public:
	CPoint() = default;
	CPoint(int x0, int y0)
	{
		x = x0;
		y = y0;
	}
	CPoint(POINT p) : POINT(p) {}
	void Offset(int dx, int dy)
	{
		x += dx;
		y += dy;
	}
	bool operator==(const POINT &o) const { return x == o.x && y == o.y; }
	bool operator!=(const POINT &o) const { return !(*this == o); }
};

class CSize : public SIZE {
public:
	CSize() = default;
	CSize(int cx0, int cy0)
	{
		cx = cx0;
		cy = cy0;
	}
	CSize(SIZE s) : SIZE(s) {}
	bool operator==(const SIZE &o) const { return cx == o.cx && cy == o.cy; }
	bool operator!=(const SIZE &o) const { return !(*this == o); }
};

class CRect : public RECT {
public:
	CRect() = default;
	CRect(int l, int t, int r, int b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}
	CRect(const RECT &r) : RECT(r) {}
	// Right and bottom are the top-left plus the size, so a zero size gives an empty rectangle at
	// that point.
	CRect(POINT topLeft, SIZE size) : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy) {}

	int Width() const { return right - left; }
	int Height() const { return bottom - top; }
	CSize Size() const { return CSize(Width(), Height()); }
	CPoint TopLeft() const { return CPoint(left, top); }
	CPoint BottomRight() const { return CPoint(right, bottom); }
	// Integer division truncates toward zero: left 1, right 4 gives x 2; left -3, right 0 gives
	// -1.
	CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
	// An inverted rectangle (right < left) also counts as empty.
	bool IsRectEmpty() const { return right <= left || bottom <= top; }
	bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
	// Half-open: left and top edges are inside, right and bottom are not, so (10,10) is outside
	// CRect(0,0,10,10).
	bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
	void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
	void SetRectEmpty() { *this = CRect(); }
	void OffsetRect(int dx, int dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
	}
	void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
	// Keeps the size, offsetting every edge so the top-left lands on (x, y).
	void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
	// Both edges move, so width grows by 2*dx: a width of 4 inflated by 1 becomes 6; DeflateRect
	// relies on negative amounts shrinking.
	void InflateRect(int dx, int dy)
	{
		left -= dx;
		right += dx;
		top -= dy;
		bottom += dy;
	}
	void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
	bool operator==(const RECT &o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
	bool operator!=(const RECT &o) const { return !(*this == o); }
	// Lets a CRect pass where calls take a RECT pointer.
	operator LPRECT() { return this; }
	operator LPCRECT() const { return this; }
};
