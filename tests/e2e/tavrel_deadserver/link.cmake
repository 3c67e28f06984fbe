# No rig: each test makes its own dead server on a port of its own.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone)
set(TEST_TIMEOUT 60)
