# Hostile datagrams sent straight to the SIP port of the signed-in main window, with the real SDK, at the rig.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 180)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
