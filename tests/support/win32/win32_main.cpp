// Runs tests of the Win32 front end: a console program, started under Wine
// on a private X display by the tests' runner.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
