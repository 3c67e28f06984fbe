// CPaintDC: the device context of a window's paint (BeginPaint/EndPaint), made in its WM_PAINT handler.
#pragma once

#include "win/DC.h"

struct PAINTSTRUCT {
	HDC hdc = nullptr;
	BOOL fErase = FALSE;
	RECT rcPaint;
	BOOL fRestore = FALSE;
	BOOL fIncUpdate = FALSE;
	BYTE rgbReserved[32] = {};
};
using LPPAINTSTRUCT = PAINTSTRUCT *;

// Begins the window's paint: a device context that draws into the window, rcPaint the area being painted. The
// window gets WM_ERASEBKGND with the device context first. Outside a paint the context draws nothing and
// rcPaint is empty. Null for a window that does not exist.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT *paint);

class CPaintDC : public CDC {
public:
	explicit CPaintDC(CWnd *window);
	~CPaintDC() override;
	PAINTSTRUCT m_ps;

protected:
	HWND m_hWnd = nullptr;
};
