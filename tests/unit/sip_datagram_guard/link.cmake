list(APPEND TEST_LINK orvane_tavrel_linphone)
set(TEST_TIMEOUT 30)
