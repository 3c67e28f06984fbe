find_package(OpenSSL REQUIRED)
set(TEST_LINK orvane_system OpenSSL::Crypto)
