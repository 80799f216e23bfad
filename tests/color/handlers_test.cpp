#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "app/application.h"
#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/text_rules.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"

namespace {

using Handlers = AppTest;

std::array<std::int64_t, 3> color() {
    return {red, green, blue};
}
std::array<int, 3> sliders() {
    return {red_slider->value(), green_slider->value(), blue_slider->value()};
}
std::array<QString, 3> fields() {
    return {red_field->text(), green_field->text(), blue_field->text()};
}

// Puts the program in a state through its own handlers, as typing a hex text
// and leaving the field would.
void start_from(const char* hex) {
    hex_field->setFocus();
    set_control_text(hex_field, text_from_utf8(hex));
    on_hex_field();
    show_hex(red, green, blue);
    run_passes_until_idle();
}

QPoint thumb_centre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

TEST_F(Handlers, DraggingASliderUpdatesEverythingAtEachIntermediatePosition) {
    start_from("008000");
    const QPoint start = thumb_centre(red_slider);
    QTest::mousePress(red_slider, Qt::LeftButton, Qt::NoModifier, start);
    std::vector<int> seen;
    for (int dx = 10; dx <= 120; dx += 10) {
        QTest::mouseMove(red_slider, start + QPoint(dx, 0));
        run_passes_until_idle();
        ASSERT_EQ(red_field->text(), QString::number(red_slider->value()));
        ASSERT_EQ(red, red_slider->value());
        ASSERT_EQ(hex_field->text(), QString::fromStdU32String(hex_form(red, 128, 0)));
        seen.push_back(red_slider->value());
    }
    QTest::mouseRelease(red_slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(120, 0));
    run_passes_until_idle();
    // The field followed the thumb while it moved, not only on release.
    EXPECT_GT(std::set<int>(seen.begin(), seen.end()).size(), 5u);
    EXPECT_TRUE(swatch_is(QColor(static_cast<int>(red), 128, 0)));
}

TEST_F(Handlers, SliderHandlerWritesFieldAndHexButNotTheSlider) {
    start_from("008000");
    red_slider->setValue(200);  // as a user move reports it
    run_passes_until_idle();
    EXPECT_EQ(red_field->text(), "200");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{200, 128, 0}));
    EXPECT_EQ(hex_field->text(), "#C88000");
    EXPECT_TRUE(swatch_is(QColor(200, 128, 0)));
}

TEST_F(Handlers, TypingOver255IntoAFieldNeverReachesTheChannel) {
    const struct {
        const char* before;
        const char* typed;
    } cases[] = {{"30", "0"}, {"25", "6"}, {"100", "0"}, {"", "99999999999999999999999"}};
    for (const auto& c : cases) {
        start_from("008000");
        red_field->setFocus();
        run_passes_until_idle();
        set_control_text(red_field, text_from_utf8(c.before));
        red_field->end(false);
        run_passes_until_idle();
        post_text(red_field, c.typed);
        // The pass that takes the keys ends with the clamp...
        EXPECT_EQ(run_pass(100).kind, EVENT_NONE);
        EXPECT_EQ(red_field->text(), "255") << c.before << "+" << c.typed;
        run_passes_until_idle();
        EXPECT_EQ(red, 255);
        EXPECT_EQ(red_slider->value(), 255);
        EXPECT_EQ(hex_field->text(), "#FF8000");
    }
}

TEST_F(Handlers, TypingExactly255IsLeftAlone) {
    red_field->setFocus();
    set_control_text(red_field, U"");
    type_slowly(red_field, "255");
    EXPECT_EQ(red_field->text(), "255");
    EXPECT_EQ(red, 255);
}

TEST_F(Handlers, LeadingZerosStayInTheField) {
    red_field->setFocus();
    set_control_text(red_field, U"");
    type_slowly(red_field, "007");
    EXPECT_EQ(red_field->text(), "007");
    EXPECT_EQ(red, 7);
    EXPECT_EQ(red_slider->value(), 7);
    EXPECT_EQ(hex_field->text(), "#070000");
}

TEST_F(Handlers, AnEmptiedFieldReadsAsZeroAndStaysEmpty) {
    start_from("408000");
    red_field->setFocus();
    run_passes_until_idle();
    red_field->selectAll();
    post_key(red_field, Qt::Key_Delete, Qt::NoModifier, QString());
    run_passes_until_idle();
    EXPECT_EQ(red_field->text(), "");
    EXPECT_EQ(red, 0);
    EXPECT_EQ(red_slider->value(), 0);
    EXPECT_EQ(hex_field->text(), "#008000");
}

