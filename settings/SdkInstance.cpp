/*
 * Gets the SDK handle from the main frame, or null without one.
 */
#include "settings/SdkInstance.h"

#include "calls/MainFrame.h"

TAVREL_HANDLE CurrentSdkHandle()
{
	const CMainFrame *frame = CMainFrame::Instance();
	return frame ? frame->GetSdkHandle() : nullptr;
}
