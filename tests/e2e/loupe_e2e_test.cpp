// The loupe while picking, on the real program: beside the pointer, whole on
// the pointer's monitor, never over what it magnifies, each cell the very
// pixel it stands for, at every scale; gone however picking ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "e2e/loupe_cells.h"
#include "e2e/tintora_driver.h"
#include "support/wine.h"
#include "ui/loupe.h"

namespace {

// Every pixel of the root window a color of its own, none of them grey.
class PatternedDesktop {
  public:
    explicit PatternedDesktop(const XSessionOptions& options) : session(options) {}

    std::uint32_t raw(int x, int y) const {
        // The root visual here is 0xRRGGBB.
        const Rgb color = pattern_color(x, y);
        return static_cast<std::uint32_t>(color.red << 16 | color.green << 8 | color.blue);
    }
    void paint() {
        session.paint_root([&](int x, int y) { return raw(x, y); });
    }

    // What is wrong with the loupe for a pointer at `pointer`, or "": each
    // cell must show what `before` shows for its pixel (the pattern where
    // there is no `before`), with the loupe as far from the pixels as a
    // `shadow` needs.
    std::string wrong_at(ScreenPoint pointer, const ScreenRect& monitor, double scale,
                         const Picture* before = nullptr, int shadow = 0) const {
        const LoupeSize size = loupe_size(scale);
        const ScreenPoint expected = place_loupe(pointer, {0, 0, session.width(), session.height()},
                                                 size.side, loupe_gap(scale, shadow));
        // The window stands where the toolkit's units let it, a pixel or
        // two from there; it is whole on the screen and clear of the block.
        const xcb_window_t loupe =
            session.top_level_at(expected.x + size.side / 2, expected.y + size.side / 2);
        const XSession::Rect area = session.geometry(loupe);
        std::ostringstream wrong;
        if (std::abs(area.x - expected.x) > 2 || std::abs(area.y - expected.y) > 2 ||
            area.width < size.side || area.width > size.side + 2) {
            wrong << "the loupe stands at " << area.x << "," << area.y << ", " << area.width << "x"
                  << area.height << ", not at " << expected.x << "," << expected.y << ", "
                  << size.side << " wide";
            return wrong.str();
        }
        const ScreenRect place{area.x, area.y, area.width, area.height};
        if (std::string misplaced = wrong_place(place, pointer, monitor); !misplaced.empty()) {
            return misplaced;
        }
        const Picture shot = session.screenshot();
        return wrong_cells(
            {area.x, area.y}, pointer, size, [&](int x, int y) { return shot.at(x, y); },
            [&](int x, int y) -> std::optional<Rgb> {
                if (x < 0 || y < 0 || x >= session.width() || y >= session.height()) return {};
                return before ? before->at(x, y) : session.decode(raw(x, y));
            });
    }

    XSession session;
};

struct LoupeScreen {
    const char* name;
    XSessionOptions options;
    double scale = 1.0;
    std::map<std::string, std::string> env = {};
    std::string resources = "";
    // The monitor the pointer visits: the whole screen, or from this x on.
    int monitor_x = 0;
    // tintora.exe under Wine, scaled by Windows' own setting.
    bool windows = false;
};

// The build of Tintora a case drives.
const Program& program_for(bool windows) {
    static const std::vector<Program> built = windows_programs();
    return windows ? built.front() : linux_program();
}

// For tests that run the Linux binary (false) and tintora.exe (true): the
// Windows build where this build knows of one, and each case's name.
std::vector<bool> windows_build() {
    return windows_programs().empty() ? std::vector<bool>{} : std::vector<bool>{true};
}
std::string build_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "windows" : "linux";
}

// Windows' display scale for the run, when the case is scaled.
void scale_windows(std::optional<WineSetting>& dpi, bool windows, double scale) {
    if (windows && scale != 1.0) {
        dpi.emplace("HKCU\\Control Panel\\Desktop", "LogPixels", "REG_DWORD",
                    std::to_string(static_cast<int>(96 * scale)));
    }
}

