// The loupe on a wlroots compositor, on the real program: drawn on the
// overlay beside the pointer, whole on the pointer's output, never over what
// it magnifies, each cell the very pixel it stands for at every output scale,
// and gone when picking stops.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "e2e/loupe_cells.h"
#include "e2e/wayland_driver.h"

namespace {

// The fewest physical pixels that are a whole number of logical ones at
// `scale`: the compositor shows a box unresampled only when its edges are
// multiples of it, so the loupe's box is a whole number of these wide.
int pixels_per_step(double scale) {
    int pixels = 1;
    while (std::abs(pixels / scale - std::round(pixels / scale)) > 1e-6)
        ++pixels;
    return pixels;
}

// Where the loupe is meant to stand for a pointer on physical pixel
// `pointer` of an output, and how wide its box is: a step or less from there,
// depending on which edges fall on whole pixels.
ScreenRect meant_loupe(const Picture& shot, ScreenPoint pointer, double scale) {
    const int step = pixels_per_step(scale);
    const int side = (loupe_size(scale).side + step - 1) / step * step;
    const ScreenPoint at =
        place_loupe(pointer, {0, 0, shot.width, shot.height}, side, loupe_gap(scale));
    return {at.x, at.y, side, side};
}

// What is wrong with the loupe in `shot` (an output, in physical pixels) for
// the pointer on physical pixel `pointer` of it, or "": the loupe must show
// every pixel around `pixels_of`, the pointer's by default.
std::string wrong_loupe(const Picture& shot, ScreenPoint pointer, double scale, ScreenRect& found,
                        std::optional<ScreenPoint> pixels_of = std::nullopt) {
    const LoupeSize size = loupe_size(scale);
    const ScreenRect output{0, 0, shot.width, shot.height};
    const ScreenRect meant = meant_loupe(shot, pointer, scale);
    const int step = pixels_per_step(scale);
    const auto shown = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shot.width && y < shot.height ? shot.at(x, y) : Rgb{};
    };
    // Pixels beyond the pointer's output are not read: hatch.
    const auto expected = [&](int x, int y) -> std::optional<Rgb> {
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return {};
        return shot.at(x, y);
    };
    std::string first_wrong;
    for (int dy = -step; dy <= step; ++dy) {
        for (int dx = -step; dx <= step; ++dx) {
            const ScreenPoint at{meant.x + dx, meant.y + dy};
            std::string wrong = wrong_cells(at, pixels_of.value_or(pointer), size, shown, expected);
            if (wrong.empty()) {
                found = {at.x, at.y, meant.width, meant.height};
                return wrong_place(found, pointer, output);
            }
            if (dx == 0 && dy == 0) first_wrong = wrong;
        }
    }
    std::ostringstream out;
    out << "no loupe near " << meant.x << "," << meant.y << ": " << first_wrong;
    return out.str();
}

class WaylandLoupe : public PatternTest {};

TEST_P(WaylandLoupe, ShowsEachPixelAroundThePointerBesideItAndGoesWithPicking) {
    WaylandTintora app(session);
    const Picture before = session.capture_output(layout.sampled);
    ASSERT_TRUE(app.start_picking());

    const int right = target.width - 1, bottom = target.height - 1;
    // The corners and the middle of each edge, points beside each other, and
    // (second) where the loupe stood a moment before: it steps aside before
    // anything there is read, and takes no pointer input meanwhile.
    const int over_the_loupe =
        loupe_reach + 1 + loupe_gap(place.scale) + loupe_size(place.scale).side / 2;
    std::vector<ScreenPoint> points = {{300, 400}, {300 + over_the_loupe, 400 + over_the_loupe}};
    for (const ScreenPoint& p : corners_and_edges(right, bottom))
        points.push_back(p);
    points.insert(points.end(), {{301, 400}, {right - 2, bottom - 3}, {right / 2, bottom / 2}});
    ScreenPoint last{};
    for (const ScreenPoint& p : points) {
        session.move_pointer(place.x + (p.x + inside_pixel) / place.scale,
                             place.y + (p.y + inside_pixel) / place.scale);
        std::string wrong;
        Picture shot;
        ScreenRect loupe{};
        EXPECT_TRUE(
            waited_for("the loupe to show the pixels around " + std::to_string(p.x) + "," +
                           std::to_string(p.y),
                       [&] {
                           shot = session.capture_output(layout.sampled);
                           return (wrong = wrong_loupe(shot, p, place.scale, loupe)).empty();
                       }))
            << wrong;
        last = p;
        // The swatch is still the pixel under the pointer (where the loupe
        // does not stand over it: by the window's corner).
        const auto [swatch_x, swatch_y] = app.swatch_spot();
        const ScreenPoint swatch{static_cast<int>(swatch_x * place.scale),
                                 static_cast<int>(swatch_y * place.scale)};
        if (layout.sampled == 0 && loupe_covers(loupe, swatch, loupe_reach)) continue;
        EXPECT_TRUE(waited_for("the swatch to show the pixel under the pointer",
                               [&] { return app.swatch() == shot.at(p.x, p.y); }))
            << "at " << p.x << "," << p.y << " the screen has " << shot.at(p.x, p.y)
            << ", the swatch shows " << app.swatch();
    }
    // A jump across the output in one move: the loupe goes to the new place
    // and shows the pixels there, never the ones around where it was.
    const ScreenPoint from{right * 58 / 100, bottom * 58 / 100}, to{right, 0};
    session.move_pointer(place.x + (from.x + inside_pixel) / place.scale,
                         place.y + (from.y + inside_pixel) / place.scale);
    ScreenRect loupe{};
    EXPECT_TRUE(waited_for("the loupe to show the pixels around the jump's start", [&] {
        return wrong_loupe(session.capture_output(layout.sampled), from, place.scale, loupe)
            .empty();
    }));
    session.move_pointer(place.x + (to.x + inside_pixel) / place.scale,
                         place.y + (to.y + inside_pixel) / place.scale);
    std::string wrong;
    EXPECT_TRUE(waited_for("the loupe to show the pixels around the top-right corner", [&] {
        const Picture shot = session.capture_output(layout.sampled);
        if (wrong_loupe(shot, to, place.scale, loupe, from).empty()) {
            ADD_FAILURE() << "beside the corner the loupe shows the pixels around " << from.x << ","
                          << from.y;
        }
        return (wrong = wrong_loupe(shot, to, place.scale, loupe)).empty();
    })) << wrong;
    last = to;

    // S stops picking, and the loupe goes with the overlay.
    session.type("s");
    EXPECT_TRUE(app.overlay_gone());
    const ScreenRect gone = meant_loupe(before, last, place.scale);
    const int step = pixels_per_step(place.scale);
    EXPECT_TRUE(waited_for("the loupe to go", [&] {
        const Picture now = session.capture_output(layout.sampled);
        for (int y = std::max(gone.y - step, 0);
             y < std::min(gone.y + gone.height + step, now.height); ++y) {
            for (int x = std::max(gone.x - step, 0);
                 x < std::min(gone.x + gone.width + step, now.width); ++x)
                if (now.at(x, y) != before.at(x, y)) return false;
        }
        return true;
    }));
}

INSTANTIATE_TEST_SUITE_P(Outputs, WaylandLoupe, ::testing::ValuesIn(pattern_layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
