# The chat windows and the history tab in the main window against the recording SDK, on the program's own skin,
# English texts and menus.
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources
	orvane_app_resources orvane_menu_resources)
