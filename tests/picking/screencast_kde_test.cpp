// The screen-cast reader inside the program, on a real KDE Plasma session:
// where KWin's casts say the pointer is. KWin's virtual backend sends cursor
// metadata but never a frame, so every position must be known exactly while
// no pixel is ever read: the colour stays what it was and picking goes on.
// One scale a process: the program starts once in a process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "picking/screen.h"
#include "support/kde_session.h"
#include "support/waiting.h"

namespace {

class KdeCast : public ::testing::TestWithParam<double> {
  protected:
    void SetUp() override {
        if (const auto why = kde_session_unavailable()) GTEST_SKIP() << *why;
    }
};

// Runs the program's passes until `done`, for at most 30 s.
bool passes_until(const std::function<bool()>& done) {
    return eventually([&] {
        for (int pass = 0; pass < 10; ++pass)
            run_pass(pass_wait_ms());
        return done();
    });
}

TEST_P(KdeCast, KnowsWhereThePointerIsButReadsNoPixelWithoutAFrame) {
    const double scale = GetParam();
    const int width = static_cast<int>(1024 * scale), height = static_cast<int>(768 * scale);
    KdeSession session({width, height, scale});
    session.show_pattern();
    for (const auto& [key, value] : session.environment()) {
        if (value.empty()) {
            unsetenv(key.c_str());
        } else {
            setenv(key.c_str(), value.c_str(), 1);
        }
    }
    start_application();
    ASSERT_STREQ(screen_reader(screen_dc), "screencast");
    start_picking();
    ASSERT_TRUE(passes_until([&] { return session.window(share_dialog_title).has_value(); }))
        << "no share dialog";
    ASSERT_TRUE(session.share_screen());
    // KWin sends the pointer only when it moves, and drops what moves before
    // the stream runs: the pointer goes back and forth until the program
    // hears of it.
    int step = 0;
    ASSERT_TRUE(passes_until([&] {
        const int at = 20 + (++step % 2);
        session.move_pointer(at, at);
        for (int pass = 0; pass < 10; ++pass)
            run_pass(pass_wait_ms());
        return cursor_x == static_cast<int>(at * scale) && cursor_y == cursor_x;
    })) << "the cast never said where the pointer is";
    // KWin 5.27 keeps the pointer it reports to casts in whole logical
    // pixels (at scale 2, every other physical pixel): the pointer goes to
    // whole logical pixels, the edges and corners among them, and their
    // neighbours.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0},
                                                               {1023, 0},
                                                               {0, 767},
                                                               {1023, 767},
                                                               {341, 384},
                                                               {342, 384},
                                                               {342, 385},
                                                               {7, 766}}) {
        session.move_pointer(x, y);
        const int pixel_x = static_cast<int>(x * scale), pixel_y = static_cast<int>(y * scale);
        EXPECT_TRUE(passes_until([&] { return cursor_x == pixel_x && cursor_y == pixel_y; }))
            << "the cast puts the pointer at " << cursor_x << ", " << cursor_y << ", not "
            << pixel_x << ", " << pixel_y;
        EXPECT_EQ(picking_active, 1);
        EXPECT_EQ(red + green + blue, 0) << "a colour came without a frame";
    }
    stop_picking();
    release_application();
}

INSTANTIATE_TEST_SUITE_P(Scales, KdeCast, ::testing::Values(1.0, 2.0), [](const auto& info) {
    return "scale" + std::to_string(static_cast<int>(info.param * 10));
});

}  // namespace
