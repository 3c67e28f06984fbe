# Pop-ups as a real X server shows them: the test program starts its own Xvfb (support/TestMain.cpp).
set(TEST_LINK orvane_system orvane_platform_testing orvane_skin_resources orvane_language_resources orvane_menu_resources orvane_app_resources)
set(TEST_ENVIRONMENT ORVANE_TEST_XVFB=1)
