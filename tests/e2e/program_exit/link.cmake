# The program itself, started as a child process against the rig's Kamailio; the test seeds its database with
# the program's own code. The wrong-password case shows the windows on a private Xvfb to see the modal one; the
# installed program dials from its main window through XTest there.
set(TEST_LINK orvane_system orvane_platform_testing orvane_sip_rig X11 Xtst)
set(TEST_TIMEOUT 120)
set(TEST_PROPERTIES RESOURCE_LOCK sip_rig)
