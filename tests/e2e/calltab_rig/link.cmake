# The main window with its call tab, signed in against the rig's registrar with the real SDK back end.
set(TEST_LINK orvane_system orvane_sip_rig orvane_tavrel_linphone orvane_skin_resources Qt5::Widgets)
if(TARGET orvane_language_resources)
	list(APPEND TEST_LINK orvane_language_resources)
endif()
set(TEST_TIMEOUT 120)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
