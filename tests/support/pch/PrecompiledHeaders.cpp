// The object that carries the test programs' precompiled headers (tests/CMakeLists.txt).
