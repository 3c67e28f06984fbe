# Transfers whose messages arrive reordered, played by sipp as the transferee against the signed-in main window.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
