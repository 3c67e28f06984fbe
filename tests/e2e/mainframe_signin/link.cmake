# The main window on the real SDK against the rig's Kamailio.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 120)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
