# The contacts window and tree on the program's skin, with the recording SDK back end.
set(TEST_LINK orvane_system orvane_skin_resources orvane_app_resources orvane_menu_resources orvane_avatar_resources
	orvane_platform_testing
	Qt5::Widgets Qt5::Test)
if(TARGET orvane_language_resources)
	list(APPEND TEST_LINK orvane_language_resources)
endif()
