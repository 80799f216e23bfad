// The loupe while picking, on the real program: beside the pointer, whole on
// the screen, never over what it magnifies, each cell the very pixel it
// stands for, at every scale; gone once picking stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "e2e/tintora_driver.h"
#include "ui/loupe.h"

namespace {

struct Scaling {
    const char* name;
    double scale;
    std::map<std::string, std::string> env;
    std::string resources;
};

std::ostream& operator<<(std::ostream& out, const Scaling& scaling) {
    return out << scaling.name;
}

class LoupeE2E : public ::testing::TestWithParam<Scaling> {
  protected:
    // Every pixel of the root window its own raw value.
    std::uint32_t raw(int x, int y) const {
        return static_cast<std::uint32_t>(x + y * session.width()) & 0xFFFFFF;
    }

    // What is wrong with the loupe for a pointer at `pointer`, or "".
    std::string wrong_at(ScreenPoint pointer) const {
        const double scale = GetParam().scale;
        const LoupeSize size = loupe_size(scale);
        const ScreenPoint expected = place_loupe(pointer, {0, 0, session.width(), session.height()},
                                                 size.side, loupe_gap(scale));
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
        if (area.x < 0 || area.y < 0 || area.x + area.width > session.width() ||
            area.y + area.height > session.height()) {
            wrong << "the loupe at " << area.x << "," << area.y << " is not whole on the screen";
            return wrong.str();
        }
        const bool clear =
            area.x > pointer.x + loupe_reach || area.x + area.width <= pointer.x - loupe_reach ||
            area.y > pointer.y + loupe_reach || area.y + area.height <= pointer.y - loupe_reach;
        if (!clear) {
            wrong << "the loupe at " << area.x << "," << area.y << " covers the magnified pixels";
            return wrong.str();
        }
        const ScreenPoint at{area.x, area.y};
        const int pitch = size.cell + size.line;
        for (int dy = -loupe_reach; dy <= loupe_reach; ++dy) {
            for (int dx = -loupe_reach; dx <= loupe_reach; ++dx) {
                const int x = at.x + size.line + (dx + loupe_reach) * pitch + size.cell / 2;
                const int y = at.y + size.line + (dy + loupe_reach) * pitch + size.cell / 2;
                const Rgb shown = session.pixel(x, y);
                const int px = pointer.x + dx, py = pointer.y + dy;
                const bool on_screen =
                    px >= 0 && py >= 0 && px < session.width() && py < session.height();
                // Off the screen: the hatch's two greys, never a color.
                const bool right = on_screen
                                       ? shown == session.decode(raw(px, py))
                                       : shown == Rgb{200, 200, 200} || shown == Rgb{140, 140, 140};
                if (!right) {
                    wrong << "cell " << dx << "," << dy << " at " << x << "," << y << " shows "
                          << shown << "; ";
                    return wrong.str();
                }
            }
        }
        // The centre's outline, on the grid line left of its cell.
        const auto centre = session.decode(raw(pointer.x, pointer.y));
        const std::uint32_t packed = static_cast<std::uint32_t>(centre.red) |
                                     (static_cast<std::uint32_t>(centre.green) << 8) |
                                     (static_cast<std::uint32_t>(centre.blue) << 16);
        const Rgb outline = outline_in_white(packed) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        const int ring = at.x + loupe_reach * pitch;
        const int middle = at.y + loupe_reach * pitch + size.line + size.cell / 2;
        if (session.pixel(ring, middle) != outline) {
            wrong << "the centre's outline at " << ring << "," << middle << " shows "
                  << session.pixel(ring, middle);
        }
        return wrong.str();
    }

    // Wide enough for the window at twice the scale, with desktop around it.
    XSession session{{{"1600x900x24"}}};
};

TEST_P(LoupeE2E, ShowsEachPixelAroundThePointerBesideItAndGoesWithPicking) {
    const Scaling& scaling = GetParam();
    if (!scaling.resources.empty()) {
        session.run("printf '" + scaling.resources + "\\n' | xrdb -merge");
    }
    session.paint_root([&](int x, int y) { return raw(x, y); });
    Tintora app(session, linux_program(), scaling.env, scaling.scale);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const int w = session.width(), h = session.height();
    // The corners and the middle of each edge, and points beside each other,
    // all on the desktop, clear of the window in the middle of the screen.
    const ScreenPoint points[] = {{100, 100},     {0, 0},     {w - 1, 0},    {0, h - 1},
                                  {w - 1, h - 1}, {w / 2, 0}, {0, h / 2},    {w - 1, h / 2},
                                  {w / 2, h - 1}, {101, 100}, {w - 3, h - 4}};
    for (const ScreenPoint& p : points) {
        session.xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
        std::string wrong;
        EXPECT_TRUE(waited_for("the loupe to show the pixels around " + std::to_string(p.x) + "," +
                                   std::to_string(p.y),
                               [&] { return (wrong = wrong_at(p)).empty(); }))
            << wrong;
        // The swatch is still the pixel under the pointer.
        EXPECT_TRUE(app.swatch_becomes(session.decode(raw(p.x, p.y))));
    }
    // The main window keeps the focus, and S stops picking.
    wait_until_active(app);
    session.xdotool("mousemove 100 100");
    ASSERT_TRUE(waited_for("the loupe to come back beside 100,100", [&] {
        return wrong_at({100, 100}).empty();
    }));
    app.key("s");
    const ScreenPoint at = place_loupe({100, 100}, {0, 0, w, h}, loupe_size(scaling.scale).side,
                                       loupe_gap(scaling.scale));
    EXPECT_TRUE(waited_for("the loupe to go once S stopped picking", [&] {
        return session.pixel(at.x + 20, at.y + 20) == session.decode(raw(at.x + 20, at.y + 20));
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, LoupeE2E,
    ::testing::Values(Scaling{"plain", 1.0, {}, ""}, Scaling{"xft_dpi192", 2.0, {}, "Xft.dpi: 192"},
                      Scaling{"xft_dpi144", 1.5, {}, "Xft.dpi: 144"},
                      Scaling{"qt_scale2", 2.0, {{"QT_SCALE_FACTOR", "2"}}, ""},
                      Scaling{"qt_scale15", 1.5, {{"QT_SCALE_FACTOR", "1.5"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
