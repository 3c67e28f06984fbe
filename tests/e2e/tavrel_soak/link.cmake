list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone)
set(TEST_TIMEOUT 300)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
