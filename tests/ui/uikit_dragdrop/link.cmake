set(TEST_LINK orvane_platform)
