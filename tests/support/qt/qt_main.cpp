// Runs widget tests on a real QApplication with fresh configuration and
// runtime folders, so nothing a test does reaches the user's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

#include "support/scratch_dirs.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Widget tests never reach a real display, the developer's included.
    if (std::string(std::getenv("QT_QPA_PLATFORM")) == "offscreen") unsetenv("DISPLAY");
    const ScratchDirs dirs;
    int qt_argc = 1;
    char name[] = "tintora-tests";
    char* qt_argv[] = {name, nullptr};
    int result = 0;
    {
        QApplication app(qt_argc, qt_argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
