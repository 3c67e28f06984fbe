# The id lists and the menu writer of the skin painter, on lists written by the tests.
set(TEST_LINK orvane_id_lists Qt5::Core)
