# The skin writer puts the carried skin on disk and hands over to the language file writer.
set(TEST_LINK orvane_system orvane_skin_resources)
if(TARGET orvane_language_resources)
	list(APPEND TEST_LINK orvane_language_resources)
endif()
