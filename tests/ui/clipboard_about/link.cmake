#The clipboard dial pop - up, the about window and the update notice on the program's skin and texts, with the
#recording SDK.
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources
        orvane_menu_resources orvane_app_resources)
