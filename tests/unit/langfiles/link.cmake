# The round trip reads the language files the executable carries.
set(TEST_LINK orvane_system orvane_language_resources)
