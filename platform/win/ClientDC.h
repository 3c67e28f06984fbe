// CClientDC: a window's device context (GetDC/ReleaseDC) for the object's life. It draws only while the window
// is painting (see win/DC.h).
#pragma once

#include "win/DC.h"

class CClientDC : public CDC {
public:
	explicit CClientDC(CWnd *window);
	~CClientDC() override;

protected:
	HWND m_hWnd = nullptr;
};
