# Calls on the lines of the main window's call tab, with the real SDK, against the rig's Kamailio and a peer.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 180)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
