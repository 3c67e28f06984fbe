# The window layer's file helpers on their own, below the system.
set(TEST_LINK orvane_platform)
