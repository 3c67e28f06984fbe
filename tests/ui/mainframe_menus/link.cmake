# The main window's menus and commands against the recording SDK, on the program's own skin and texts.
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources orvane_menu_resources orvane_app_resources)
