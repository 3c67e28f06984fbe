# Voice at a server that is not this machine's first address, checked on the wire and by ear: the SDP's address,
# the pace of the program's RTP and the continuity of each side's tone, also inside a network namespace.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 300)
# Its bounds on packet pace and tone continuity hold for a program that has the machine to itself: it runs alone.
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig RUN_SERIAL TRUE)
