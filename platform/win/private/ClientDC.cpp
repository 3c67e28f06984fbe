/*
 * Wraps a window's client device context, taken with GetDC and given back with ReleaseDC on
 * destruction rather than deleted.
 */
#include "win/ClientDC.h"

#include "win/Wnd.h"

CClientDC::CClientDC(CWnd *window) : m_hWnd(window ? window->m_hWnd : nullptr)
{
	if (m_hWnd) {
		Attach(::GetDC(m_hWnd));
		m_owned = false;
	}
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
