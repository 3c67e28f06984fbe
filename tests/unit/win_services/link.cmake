# The keyboard tests press keys through Qt's test library.
find_package(Qt5 REQUIRED COMPONENTS Test)
list(APPEND TEST_LINK Qt5::Test)
