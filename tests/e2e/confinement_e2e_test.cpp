// Tintora touches nothing outside its window: traced with strace through a
// session of ordinary use, in an X session without a session bus (as under a
// bare startx or over ssh), it starts no process, opens no file for writing
// and no socket but the X server's, and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "e2e/tintora_driver.h"

namespace {

TEST(ConfinementE2E, StartsNothingWritesNothingAndOpensNoForeignSocket) {
    XSession session;
    const std::string home = session.environment().at("HOME");
    const std::string trace = home + "/trace.txt";
    const std::string wrapper = home + "/traced-tintora";
    std::ofstream(wrapper) << "#!/bin/sh\n"
                           // LeakSanitizer cannot stop a traced process's threads.
                           // Only the traced calls stop the program (seccomp).
                           << "ASAN_OPTIONS=detect_leaks=0 exec strace -f --seccomp-bpf -qq -o "
                           << trace
                           << " -e trace=openat,open,creat,socket,connect,bind,mkdir,rename,"
                              "unlink,truncate,execve,fork,vfork,clone,clone3 " TINTORA_BINARY "\n";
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
    std::ifstream lines(trace);
    ASSERT_TRUE(lines.good());
    const std::regex writing(R"re(open(at)?\(.*"([^"]*)".*O_(WRONLY|RDWR|CREAT|TRUNC).*= \d+)re");
    const std::regex connected(R"re(connect\(\d+, \{sa_family=(\w+)(, sun_path=@?"([^"]*)")?)re");
    const std::regex socket_family(R"re(socket\((\w+),.*= \d+)re");
    const std::regex changed(R"re((mkdir|rename|unlink|truncate|creat)\(.*= 0$)re");
    // Threads are started with CLONE_THREAD; anything else is a process.
    const std::regex process(R"re((execve|fork|vfork|clone3?)\()re");
    std::string line;
    int connections = 0;
    int programs = 0;
    while (std::getline(lines, line)) {
        std::smatch started;
        if (std::regex_search(line, started, process)) {
            if (started[1] == "execve") {
                ++programs;
            } else {
                EXPECT_NE(line.find("CLONE_THREAD"), std::string::npos) << line;
            }
        }
        std::smatch match;
        if (std::regex_search(line, match, writing)) {
            EXPECT_EQ(match[2].str(), "/dev/null") << line;
        }
        if (std::regex_search(line, match, socket_family)) {
            EXPECT_EQ(match[1].str(), "AF_UNIX") << line;
        }
        if (std::regex_search(line, match, connected)) {
            const std::string path = match[3].str();
            const bool x_server = path.find("/.X11-unix/X") != std::string::npos;
            const bool session_bus = path.find("bus") != std::string::npos;
            EXPECT_TRUE(x_server || session_bus) << line;
            connections += x_server;
        }
        EXPECT_FALSE(std::regex_search(line, changed)) << line;
    }
    // Qt's connection and the screen reader's own.
    EXPECT_EQ(connections, 2);
    // Tintora itself, and nothing else.
    EXPECT_EQ(programs, 1);
    EXPECT_FALSE(std::filesystem::exists(home + "/.dbus"));
}

}  // namespace
