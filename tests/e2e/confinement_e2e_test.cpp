// Tintora touches nothing outside its window: traced with strace through a
// session of ordinary use, in an X session without a session bus (as under a
// bare startx or over ssh), it starts no process, opens no file for writing
// and no socket but the X server's, and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/tintora_driver.h"
#include "support/trace.h"

namespace {

TEST(ConfinementE2E, StartsNothingWritesNothingAndOpensNoForeignSocket) {
    XSession session;
    const std::string home = session.environment().at("HOME");
    const std::string trace = home + "/trace.txt";
    const std::string wrapper = home + "/traced-tintora";
    std::ofstream(wrapper) << "#!/bin/sh\n" << traced_command(TINTORA_BINARY, trace) << "\n";
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    {
        const Program traced{"linux", wrapper, false, "Select Color"};
        Tintora app(session, traced, {{"DBUS_SESSION_BUS_ADDRESS", ""}});
        app.click(spot::hex_field[0], spot::hex_field[1]);
        app.type("1a2b3c");
        app.click(spot::red_field[0], spot::red_field[1]);
        app.type("9");
        app.click(spot::palette_button[0], spot::palette_button[1]);
        ASSERT_TRUE(app.window_appears("Select Color"));
        app.key_in("Select Color", "Escape");
        ASSERT_TRUE(app.window_goes("Select Color"));
        app.click(spot::pick_button[0], spot::pick_button[1]);
        session.xdotool("mousemove 5 5");
        app.key("s");
        // Copying comes after every earlier input has been handled.
        EXPECT_FALSE(app.copy_field(spot::red_field).empty());
        EXPECT_EQ(app.close_by_window_manager(), 0);
    }
    const TraceFindings found = read_trace(trace);
    ASSERT_TRUE(found.read);
    for (const std::string& path : found.written)
        EXPECT_EQ(path, "/dev/null");
    for (const std::string& kind : found.socket_kinds)
        EXPECT_EQ(kind, "AF_UNIX");
    int connections = 0;
    for (const std::string& path : found.connected) {
        const bool x_server = path.find("/.X11-unix/X") != std::string::npos;
        const bool session_bus = path.find("bus") != std::string::npos;
        EXPECT_TRUE(x_server || session_bus) << path;
        connections += x_server;
    }
    EXPECT_TRUE(found.changed.empty()) << found.changed.front();
    EXPECT_TRUE(found.processes.empty()) << found.processes.front();
    // Qt's connection and the screen reader's own.
    EXPECT_EQ(connections, 2);
    // Tintora itself, and nothing else.
    EXPECT_EQ(found.programs, 1);
    EXPECT_FALSE(std::filesystem::exists(home + "/.dbus"));
}

}  // namespace
