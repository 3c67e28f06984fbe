# Two starts of the application object at the same moment, each a child process of the test with the carried
# skin and language files.
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources
	orvane_app_resources)
set(TEST_TIMEOUT 180)
