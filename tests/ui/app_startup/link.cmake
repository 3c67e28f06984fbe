# Start-up writes the skin and language files the executable carries, and titles with its own strings; the main
# window it makes signs in on the recording SDK.
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources
	orvane_app_resources)
