# The settings window's devices and codec pages driving the real SDK: a private sound server with two
# microphones and two speakers, and a peer at the rig.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 180)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
set(TEST_SOUND_PACE ON)
