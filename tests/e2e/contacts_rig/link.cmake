# The contacts tab of the main window signed in against the rig's Kamailio and a peer, with the real SDK.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 180)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
