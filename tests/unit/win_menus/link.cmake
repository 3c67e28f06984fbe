# The program's menu resources.
list(APPEND TEST_LINK orvane_menu_resources)
