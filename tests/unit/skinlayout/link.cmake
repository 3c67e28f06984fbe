# The skin as the program carries it.
set(TEST_LINK orvane_system orvane_skin_resources Qt5::Core)
