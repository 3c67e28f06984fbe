# Voice through the program's own sound devices (a private sound server) against a peer at the rig.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 180)
# Its bounds on packet pace and tone continuity hold for a program that has the machine to itself: it runs alone.
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig RUN_SERIAL TRUE)