TEST_F(Handlers, ANegativeFieldTextPassesThroughUnclamped) {
    set_control_text(red_field, U"-5");
    on_red_field();
    run_passes_until_idle();
    EXPECT_EQ(red, -5);
    EXPECT_EQ(red_slider->value(), 0);
    EXPECT_EQ(hex_field->text(), "#FB0000");
    EXPECT_EQ(red_field->text(), "-5");
    // -5 spills into every higher bit: the swatch shows (251, 255, 255).
    EXPECT_TRUE(swatch_is(QColor(251, 255, 255)));
}

TEST_F(Handlers, TypingAHexTextUpdatesTheChannelsAfterEveryKey) {
    const struct {
        const char* typed;
        std::array<std::int64_t, 3> color;
    } steps[] = {{"f", {15, 0, 0}},    {"f", {255, 0, 0}},   {"8", {255, 8, 0}},
                 {"0", {255, 128, 0}}, {"0", {255, 128, 0}}, {"0", {255, 128, 0}}};
    hex_field->setFocus();
    run_passes_until_idle();
    for (const auto& step : steps) {
        type_slowly(hex_field, step.typed);
        EXPECT_EQ(color(), step.color) << hex_field->text().toStdString();
        EXPECT_EQ(red_field->text().toLongLong(), step.color[0]);
        EXPECT_EQ(green_field->text().toLongLong(), step.color[1]);
        EXPECT_EQ(sliders()[1], step.color[1]);
    }
    EXPECT_EQ(hex_field->text(), "ff8000");
    EXPECT_TRUE(swatch_is(QColor(255, 128, 0)));
    // Giving a channel field the focus writes the hex form.
    green_field->setFocus();
    run_passes_until_idle();
    EXPECT_EQ(hex_field->text(), "#FF8000");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{255, 128, 0}));
}

TEST_F(Handlers, AHashTypedFirstReadsAsBlackUntilADigitFollows) {
    start_from("FF8000");
    hex_field->setFocus();
    set_control_text(hex_field, U"");
    type_slowly(hex_field, "#");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{0, 0, 0}));
    type_slowly(hex_field, "1");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{1, 0, 0}));
}

TEST_F(Handlers, AShortHexTextIsReadInPairsFromTheLeft) {
    hex_field->setFocus();
    type_slowly(hex_field, "F80");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{248, 0, 0}));
    EXPECT_EQ(fields(), (std::array<QString, 3>{"248", "0", "0"}));
    EXPECT_EQ(hex_field->text(), "F80");
}

TEST_F(Handlers, FocusOnTheHexFieldRewritesTheChannelFieldsInPlainDecimal) {
    red_field->setFocus();
    set_control_text(red_field, U"007");
    on_red_field();
    run_passes_until_idle();
    hex_field->setFocus();
    run_passes_until_idle();
    EXPECT_EQ(red_field->text(), "7");
    EXPECT_EQ(hex_field->text(), "#070000");
}

TEST_F(Handlers, FocusInAndOutOfAFieldKeepsTheColor) {
    start_from("1A2B3C");
    const Snapshot before = snapshot();
    green_field->setFocus();
    run_passes_until_idle();
    blue_field->setFocus();
    run_passes_until_idle();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Handlers, HandlersNeverSetOffOneAnother) {
    // A slider handler writes its field and the hex field; neither write
    // queues anything, so exactly one handler ran.
    red_slider->setValue(10);
    EXPECT_EQ(wait_event(1).source, source_of(red_slider));
    on_red_slider();
    on_green_field();
    on_hex_field();
    EXPECT_EQ(wait_event(1).kind, EVENT_NONE);
}

TEST_F(Handlers, ClampingLeavesShortAndNegativeTextsAlone) {
    const struct {
        const char* text;
        const char* after;
    } cases[] = {{"255", "255"},
                 {"256", "255"},
                 {"", ""},
                 {"-5", "-5"},
                 {"0000000000000000000000000000042", "0000000000000000000000000000042"},
                 {"9223372036854775808", "255"},
                 {"18446744073709551617", "255"}};
    for (const auto& c : cases) {
        set_control_text(blue_field, text_from_utf8(c.text));
        clamp_channel_fields();
        EXPECT_EQ(blue_field->text(), c.after) << c.text;
    }
}

}  // namespace
