// Picking on a wlroots compositor: the real binary as a native Wayland client
// of a headless sway, the pointer moved by a virtual pointer, keys typed by
// wtype and the screen read back by grim.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/wayland_session.h"

namespace {

using namespace std::chrono_literals;

// Control centres in the controls area, below the menu bar.
constexpr double red_field[] = {207, 35};
constexpr double green_field[] = {207, 60};
constexpr double blue_field[] = {207, 85};
constexpr double hex_field[] = {240, 115};
constexpr double pick_button[] = {492, 37};
constexpr double swatch_spot[] = {90, 77};

// The window is placed at the desktop's top-left corner by the session.
class WaylandTintora {
  public:
    explicit WaylandTintora(WaylandSession& session, std::map<std::string, std::string> env = {})
        : session_(session), process_(session.launch(TINTORA_BINARY, std::move(env))) {
        // The swatch starts black: its top edge tells where the menu bar ends.
        const bool shown = eventually(
            [&] {
                const Picture window = session_.capture(0, 0, 200, 200);
                const double scale = session_.output(0).scale;
                const int column = static_cast<int>(std::lround(90 * scale));
                int run = 0;
                for (int y = 0; y < window.height; ++y) {
                    run = window.at(column, y) == Rgb{0, 0, 0} ? run + 1 : 0;
                    if (run == static_cast<int>(20 * scale)) {
                        menu_bar_ = (y - run + 1) / scale - 25;
                        return menu_bar_ > 0;
                    }
                }
                return false;
            },
            20s);
        if (!shown) throw std::runtime_error("the Tintora window did not appear");
    }

    void click(const double (&spot)[2]) {
        session_.move_pointer(spot[0], spot[1] + menu_bar_);
        session_.click();
        std::this_thread::sleep_for(150ms);
    }

    Rgb swatch() const {
        return session_
            .capture(static_cast<int>(swatch_spot[0]), static_cast<int>(swatch_spot[1] + menu_bar_),
                     1, 1)
            .at(0, 0);
    }

    // A field's whole text, copied through the clipboard as a user would.
    std::string copy_field(const double (&spot)[2]) {
        const std::string marker = "<nothing copied yet>";
        session_.run("wl-copy '" + marker + "'");
        click(spot);
        session_.run("wtype -s 100 -M ctrl a c -m ctrl");
        std::string text = marker;
        eventually([&] { return (text = session_.run("wl-paste -n 2>/dev/null")) != marker; }, 3s);
        return text;
    }

    void start_picking() {
        click(pick_button);
        // The overlay is up once the pointer's motion reaches it.
        std::this_thread::sleep_for(200ms);
    }

    Process& process() { return process_; }

  private:
    WaylandSession& session_;
    Process process_;
    double menu_bar_ = 0;
};

TEST(WaylandE2E, SolidColorIsFollowedAndSHandsItOver) {
    WaylandSession session;
    WaylandTintora app(session);
    app.start_picking();
    session.move_pointer(800, 500);
    EXPECT_TRUE(eventually(
        [&] {
            return app.swatch() == Rgb{26, 43, 60};
        },
        3s))
        << "the swatch shows " << app.swatch();
    session.type("s");
    // The overlay is gone: clicks and keys reach the window again.
    EXPECT_EQ(app.copy_field(red_field), "26");
    EXPECT_EQ(app.copy_field(green_field), "43");
    EXPECT_EQ(app.copy_field(blue_field), "60");
    EXPECT_EQ(app.copy_field(hex_field), "#1A2B3C");
}

TEST(WaylandE2E, AClickOnTheOverlayStopsAndReachesNoWindow) {
    WaylandSession session;
    WaylandTintora app(session);
    app.start_picking();
    // Over the window's own "Color Palet" button: the click must stop
    // picking, not open the color dialog.
    session.move_pointer(350, 140);
    session.move_pointer(800, 500);
    EXPECT_TRUE(eventually([&] { return app.swatch() == Rgb{26, 43, 60}; }, 3s));
    session.click();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(app.copy_field(hex_field), "#1A2B3C");
    // After stopping, the pointer again reaches the window: a second start
    // and S still work.
    app.start_picking();
    session.move_pointer(900, 700);
    session.type("s");
    EXPECT_EQ(app.copy_field(red_field), "26");
    EXPECT_TRUE(app.process().running());
}

// Every pixel of the pattern has its own color.
std::filesystem::path write_pattern(const std::string& name, int width, int height) {
    const auto path = std::filesystem::temp_directory_path() / (name + "-pattern.ppm");
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.put(static_cast<char>(x & 0xFF));
            out.put(static_cast<char>(y & 0xFF));
            out.put(static_cast<char>(0x80 | (x >> 8) | ((y >> 8) << 3)));
        }
    }
    return path;
}

struct Layout {
    const char* name;
    std::vector<WaylandOutput> outputs;
    std::size_t sampled;  // the output sampled
};

class WaylandPattern : public ::testing::TestWithParam<Layout> {};

TEST_P(WaylandPattern, EverySampleIsThePhysicalPixelUnderTheHotspot) {
    const Layout& layout = GetParam();
    const WaylandOutput& target = layout.outputs[layout.sampled];
    const auto pattern = write_pattern(layout.name, target.width, target.height);
    WaylandSession session({layout.outputs, pattern.string()});
    std::filesystem::remove(pattern);
    const auto place = session.output(layout.sampled);
    WaylandTintora app(session);
    app.start_picking();
    // What the screen shows with the overlay up, in physical pixels.
    const Picture truth = session.capture_output(layout.sampled);
    ASSERT_EQ(truth.width, target.width);

    const int right = target.width - 1, bottom = target.height - 1;
    // Below the window where it shares the output, and the edges.
    const int top = layout.sampled == 0 ? static_cast<int>(std::ceil(260 * place.scale)) : 0;
    std::vector<std::pair<int, int>> points = {
        {0, top},
        {right, top},
        {0, bottom},
        {right, bottom},
        {right / 2, top},
        {0, (top + bottom) / 2},
        {right, bottom - 1},
        {right - 1, bottom},
    };
    for (int i = 0; i < 24; ++i)
        points.push_back(
            {(i * 97 + 13) % target.width, top + (i * 61 + 7) % (target.height - top)});
    // Neighbours, so every physical pixel of a logical cell is reached.
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
            points.push_back({301 + dx, top + 101 + dy});

    for (const auto& [px, py] : points) {
        session.move_pointer(place.x + (px + 0.5) / place.scale,
                             place.y + (py + 0.5) / place.scale);
        const Rgb expected = truth.at(px, py);
        EXPECT_TRUE(eventually([&] { return app.swatch() == expected; }, 2s))
            << "at physical " << px << "," << py << " of " << session.output_name(layout.sampled)
            << " the screen has " << expected << ", the swatch shows " << app.swatch();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WaylandPattern,
    ::testing::Values(Layout{"scale1", {{1024, 768, 1.0}}, 0},
                      Layout{"scale2", {{1024, 768, 2.0}}, 0},
                      Layout{"scale1_5", {{1200, 900, 1.5}}, 0},
                      Layout{"second_output", {{800, 600, 1.0}, {960, 720, 1.5}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
