# The clipboard dial pop-up of the real main window on a private X server (the clipboard of another program
# crosses it), signed in at the rig's Kamailio with the real SDK back end, calling a real peer.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_ENVIRONMENT ORVANE_TEST_XVFB=1)
set(TEST_TIMEOUT 180)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
