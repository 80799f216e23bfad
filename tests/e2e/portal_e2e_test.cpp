// Picking through the desktop portal, as on Wayland desktops that offer no
// screen copies: the real binary on a headless sway, forced to the portal
// reader, against a portal of the tests' own on a private session bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/wayland_driver.h"

namespace {

using namespace std::chrono_literals;
using namespace spot;

class PortalE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        bus_ = session.launch({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--nosyslog", "--address=" + address_});
        ASSERT_TRUE(
            eventually([&] { return std::filesystem::exists(session.root() + "/runtime/bus"); }));
    }

    void start_portal(std::vector<std::string> answer) {
        answer.insert(answer.begin(), FAKE_PORTAL_BINARY);
        portal_ = session.launch(
            answer, {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"FAKE_PORTAL_LOG", log_path()}});
        ASSERT_TRUE(eventually([&] { return log().find("ready") != std::string::npos; }));
    }

    WaylandTintora start_tintora() {
        return WaylandTintora(
            session, {{"TINTORA_PICKER", "portal"}, {"DBUS_SESSION_BUS_ADDRESS", address_}});
    }

    // The red channel set to 7 by hand, so that a change would show.
    void set_red_to_seven(WaylandTintora& app) {
        app.click(red_field);
        session.run("wtype -s 100 -M ctrl a -m ctrl 7 -s 100");
        ASSERT_TRUE(eventually([&] { return app.swatch() == Rgb{7, 0, 0}; }));
    }

    std::string log_path() const { return session.root() + "/home/portal.log"; }
    std::string log() const {
        std::ifstream in(log_path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int requests() const {
        const std::string text = log();
        int count = 0;
        for (auto at = text.find("PickColor"); at != std::string::npos;
             at = text.find("PickColor", at + 1))
            ++count;
        return count;
    }

    WaylandSession session;

  private:
    std::string address_ = "unix:path=" + session.root() + "/runtime/bus";
    Process bus_;
    Process portal_;
};

TEST_F(PortalE2E, TheChosenColorIsHandedToEveryControl) {
    start_portal({"color", std::to_string(26 / 255.0), std::to_string(43 / 255.0),
                  std::to_string(60 / 255.0)});
    WaylandTintora app = start_tintora();
    app.start_picking();
    EXPECT_TRUE(eventually([&] { return log().find("answered 0") != std::string::npos; }));
    EXPECT_TRUE(eventually(
        [&] {
            return app.swatch() == Rgb{26, 43, 60};
        },
        3s))
        << "the swatch shows " << app.swatch();
    EXPECT_EQ(app.copy_field(red_field), "26");
    EXPECT_EQ(app.copy_field(green_field), "43");
    EXPECT_EQ(app.copy_field(blue_field), "60");
    EXPECT_EQ(app.copy_field(hex_field), "#1A2B3C");
}

TEST_F(PortalE2E, CancellingChangesNothingAndEndsPicking) {
    start_portal({"cancel"});
    WaylandTintora app = start_tintora();
    set_red_to_seven(app);
    app.start_picking();
    ASSERT_TRUE(eventually([&] { return log().find("answered 1") != std::string::npos; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(app.swatch(), (Rgb{7, 0, 0}));
    EXPECT_EQ(app.copy_field(red_field), "7");
    EXPECT_EQ(app.copy_field(hex_field), "#070000");
    // Picking is off again: another press asks the portal again.
    app.start_picking();
    EXPECT_TRUE(eventually([&] { return requests() == 2; }));
}

// A portal that refuses the call, and no portal on the bus at all.
class PortalFailure : public PortalE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(PortalFailure, LeavesEverythingAsItWas) {
    const bool refusing_portal = GetParam();
    if (refusing_portal) start_portal({"refuse"});
    WaylandTintora app = start_tintora();
    set_red_to_seven(app);
    app.start_picking();
    if (refusing_portal) {
        EXPECT_TRUE(eventually([&] { return requests() == 1; }));
    }
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(app.swatch(), (Rgb{7, 0, 0}));
    EXPECT_EQ(app.copy_field(red_field), "7");
    EXPECT_EQ(app.copy_field(hex_field), "#070000");
    EXPECT_TRUE(app.process().running());
    if (refusing_portal) {
        app.start_picking();
        EXPECT_TRUE(eventually([&] { return requests() == 2; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Portals, PortalFailure, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "refusing" : "missing"; });

}  // namespace
