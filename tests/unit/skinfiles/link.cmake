# The skin writer puts the carried skin and avatars on disk and hands over to the language file writer.
set(TEST_LINK orvane_system orvane_skin_resources orvane_avatar_resources Qt5::Gui)
if(TARGET orvane_language_resources)
	list(APPEND TEST_LINK orvane_language_resources)
endif()
