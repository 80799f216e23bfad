// The .deb as users get it: made from the packager build, lintian-clean,
// valid desktop entry and metainfo; the installed program starts and ends
// with code 0.
#include <gtest/gtest.h>

#include "e2e/tintora_driver.h"

namespace {

TEST(LinuxPackage, IsCleanAndTheInstalledProgramRuns) {
    XSession session;
    const std::string root = session.environment().at("HOME") + "/installed";
    const std::string checked = command_output("'" CHECK_PACKAGE "' '" PACKAGER_BUILD "' '" + root +
                                               "' 2>&1; echo \"exit $?\"");
    ASSERT_NE(checked.find("\nexit 0\n"), std::string::npos) << checked;
    const Program installed{"linux", root + "/usr/bin/tintora", false, "Select Color"};
    Tintora app(session, installed);
    EXPECT_EQ(app.copy_field(spot::red_field), "0");
    EXPECT_EQ(app.close_by_window_manager(), 0);
}

}  // namespace
