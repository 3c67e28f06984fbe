# The main window against the recording SDK, on the program's own skin, English texts and icon.
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources
	orvane_app_resources)
