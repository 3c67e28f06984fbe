// The voicemail server of the rig: sends an unsolicited message-summary NOTIFY (RFC 3842) for a registered user
// through the proxy and reports the final answer.
#pragma once

#include <chrono>
#include <string>

class MwiNotifier {
public:
	// "Messages-Waiting: yes" when newMessages > 0, and "Voice-Message: new/old". Returns the final status code
	// the NOTIFY got (200 when the user's agent took it), 0 when none came within the timeout.
	static int notify(const std::string &user, int newMessages, int oldMessages,
	                  std::chrono::milliseconds timeout = std::chrono::seconds(5), std::string *response = nullptr);
	static std::string body(const std::string &user, int newMessages, int oldMessages);
};
