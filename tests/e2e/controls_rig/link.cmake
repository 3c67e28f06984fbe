# The call controls of the main window's call tab with the real SDK, a private sound server and peers at the rig.
list(APPEND TEST_LINK orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources orvane_language_resources)
set(TEST_TIMEOUT 240)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
set(TEST_SOUND_PACE ON)
