# The sound files are read back with the rig's WAV reader.
set(TEST_LINK orvane_system orvane_sip_rig)
