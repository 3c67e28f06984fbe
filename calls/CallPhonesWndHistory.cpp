// The history entry every call that held a line leaves when it ends.
#include "calls/CallPhonesWnd.h"

#include "calls/CallLinesHost.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"

namespace {

// Where "@" host ends inside a number: the host of a SIP address stops at its port, parameters or the
// closing bracket, so "@example.com" is not taken as the start of "@example.com.other".
bool IsHostEnd(const std::string &text, size_t at)
{
	return at >= text.size() || text[at] == ':' || text[at] == ';' || text[at] == '>';
}

} // namespace

CCallPhonesWnd::HistoryParty CCallPhonesWnd::HistoryPartyOf(const std::string &number, const std::string &proxyServer,
                                                            int proxyPort)
{
	HistoryParty party;
	party.number = number;
	const std::string ownHost = "@" + proxyServer;
	bool ownServer = false;
	for (size_t at = number.find(ownHost); at != std::string::npos; at = number.find(ownHost, at + 1)) {
		if (IsHostEnd(number, at + ownHost.size())) {
			party.number = number.substr(0, at);
			ownServer = true;
			break;
		}
	}
	if (ownServer) {
		const size_t sip = party.number.find("sip:");
		if (sip != std::string::npos)
			party.number = party.number.substr(sip + 4);
	}

	if (!ownServer && number.find('@') != std::string::npos) {
		// A number at another server already names its host: it is its own address.
		party.uri = number.rfind("sip:", 0) == 0 ? number : "sip:" + number;
		return party;
	}
	party.uri = "sip:" + party.number + "@" + proxyServer;
	if (proxyPort != 0 && proxyPort != 5060)
		party.uri += ":" + std::to_string(proxyPort);
	return party;
}

void CCallPhonesWnd::AddHistoryRecord(int line)
{
	if (!IsLine(line))
		return;
	SessionInfo &info = m_lines[line].m_info;
	info.StampEndTick();
	info.StampEndTime();
	const CString time = info.GetStartTimeText();
	const CString duration = info.GetDurationText();

	int type = info.m_callType;
	if (duration.CompareNoCase(L"00:00:00") == 0) {
		if (type == CALL_INCOMING)
			type = CALL_INCOMING_NOT_CONNECTED;
		else if (type == CALL_OUTGOING)
			type = CALL_OUTGOING_NOT_CONNECTED;
	}
	std::string number;
	if (info.m_callType == CALL_INCOMING)
		number = WideToAnsi(info.GetFromText());
	else if (info.m_callType == CALL_OUTGOING)
		number = WideToAnsi(info.GetToText());
	const std::string text = WideToAnsi(time + L"    " + duration);

	const UserInfo &user = theUser();
	const HistoryParty party = HistoryPartyOf(number, user.ProxyServer, user.ProxyPort);
	if (CallLinesHost *host = m_pHost)
		host->AddHistoryEntry(text, party.uri, party.number, type);
}
