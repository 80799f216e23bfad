// Live picking on a real KDE Plasma session: the real binary on KWin's
// virtual backend with the real desktop portal, PipeWire and WirePlumber,
// the desktop's own share dialog accepted or declined as a user would.
//
// KWin 5.27's virtual backend sends screen casts cursor metadata only, never
// a frame (it does not report its repaints to the casts), so here picking
// can be seen to share, stop and share again, but never to sample a pixel:
// the swatch keeps its last sample, as it must without a frame. Where the
// pointer is, the casts do tell: screencast_kde_test checks that inside the
// program.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "e2e/driver_helpers.h"
#include "e2e/kde_driver.h"

namespace {

using namespace spot;

class KdeE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto why = kde_session_unavailable()) GTEST_SKIP() << *why;
    }
};

class KdeScales : public KdeE2E, public ::testing::WithParamInterface<double> {};

TEST_P(KdeScales, SharesOncePerRunAndKeepsTheLastSampleWithoutAFrame) {
    const double scale = GetParam();
    const int width = static_cast<int>(1024 * scale), height = static_cast<int>(768 * scale);
    KdeSession session({width, height, scale});
    session.show_pattern();
    KdeTintora app(session);
    const pid_t pid = app.process().pid();
    // A colour of the user's own first: 200 in the red field.
    app.click(red_field);
    app.press_key(KEY_A, true);
    for (const unsigned key : {KEY_2, KEY_0, KEY_0})
        app.press_key(key);
    ASSERT_TRUE(app.swatch_becomes({200, 0, 0}));
    ASSERT_TRUE(app.start_picking_and_see_dialog());
    ASSERT_TRUE(app.share());
    EXPECT_TRUE(waited_for("Tintora's stream to run", [&] { return session.streams_of(pid) > 0; }));
    // The pointer over the pattern: no frame, so no pixel, and the swatch
    // keeps what it showed; S hands that colour to the controls.
    for (int x = 100; x < 110; ++x)
        session.point_at_pixel(x, height - 100);
    EXPECT_TRUE(app.process().running());
    EXPECT_EQ(app.swatch(), (Rgb{200, 0, 0}));
    app.press_key(KEY_S);
    EXPECT_TRUE(
        waited_for("Tintora's stream to close", [&] { return session.streams_of(pid) == 0; }));
    EXPECT_EQ(app.copy_field(red_field), "200");
    EXPECT_EQ(app.copy_field(hex_field), "#C80000");

    // The second picking of the run shares at once, with no dialog.
    app.click(pick_button);
    bool dialog = false;
    EXPECT_TRUE(waited_for("Tintora's stream to run again", [&] {
        dialog = dialog || session.window(share_dialog_title).has_value();
        return session.streams_of(pid) > 0;
    }));
    EXPECT_FALSE(dialog || session.window(share_dialog_title)) << "the share dialog showed again";
    app.press_key(KEY_S);
    EXPECT_TRUE(waited_for("Tintora's stream to close again",
                           [&] { return session.streams_of(pid) == 0; }));
    EXPECT_EQ(app.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, KdeScales, ::testing::Values(1.0, 2.0), [](const auto& info) {
    return "scale" + std::to_string(static_cast<int>(info.param * 10));
});

TEST_F(KdeE2E, DecliningTheShareDialogOpensTheDesktopsOwnPicker) {
    KdeSession session;
    session.show_pattern();
    KdeTintora app(session);
    ASSERT_TRUE(app.start_picking_and_see_dialog());
    ASSERT_TRUE(app.decline_sharing());
    // KWin's picker takes the pixel under a click; a click made before it
    // is ready lands on the background and changes nothing, and is made
    // again.
    const Rgb picked = KdeSession::pattern_color(300, 600);
    EXPECT_TRUE(waited_for("the desktop's picker to take a click", [&] {
        session.point_at_pixel(300, 600);
        session.click();
        return eventually([&] { return app.swatch() == picked; }, std::chrono::seconds(5));
    }));
    EXPECT_EQ(app.copy_field(hex_field), hex_of(picked));
    EXPECT_EQ(session.streams_of(app.process().pid()), 0);
    EXPECT_EQ(app.close(), 0);
}

}  // namespace
