#include "rig/MwiNotifier.h"

#include "rig/KamailioRig.h"
#include "rig/SipUdpSocket.h"

#include <random>
#include <sstream>

namespace {

std::string token()
{
	static std::mt19937_64 rng{std::random_device{}()};
	std::ostringstream s;
	s << std::hex << rng();
	return s.str();
}

} // namespace

std::string MwiNotifier::body(const std::string &user, int newMessages, int oldMessages)
{
	return std::string("Messages-Waiting: ") + (newMessages > 0 ? "yes" : "no") + "\r\nMessage-Account: sip:" + user +
	       "@127.0.0.1\r\nVoice-Message: " + std::to_string(newMessages) + "/" + std::to_string(oldMessages) + "\r\n";
}

int MwiNotifier::notify(const std::string &user, int newMessages, int oldMessages, std::chrono::milliseconds timeout,
                        std::string *response)
{
	SipUdpSocket s;
	if (!s.valid())
		return 0;
	const std::string port = std::to_string(s.localPort());
	const std::string callId = token() + "@127.0.0.1";
	const std::string content = body(user, newMessages, oldMessages);
	std::ostringstream request;
	request << "NOTIFY sip:" << user << "@127.0.0.1 SIP/2.0\r\n"
	        << "Via: SIP/2.0/UDP 127.0.0.1:" << port << ";rport;branch=z9hG4bK" << token() << "\r\n"
	        << "Max-Forwards: 70\r\n"
	        << "From: <sip:voicemail@127.0.0.1>;tag=" << token() << "\r\n"
	        << "To: <sip:" << user << "@127.0.0.1>\r\n"
	        << "Call-ID: " << callId << "\r\n"
	        << "CSeq: 1 NOTIFY\r\n"
	        << "Contact: <sip:voicemail@127.0.0.1:" << port << ">\r\n"
	        << "Event: message-summary\r\n"
	        << "Subscription-State: active\r\n"
	        << "Content-Type: application/simple-message-summary\r\n"
	        << "Content-Length: " << content.size() << "\r\n\r\n"
	        << content;
	return s.request(KamailioRig::kPort, request.str(), callId, timeout, response);
}
