// orvane-demo-service: a local SIP service to try the softphone against, until Ctrl-C. Kamailio on
// 127.0.0.1:5099 with the rig's accounts, and the demo extension 600: it answers every call with a chime and
// each key pressed with that key's tone.
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main()
{
	// Blocked before any thread exists, so that only sigwait below sees them.
	sigset_t stopSignals;
	sigemptyset(&stopSignals);
	sigaddset(&stopSignals, SIGINT);
	sigaddset(&stopSignals, SIGTERM);
	sigaddset(&stopSignals, SIGHUP);
	pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

	KamailioRig server;
	if (!server.start(std::chrono::seconds(10), std::chrono::seconds(5))) {
		std::fprintf(stderr, "orvane-demo-service: the SIP server did not start: %s\n", server.error().c_str());
		return 1;
	}
	PeerClient extension("600");
	if (!extension.start()) {
		std::fprintf(stderr, "orvane-demo-service: the demo extension did not start: %s\n", extension.error().c_str());
		return 1;
	}
	if (!extension.command("demo on") || !extension.registerUser("600", KamailioRig::password("600"))) {
		std::fprintf(stderr, "orvane-demo-service: the demo extension did not register:\n%s\n",
		             extension.transcript().c_str());
		return 1;
	}
	std::printf("Demo service on SIP server 127.0.0.1, port %d (UDP).\n"
	            "Log in as user \"demo\" with password \"demo\", then call 600: it answers with a chime and\n"
	            "plays the tone of each key you press. Press Ctrl-C to stop.\n",
	            KamailioRig::kPort);
	std::fflush(stdout);
	int signal = 0;
	sigwait(&stopSignals, &signal);
	extension.stop();
	server.stop();
	return 0;
}
