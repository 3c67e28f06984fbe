// SDK events on the user-interface thread: routed by type to the call-lines and contacts windows, then freed.
#include "calls/MainFrame.h"
#include "calls/VoipEvent.h"

#include "core/ProgramObjects.h"
#include "localisation/LanguageStrings.h"

LRESULT CMainFrame::OnVoipEvent(WPARAM wParam, LPARAM lParam)
{
	SdkEvent *event = reinterpret_cast<SdkEvent *>(wParam);
	if (!event)
		return 1;
	__VOIP_EVENT::Handled(event);
	if (ContactsImporting()) {
		m_heldEvents.emplace_back(event, lParam);
		return 0;
	}
	RouteVoipEvent(event, lParam);
	return 0;
}

void CMainFrame::RouteVoipEvent(SdkEvent *event, LPARAM lParam)
{
	if (lParam == 0 || lParam != m_nEventGeneration) {
		// Posted by an instance that is gone: nothing of it may reach the windows any more.
		Tavrel_delCallbackParameters(event);
		return;
	}
	const int type = event->GetType();
	switch (type) {
	case TAVREL_REGISTER_SUCCESS:
		ShowTab(TAB_CALLPHONES);
		if (CWnd *statusButton = GetDlgItem(IDC_BTN_STATUSLIST))
			statusButton->SetWindowText(theStrings().Get(L"MENU_STATUS", 16000));
		ContactsOnSdkEvent(event);
		EmptyTheClipboard();
		JoinClipboardViewerChain();
		break;
	case TAVREL_REGISTER_FAILURE:
		m_bRegistered = 0;
		break;
	case TAVREL_RECEIVED_MESSAGE:
	case TAVREL_SEND_MESSAGE_SUCCESS:
	case TAVREL_SEND_MESSAGE_FAILURE:
	case TAVREL_PRESENCE_SUBSCRIBE:
	case TAVREL_PRESENCE_ONLINE:
	case TAVREL_PRESENCE_OFFLINE:
		ContactsOnSdkEvent(event);
		Tavrel_delCallbackParameters(event);
		return;
	default:
		break;
	}
	LinesOnSdkEvent(event);
	Tavrel_delCallbackParameters(event);
}
