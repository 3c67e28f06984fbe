# The SDK registered at the rig inside a network of its own that has only the loopback interface (no default
# route), where the process may make one (root, or unprivileged user namespaces).
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone)
set(TEST_TIMEOUT 90)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
