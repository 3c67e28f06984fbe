# Start-up's skin and language files come from the resources the executable carries.
set(TEST_LINK orvane_system orvane_skin_resources orvane_language_resources)
