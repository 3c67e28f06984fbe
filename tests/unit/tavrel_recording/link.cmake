list(APPEND TEST_LINK orvane_platform_testing)
