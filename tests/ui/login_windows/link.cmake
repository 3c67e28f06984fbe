# The real skin and language files the executable carries.
set(TEST_LINK orvane_system orvane_skin_resources orvane_language_resources)
