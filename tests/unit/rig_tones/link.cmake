# The rig's own measures, on recordings made up here.
list(APPEND TEST_LINK orvane_sip_rig)
