// CTabPane: a tab of the main window shown as an empty skin pane, until the tab's own window takes its place.
#pragma once

#include "uikit/UIWnd.h"

class CTabPane : public CUIWnd {
public:
	explicit CTabPane(UINT skinWindowId) : m_skinWindowId(skinWindowId) {}
	void InitWindowID() override { m_nID = m_skinWindowId; }

private:
	const UINT m_skinWindowId;
};
