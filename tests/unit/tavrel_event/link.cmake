list(APPEND TEST_LINK orvane_tavrel_common)