std::ostream& operator<<(std::ostream& out, const LoupeScreen& screen) {
    return out << screen.name;
}

class LoupeE2E : public ::testing::TestWithParam<LoupeScreen> {};

TEST_P(LoupeE2E, ShowsEachPixelAroundThePointerBesideItAndGoesWithPicking) {
    const LoupeScreen& screen = GetParam();
    PatternedDesktop desktop(screen.options);
    XSession& session = desktop.session;
    if (!screen.resources.empty()) {
        session.run("printf '" + screen.resources + "\\n' | xrdb -merge");
    }
    desktop.paint();
    std::optional<WineSetting> dpi;
    scale_windows(dpi, screen.windows, screen.scale);
    Tintora app(session, program_for(screen.windows), screen.env, screen.scale);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const ScreenRect m{screen.monitor_x, 0, session.width() - screen.monitor_x, session.height()};
    const int right = m.x + m.width - 1, bottom = m.height - 1, middle = m.x + m.width / 2;
    // The corners and the middle of each edge, and points beside each other,
    // all on the desktop, clear of the window in the middle of the screen.
    // The second point lies where the loupe stood for the first: the loupe
    // steps aside before anything there is read.
    const ScreenPoint points[] = {{m.x + 100, 100}, {m.x + 150, 150},  {m.x, 0},
                                  {right, 0},       {m.x, bottom},     {right, bottom},
                                  {middle, 0},      {m.x, bottom / 2}, {right, bottom / 2},
                                  {middle, bottom}, {m.x + 101, 100},  {right - 2, bottom - 3}};
    for (const ScreenPoint& p : points) {
        session.xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
        std::string wrong;
        EXPECT_TRUE(
            waited_for("the loupe to show the pixels around " + std::to_string(p.x) + "," +
                           std::to_string(p.y),
                       [&] { return (wrong = desktop.wrong_at(p, m, screen.scale)).empty(); }))
            << wrong;
        // The swatch is still the pixel under the pointer.
        EXPECT_TRUE(app.swatch_becomes(session.decode(desktop.raw(p.x, p.y))));
    }
    // The main window keeps the focus.
    wait_until_active(app);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LoupeE2E,
    ::testing::Values(LoupeScreen{"plain", {{"1600x900x24"}}},
                      LoupeScreen{"xft_dpi192", {{"1600x900x24"}}, 2.0, {}, "Xft.dpi: 192"},
                      LoupeScreen{"xft_dpi144", {{"1600x900x24"}}, 1.5, {}, "Xft.dpi: 144"},
                      LoupeScreen{"qt_scale2", {{"1600x900x24"}}, 2.0, {{"QT_SCALE_FACTOR", "2"}}},
                      LoupeScreen{
                          "qt_scale15", {{"1600x900x24"}}, 1.5, {{"QT_SCALE_FACTOR", "1.5"}}},
                      // Two monitors side by side on one screen, as RandR describes them.
                      LoupeScreen{"second_monitor",
                                  {{"1600x600x24"}, false, true, {"800x600+0+0", "800x600+800+0"}},
                                  1.0,
                                  {},
                                  "",
                                  800}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<LoupeScreen> windows_screens() {
    if (windows_programs().empty()) return {};
    return {LoupeScreen{"plain", {{"1600x900x24"}}, 1.0, {}, "", 0, true},
            LoupeScreen{"dpi144", {{"1600x900x24"}}, 1.5, {}, "", 0, true},
            LoupeScreen{"dpi192", {{"1600x900x24"}}, 2.0, {}, "", 0, true}};
}

INSTANTIATE_TEST_SUITE_P(windows, LoupeE2E, ::testing::ValuesIn(windows_screens()),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows at the screen's edges and corners, each of a color of its own, and
// the pointer from 0 to 6 pixels from each edge: the part of the loupe's
// block that lies off the screen must not spoil the part on it. (Windows
// fails a copy that reaches off the screen, or fills it with black, over
// some windows.)
Picture settled_screen(const XSession& session);

class LoupeAtEdges : public ::testing::TestWithParam<bool> {};

TEST_P(LoupeAtEdges, EverySampleAndCellOnTheScreenIsExact) {
    PatternedDesktop desktop({{"1024x768x24"}});
    XSession& session = desktop.session;
    desktop.paint();
    const int w = session.width(), h = session.height(), side = 200;
    const ScreenPoint corners[] = {{0, 0},
                                   {w - side, 0},
                                   {0, h - side},
                                   {w - side, h - side},
                                   {w / 2 - side / 2, 0},
                                   {0, h / 2 - side / 2},
                                   {w - side, h / 2 - side / 2},
                                   {w / 2 - side / 2, h - side}};
    std::uint32_t pixel = 0x20D040;
    for (const ScreenPoint& at : corners) {
        const xcb_window_t window = xcb_generate_id(session.connection());
        const std::uint32_t values[] = {pixel, 1};
        xcb_create_window(session.connection(), XCB_COPY_FROM_PARENT, window, session.root(),
                          static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), side,
                          side, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(session.connection(), window);
        pixel += 0x1C0B05;
    }
    xcb_flush(session.connection());
    Tintora app(session, program_for(GetParam()));
    const Picture before = settled_screen(session);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const ScreenRect screen{0, 0, w, h};
    for (int d = 0; d <= 6; ++d) {
        const ScreenPoint points[] = {
            {w / 2, d}, {w / 2, h - 1 - d}, {d, h / 2},     {w - 1 - d, h / 2},
            {d, d},     {w - 1 - d, d},     {d, h - 1 - d}, {w - 1 - d, h - 1 - d}};
        for (const ScreenPoint& p : points) {
            session.xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
            const std::string at = std::to_string(p.x) + "," + std::to_string(p.y);
            EXPECT_TRUE(app.swatch_becomes(before.at(p.x, p.y))) << "at " << at;
            std::string wrong;
            EXPECT_TRUE(waited_for("the loupe to show the pixels around " + at, [&] {
                return (wrong = desktop.wrong_at(p, screen, 1.0, &before)).empty();
            })) << wrong;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(linux, LoupeAtEdges, ::testing::Values(false), build_name);
INSTANTIATE_TEST_SUITE_P(windows, LoupeAtEdges, ::testing::ValuesIn(windows_build()), build_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LoupeAtEdges);

// Under a compositing manager. The loupe asks for no shadow and no dimming
// and to be opaque, and where a compositor draws a shadow all the same it
// keeps the magnified pixels out of its reach: neither a cell nor a sample
// ever shows a darkened or blended pixel.
struct Compositor {
    const char* name;
    std::vector<std::string> command;
    // Whether it honours what the loupe asks, so that no shadow at all is
    // drawn around the loupe.
    bool shadowless;
};

std::ostream& operator<<(std::ostream& out, const Compositor& compositor) {
    return out << compositor.name;
}

// picom's rules shadowing and dimming every kind of window, the loupe's
// (a drag-and-drop icon) too: only _COMPTON_SHADOW keeps its shadow off,
// and only _NET_WM_WINDOW_OPACITY its opacity whole.
std::string every_effect_config() {
    static const std::string path = [] {
        const std::string file = ::testing::TempDir() + "picom-every-effect.conf";
        std::ofstream(file) << "backend = \"xrender\";\n"
                               "shadow = true;\n"
                               "wintypes: {\n"
                               "  dnd = { shadow = true; opacity = 0.75; fade = false; };\n"
                               "  tooltip = { shadow = true; opacity = 0.75; fade = false; };\n"
                               "};\n";
        return file;
    }();
    return path;
}

// The example configuration picom ships, as users copy it, less its vsync,
// which an X server with no display (Xvfb) cannot give.
std::string example_config() {
    static const std::string path = [] {
        std::ifstream shipped("/usr/share/doc/picom/examples/picom.sample.conf");
        std::ostringstream text;
        text << shipped.rdbuf();
        std::string config = text.str();
        const std::string vsync = "\nvsync = true;";
        if (const auto at = config.find(vsync); at != std::string::npos) {
            config.replace(at, vsync.size(), "\nvsync = false;");
        }
        const std::string file = ::testing::TempDir() + "picom-example.conf";
        std::ofstream(file) << config;
        return file;
    }();
    return path;
}

// The screen once two looks in a row agree: the window shown and faded in.
Picture settled_screen(const XSession& session) {
    Picture last = session.screenshot();
    EXPECT_TRUE(waited_for("the screen to settle", [&] {
        Picture now = session.screenshot();
        const bool same = now.pixels == last.pixels;
        last = std::move(now);
        return same;
    }));
    return last;
}

class LoupeComposited : public ::testing::TestWithParam<Compositor> {
  protected:
    PatternedDesktop desktop{{{"1024x768x24"}, false, true, {}, GetParam().command}};
    XSession& session = desktop.session;
};

TEST_P(LoupeComposited, NeitherCellsNorSamplesAreEverDarkenedOrBlended) {
    desktop.paint();
    Tintora app(session);
    wait_until_active(app);
    session.xdotool("mousemove 1000 20");
    // What the screen showed before picking, compositor's shadows and all.
    const Picture before = settled_screen(session);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const XSession::Rect frame = session.geometry(session.top_level_of(app.window));
    const ScreenRect screen{0, 0, session.width(), session.height()};
    const int right = screen.width - 1, bottom = screen.height - 1;
    // The corners, the middle of each edge, and the middle of the desktop
    // below the window, whose controls change as the pointer passes.
    std::vector<ScreenPoint> points = corners_and_edges(right, bottom);
    points.push_back({right / 2, bottom * 4 / 5});
    const LoupeSize size = loupe_size(1.0);
    for (const ScreenPoint& p : points) {
        const std::string at = std::to_string(p.x) + "," + std::to_string(p.y);
        session.xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
        std::string wrong;
        EXPECT_TRUE(waited_for("the loupe to show the pixels around " + at, [&] {
            return (wrong = desktop.wrong_at(p, screen, 1.0, &before, shadow_reach)).empty();
        })) << wrong;
        EXPECT_TRUE(app.swatch_becomes(before.at(p.x, p.y))) << "at " << at;
        if (!GetParam().shadowless) continue;
        // No shadow, however faint, anywhere around the loupe.
        const ScreenPoint loupe = place_loupe(p, screen, size.side, loupe_gap(1.0, shadow_reach));
        const Picture now = session.screenshot();
        for (int y = std::max(loupe.y - shadow_reach, 0);
             y < std::min(loupe.y + size.side + shadow_reach, screen.height); ++y) {
            for (int x = std::max(loupe.x - shadow_reach, 0);
                 x < std::min(loupe.x + size.side + shadow_reach, screen.width); ++x) {
                const bool on_loupe = x >= loupe.x && x < loupe.x + size.side && y >= loupe.y &&
                                      y < loupe.y + size.side;
                // Where the desktop showed, away from the window, whose
                // controls and own shadow change as the pointer passes.
                const bool by_window =
                    x >= frame.x - shadow_reach && x < frame.x + frame.width + shadow_reach &&
                    y >= frame.y - shadow_reach && y < frame.y + frame.height + shadow_reach;
                const bool bare = before.at(x, y) == session.decode(desktop.raw(x, y));
                if (on_loupe || by_window || !bare || now.at(x, y) == before.at(x, y)) continue;
                ADD_FAILURE() << "beside the loupe for " << at << ", " << x << "," << y << " shows "
                              << now.at(x, y) << ", not " << before.at(x, y);
                y = screen.height;
                break;
            }
        }
    }
}

// Quick sweeps the way a hand moves, in each diagonal direction, out of the
// corners and towards them: every sample the swatch shows is a pixel of the
// pointer's path as it was before picking, never one darkened by a shadow or
// blended with the loupe.
TEST_P(LoupeComposited, QuickSweepsSampleOnlyPixelsOfThePath) {
    desktop.paint();
    Tintora app(session);
    wait_until_active(app);
    session.xdotool("mousemove 1000 20");
    const Picture before = settled_screen(session);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    struct Sweep {
        ScreenPoint from;
        int dx, dy;
    };
    // Clear of the window in the middle of the screen and of its own shadow,
    // which some compositors darken by another level now and then.
    const Sweep sweeps[] = {
        {{760, 520}, 3, 3}, {{300, 245}, -3, -3}, {{20, 760}, 3, -3}, {{1000, 0}, -3, 3}};
    constexpr int steps = 80;
    const auto [swatch_x, swatch_y] = app.at(spot::swatch[0], spot::swatch[1]);
    for (const Sweep& sweep : sweeps) {
        session.xdotool("mousemove " + std::to_string(sweep.from.x) + " " +
                        std::to_string(sweep.from.y));
        ASSERT_TRUE(app.swatch_becomes(before.at(sweep.from.x, sweep.from.y)));
        std::set<std::tuple<int, int, int>> path;
        std::vector<std::string> argv = {"xdotool"};
        for (int i = 0; i <= steps; ++i) {
            const int x = sweep.from.x + i * sweep.dx, y = sweep.from.y + i * sweep.dy;
            const Rgb pixel = before.at(x, y);
            path.insert({pixel.red, pixel.green, pixel.blue});
            if (i == 0) continue;
            // Relative motion through XTEST, as a mouse makes it: the X
            // server tells of it as motion, where it tells of no warp.
            argv.insert(argv.end(), {"mousemove_relative", "--", std::to_string(sweep.dx),
                                     std::to_string(sweep.dy), "sleep", "0.008"});
        }
        Process hand = session.launch(argv);
        std::set<std::tuple<int, int, int>> samples;
        while (hand.running()) {
            const Rgb shown = session.pixel(swatch_x, swatch_y);
            samples.insert({shown.red, shown.green, shown.blue});
        }
        const ScreenPoint end{sweep.from.x + steps * sweep.dx, sweep.from.y + steps * sweep.dy};
        EXPECT_TRUE(app.swatch_becomes(before.at(end.x, end.y)));
        for (const auto& [r, g, b] : samples) {
            EXPECT_TRUE(path.count({r, g, b}))
                << "sweeping from " << sweep.from.x << "," << sweep.from.y << " the swatch showed "
                << Rgb{r, g, b} << ", which no pixel of the path has";
        }
        EXPECT_GT(samples.size(), 1u) << "the swatch did not follow the sweep";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, LoupeComposited,
    ::testing::Values(
        Compositor{"picom_shadows",
                   {"picom", "--backend", "xrender", "--config", "/dev/null", "--shadow"},
                   true},
        Compositor{"picom_example", {"picom", "--config", example_config()}, true},
        Compositor{"picom_every_effect", {"picom", "--config", every_effect_config()}, true},
        Compositor{"xcompmgr_shadows", {"xcompmgr", "-c"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Clicks go through the loupe to whatever lies beneath it. The program is
// frozen while the pointer rests over the loupe's middle, so that it cannot
// step aside: the window the X server then finds under the pointer, which
// is the one a click would reach, must not be the loupe's.
class LoupeClicks : public ::testing::TestWithParam<bool> {};

TEST_P(LoupeClicks, PassThroughTheLoupe) {
    PatternedDesktop desktop({{"1600x900x24"}});
    XSession& session = desktop.session;
    desktop.paint();
    Tintora app(session, program_for(GetParam()));
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const ScreenRect screen{0, 0, session.width(), session.height()};
    session.xdotool("mousemove 100 100");
    ASSERT_TRUE(waited_for("the loupe to show beside 100,100", [&] {
        return desktop.wrong_at({100, 100}, screen, 1.0).empty();
    }));
    const int side = loupe_size(1.0).side;
    const ScreenPoint at = place_loupe({100, 100}, screen, side, loupe_gap(1.0));
    const xcb_window_t loupe = session.top_level_at(at.x + side / 2, at.y + side / 2);
    if (GetParam()) {
        // Windows routes a click by its own windows, not by X's: it skips a
        // window that is both layered and transparent. (Wine's X window for
        // the loupe does take the pointer; Wine then hands the click on.)
        const std::string hit =
            windows_tool_output(app, "window_at.exe",
                                {std::to_string(at.x + side / 2), std::to_string(at.y + side / 2)});
        EXPECT_NE(hit, "TintoraLoupe") << "a click on the loupe would reach it";
        EXPECT_NE(hit, "") << "window_at.exe found nothing";
        return;
    }
    ASSERT_EQ(kill(app.process.pid(), SIGSTOP), 0);
    session.xdotool("mousemove " + std::to_string(at.x + side / 2) + " " +
                    std::to_string(at.y + side / 2));
    const auto pointer = std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)>(
        xcb_query_pointer_reply(session.connection(),
                                xcb_query_pointer(session.connection(), session.root()), nullptr),
        &std::free);
    kill(app.process.pid(), SIGCONT);
    ASSERT_TRUE(pointer);
    EXPECT_NE(pointer->child, loupe) << "the loupe takes the pointer";
    // Picking goes on beside the pointer's new place.
    const ScreenPoint now{at.x + side / 2, at.y + side / 2};
    std::string wrong;
    EXPECT_TRUE(waited_for("the loupe to step aside and show the pixels around the pointer", [&] {
        return (wrong = desktop.wrong_at(now, screen, 1.0)).empty();
    })) << wrong;
}

INSTANTIATE_TEST_SUITE_P(linux, LoupeClicks, ::testing::Values(false), build_name);
INSTANTIATE_TEST_SUITE_P(windows, LoupeClicks, ::testing::ValuesIn(windows_build()), build_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LoupeClicks);

// However picking ends, the loupe goes with it.
struct Ending {
    const char* name;
    void (*end)(Tintora& app);
    bool windows = false;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
    return out << ending.name;
}

class LoupeEnd : public ::testing::TestWithParam<Ending> {};

TEST_P(LoupeEnd, TheLoupeGoes) {
    PatternedDesktop desktop({{"1600x900x24"}});
    XSession& session = desktop.session;
    desktop.paint();
    Tintora app(session, program_for(GetParam().windows));
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const ScreenRect screen{0, 0, session.width(), session.height()};
    session.xdotool("mousemove 100 100");
    ASSERT_TRUE(waited_for("the loupe to show beside 100,100", [&] {
        return desktop.wrong_at({100, 100}, screen, 1.0).empty();
    }));
    GetParam().end(app);
    const ScreenPoint at = place_loupe({100, 100}, screen, loupe_size(1.0).side, loupe_gap(1.0));
    EXPECT_TRUE(waited_for("the loupe to go", [&] {
        for (int dy = 0; dy < loupe_size(1.0).side; dy += 10) {
            for (int dx = 0; dx < loupe_size(1.0).side; dx += 10) {
                const int x = at.x + dx, y = at.y + dy;
                if (session.pixel(x, y) != session.decode(desktop.raw(x, y))) return false;
            }
        }
        return true;
    }));
}

std::vector<Ending> endings(bool windows) {
    if (windows && windows_programs().empty()) return {};
    return {
        Ending{"s_key", [](Tintora& app) { app.key("s"); }, windows},
        // The Help menu (at 62 on the menu bar), its second item.
        Ending{"stop_picking", [](Tintora& app) { app.choose_menu_item(62, 2); }, windows},
        Ending{"close", [](Tintora& app) { EXPECT_EQ(app.close_by_window_manager(), 0); }, windows},
        // The first menu's only item.
        Ending{"exit",
               [](Tintora& app) {
                   app.choose_menu_item(15, 1);
                   EXPECT_EQ(app.exit_code(), 0);
               },
               windows},
    };
}

INSTANTIATE_TEST_SUITE_P(Endings, LoupeEnd, ::testing::ValuesIn(endings(false)),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(windows, LoupeEnd, ::testing::ValuesIn(endings(true)),
                         [](const auto& info) { return std::string(info.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LoupeE2E);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LoupeEnd);

}  // namespace
