// CGdiObject: the MFC wrapper of a drawing object handle, the base of CPen, CBrush, CFont, CBitmap and CRgn.
// An object made or attached through a wrapper is deleted with it; FromHandle gives the attached wrapper of a
// handle, or a wrapper that does not own it.
#pragma once

#include "win/Gdi.h"

class CGdiObject {
public:
	CGdiObject() = default;
	virtual ~CGdiObject();
	CGdiObject(const CGdiObject &) = delete;
	CGdiObject &operator=(const CGdiObject &) = delete;

	HGDIOBJ m_hObject = nullptr;
	operator HGDIOBJ() const { return m_hObject; }
	HGDIOBJ GetSafeHandle() const { return m_hObject; }

	static CGdiObject *FromHandle(HGDIOBJ object);
	BOOL Attach(HGDIOBJ object);
	HGDIOBJ Detach();
	BOOL DeleteObject();
	int GetObject(int size, void *buffer) const { return ::GetObjectW(m_hObject, size, buffer); }
	BOOL CreateStockObject(int index);

protected:
	// The wrapper FromHandle gives for a handle no wrapper owns: made by make() once and kept.
	static CGdiObject *TemporaryFor(HGDIOBJ object, CGdiObject *(*make)());
};
