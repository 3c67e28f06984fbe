/*
 * Emulates region handles over QRegion. Each handle is a counter value keyed in one process-wide
 * map guarded by a mutex. Every function looks up, replaces or erases entries under that lock.
 * Handles are never dereferenced, so a value not in the map simply fails the lookup and gives an
 * empty region, RGN_ERROR or FALSE.
 */
#include "win/Region.h"

#include "win/layers_only/QtBridge.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Regions {
	std::mutex mutex;
	std::unordered_map<HRGN, QRegion> map;
	// Handles come from this counter and are never reused, even after DeleteObject.
	std::uintptr_t next = 0x20000;
};

Regions &regions()
{
	// Allocated once and never destroyed, so the map stays usable from other static objects'
	// destructors.
	static Regions *r = new Regions;
	return *r;
}

int Complexity(const QRegion &region)
{
	if (region.isEmpty())
		return NULLREGION;
	return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

namespace orvane::win {

QRegion RegionOf(HRGN hRgn)
{
	Regions &r = regions();
	std::lock_guard lock(r.mutex);
	auto it = r.map.find(hRgn);
	return it == r.map.end() ? QRegion() : it->second;
}

HRGN CreateRegionHandle(const QRegion &region)
{
	Regions &r = regions();
	std::lock_guard lock(r.mutex);
	HRGN h = reinterpret_cast<HRGN>(r.next);
	r.next += 4;
	r.map[h] = region;
	return h;
}

QRegion RegionFromMask(const QImage &image, QRgb maskColour)
{
	QRegion region;
	const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
	// Alpha is forced opaque on both sides, so only the colour decides which pixels are masked.
	const QRgb mask = maskColour | 0xFF000000u;
	for (int y = 0; y < argb.height(); ++y) {
		const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
		int x = 0;
		while (x < argb.width()) {
			// Each row becomes one-pixel-high rects covering the runs not in the mask colour; a
			// row of mask, x, x, mask gives QRect(1, y, 2, 1).
			while (x < argb.width() && (line[x] | 0xFF000000u) == mask)
				++x;
			int start = x;
			while (x < argb.width() && (line[x] | 0xFF000000u) != mask)
				++x;
			if (x > start)
				region += QRect(start, y, x - start, 1);
		}
	}
	return region;
}

} // namespace orvane::win

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
	// Corners may come in either order: (10, 0, 0, 5) gives the rect at (0, 0) sized 10 by 5.
	QRect rect(QPoint(std::min(left, right), std::min(top, bottom)),
	           QSize(std::abs(right - left), std::abs(bottom - top)));
	return orvane::win::CreateRegionHandle(QRegion(rect));
}

HRGN CreateRectRgnIndirect(const RECT *rect)
{
	return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
	Regions &r = regions();
	std::lock_guard lock(r.mutex);
	auto d = r.map.find(dest);
	auto a = r.map.find(src1);
	if (d == r.map.end() || a == r.map.end())
		return RGN_ERROR;
	// RGN_COPY reads only src1, so src2 need not be a live handle.
	if (mode == RGN_COPY) {
		d->second = a->second;
		return Complexity(d->second);
	}
	auto b = r.map.find(src2);
	if (b == r.map.end())
		return RGN_ERROR;
	QRegion result;
	switch (mode) {
	case RGN_AND:
		result = a->second.intersected(b->second);
		break;
	case RGN_OR:
		result = a->second.united(b->second);
		break;
	case RGN_XOR:
		result = a->second.xored(b->second);
		break;
	case RGN_DIFF:
		result = a->second.subtracted(b->second);
		break;
	default:
		return RGN_ERROR;
	}
	d->second = result;
	return Complexity(result);
}

BOOL PtInRegion(HRGN hRgn, int x, int y) { return orvane::win::RegionOf(hRgn).contains(QPoint(x, y)); }

int GetRgnBox(HRGN hRgn, LPRECT lpRect)
{
	Regions &r = regions();
	std::lock_guard lock(r.mutex);
	auto it = r.map.find(hRgn);
	if (it == r.map.end() || !lpRect)
		return RGN_ERROR;
	QRect box = it->second.boundingRect();
	*lpRect = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
	return Complexity(it->second);
}

BOOL DeleteObject(HRGN hRgn)
{
	Regions &r = regions();
	std::lock_guard lock(r.mutex);
	return r.map.erase(hRgn) ? TRUE : FALSE;
}
