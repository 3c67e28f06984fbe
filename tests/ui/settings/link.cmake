# The settings window on the program's own skin and texts, and the main window's Options command against the
# recording SDK.
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources
	orvane_menu_resources orvane_app_resources)
