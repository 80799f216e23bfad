// Picking through the desktop portal, as on Wayland desktops that offer no
// screen copies: the real binary on a headless sway, forced to the portal
// reader, against a portal of the tests' own on a private session bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/wayland_driver.h"

namespace {

using namespace spot;

class PortalE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        bus_ = session.launch({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--nosyslog", "--address=" + address_});
        ASSERT_TRUE(waited_for("the bus's socket", [&] {
            return std::filesystem::exists(session.root() + "/runtime/bus");
        }));
    }

    void start_portal(std::vector<std::string> answer) {
        answer.insert(answer.begin(), FAKE_PORTAL_BINARY);
        portal_ = session.launch(
            answer, {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"FAKE_PORTAL_LOG", log_path()}});
        ASSERT_TRUE(waited_for("the portal to be ready",
                               [&] { return log().find("ready") != std::string::npos; }));
    }

    WaylandTintora start_tintora() {
        return WaylandTintora(
            session, {{"TINTORA_PICKER", "portal"}, {"DBUS_SESSION_BUS_ADDRESS", address_}});
    }

    // The red channel set to 7 by hand, so that a change would show.
    void set_red_to_seven(WaylandTintora& app) {
        app.click(red_field);
        session.run("wtype -s 100 -M ctrl a -m ctrl 7 -s 100");
        ASSERT_TRUE(waited_for("the swatch to show (7, 0, 0)", [&] {
            return app.swatch() == Rgb{7, 0, 0};
        }));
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
    app.click(pick_button);
    EXPECT_TRUE(waited_for("the portal's answer",
                           [&] { return log().find("answered 0") != std::string::npos; }));
    EXPECT_TRUE(waited_for("the swatch to show the portal's color",
                           [&] {
                               return app.swatch() == Rgb{26, 43, 60};
                           }))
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
    app.click(pick_button);
    ASSERT_TRUE(waited_for("the portal's cancel",
                           [&] { return log().find("answered 1") != std::string::npos; }));
    // Picking is off again once the cancel has been taken: a press then asks
    // the portal again (a press before it is ignored, picking being on).
    EXPECT_TRUE(waited_for("a second request after another press", [&] {
        app.click(pick_button);
        return eventually([&] { return requests() >= 2; }, std::chrono::seconds(3));
    }));
    EXPECT_EQ(app.swatch(), (Rgb{7, 0, 0}));
    EXPECT_EQ(app.copy_field(red_field), "7");
    EXPECT_EQ(app.copy_field(hex_field), "#070000");
}

// A portal that refuses the call, and no portal on the bus at all.
class PortalFailure : public PortalE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(PortalFailure, LeavesEverythingAsItWas) {
    const bool refusing_portal = GetParam();
    if (refusing_portal) start_portal({"refuse"});
    WaylandTintora app = start_tintora();
    set_red_to_seven(app);
    app.click(pick_button);
    if (refusing_portal) {
        EXPECT_TRUE(waited_for("a request", [&] { return requests() == 1; }));
    }
    // Nothing may change, whenever the answer is taken.
    EXPECT_EQ(app.swatch(), (Rgb{7, 0, 0}));
    EXPECT_EQ(app.copy_field(red_field), "7");
    EXPECT_EQ(app.copy_field(hex_field), "#070000");
    EXPECT_TRUE(app.process().running());
    if (refusing_portal) {
        EXPECT_TRUE(waited_for("a second request after another press", [&] {
            app.click(pick_button);
            return eventually([&] { return requests() >= 2; }, std::chrono::seconds(3));
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Portals, PortalFailure, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "refusing" : "missing"; });

}  // namespace
