# The program itself, started as a child process on the test's private Xvfb and signed in at the rig's Kamailio;
# the test seeds its database with the program's own code and clicks its windows through XTest.
set(TEST_LINK orvane_system orvane_platform_testing orvane_sip_rig)
set(TEST_TIMEOUT 120)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
