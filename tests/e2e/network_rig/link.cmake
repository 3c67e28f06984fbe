# The settings of the network, quality-of-service and forwarding pages at work in calls through the rig, with the
# real SDK: the RTP port range, the DSCP marks on the wire and forwarding to another account.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 180)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
