# The program's bitmaps, for loading a bitmap resource.
set(TEST_LINK orvane_system orvane_skin_resources)
