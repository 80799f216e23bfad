#include "color/preview.h"
#include "color/color_state.h"
#include "color/pack_color.h"
#include "support/app_fixture.h"
#include "ui/controls.h"
#include "ui/preview_canvas.h"

namespace {

using Preview = AppTest;

TEST_F(Preview, IsBlackRightAfterStartUp) {
    EXPECT_TRUE(swatch_is(Qt::black));
}

TEST_F(Preview, ShowsThePackedColorOfAnyChannels) {
    const struct {
        std::int64_t r, g, b;
        QColor shown;
    } cases[] = {
        {0, 0, 0, {0, 0, 0}},          {255, 128, 0, {255, 128, 0}}, {256, 0, 0, {0, 1, 0}},
        {300, 0, 0, {44, 1, 0}},       {0, 300, 0, {0, 44, 1}},      {0, 0, 300, {0, 0, 44}},
        {300, 300, 300, {44, 45, 45}}, {-1, 0, 0, {255, 255, 255}},  {0, -1, 0, {0, 255, 255}},
        {26, 43, 60, {26, 43, 60}},
    };
    for (const auto& c : cases) {
        red = c.r;
        green = c.g;
        blue = c.b;
        refresh_preview();
        // Corners and centre, as the control shows them right after the call.
        for (const QPoint p :
             {QPoint(0, 0), QPoint(139, 0), QPoint(0, 104), QPoint(139, 104), QPoint(70, 52)}) {
            EXPECT_EQ(swatch_pixel(p.x(), p.y()), c.shown) << c.r << "," << c.g << "," << c.b;
        }
        EXPECT_TRUE(swatch_is(c.shown));
    }
}

TEST_F(Preview, RefreshingTheSameColorTwiceChangesNothing) {
    red = 10;
    green = 20;
    blue = 30;
    refresh_preview();
    const QImage first = preview_canvas->image.copy();
    refresh_preview();
    EXPECT_EQ(preview_canvas->image, first);
    EXPECT_TRUE(swatch_is(QColor(10, 20, 30)));
}

TEST_F(Preview, TheImageMatchesTheControlSize) {
    EXPECT_EQ(preview_canvas->image.size(), QSize(140, 105));
    EXPECT_EQ(preview_canvas->size(), QSize(140, 105));
}

}  // namespace
