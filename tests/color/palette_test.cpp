#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QSlider>

#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/palette.h"
#include "color/text_rules.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"

namespace {

using Palette = AppTest;

void set_color(std::int64_t r, std::int64_t g, std::int64_t b) {
    apply_hex_text(hex_form(r, g, b));
    show_hex(r, g, b);
}

// Answers the next color dialog from inside its own loop.
void answer_dialog(std::function<void(QColorDialog*)> answer) {
    when_modal([answer](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

TEST_F(Palette, ConfirmingTakesTheChosenColorEverywhere) {
    set_color(255, 128, 0);
    QColor preselected;
    answer_dialog([&](QColorDialog* dialog) {
        preselected = dialog->currentColor();
        dialog->setCurrentColor(QColor(0, 64, 255));
        dialog->accept();
    });
    choose_from_palette();
    EXPECT_EQ(preselected, QColor(255, 128, 0));
    EXPECT_EQ((std::array{red, green, blue}), (std::array<std::int64_t, 3>{0, 64, 255}));
    EXPECT_EQ(red_field->text(), "0");
    EXPECT_EQ(green_field->text(), "64");
    EXPECT_EQ(blue_field->text(), "255");
    EXPECT_EQ(green_slider->value(), 64);
    EXPECT_EQ(blue_slider->value(), 255);
    EXPECT_EQ(hex_field->text(), "#0040FF");
    EXPECT_TRUE(swatch_is(QColor(0, 64, 255)));
}

TEST_F(Palette, CancellingChangesNothing) {
    set_color(1, 2, 3);
    set_control_text(red_field, U"001");
    const Snapshot before = snapshot();
    answer_dialog([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(9, 9, 9));
        dialog->reject();
    });
    choose_from_palette();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Palette, ConfirmingUnchangedRewritesTheControlsInTheirPlainForms) {
    set_color(7, 8, 9);
    set_control_text(red_field, U"007");
    set_control_text(hex_field, U"070809");
    answer_dialog([](QColorDialog* dialog) { dialog->accept(); });
    choose_from_palette();
    EXPECT_EQ(red_field->text(), "7");
    EXPECT_EQ(hex_field->text(), "#070809");
    EXPECT_EQ((std::array{red, green, blue}), (std::array<std::int64_t, 3>{7, 8, 9}));
}

TEST_F(Palette, CustomColorsStartBlackAndLastWithinTheRun) {
    custom_colors.fill(0);
    set_color(10, 20, 30);
    std::vector<QColor> first_offer;
    answer_dialog([&](QColorDialog* dialog) {
        for (int i = 0; i < QColorDialog::customCount(); ++i) {
            first_offer.push_back(QColorDialog::customColor(i));
        }
        // The user defines a custom color of their own in this opening.
        QColorDialog::setCustomColor(3, QColor(200, 100, 50));
        dialog->reject();
    });
    choose_from_palette();
    ASSERT_EQ(first_offer.size(), 16u);
    EXPECT_EQ(first_offer[0], QColor(10, 20, 30));
    for (std::size_t i = 1; i < 16; ++i)
        EXPECT_EQ(first_offer[i], QColor(0, 0, 0)) << i;

    set_color(40, 50, 60);
    std::vector<QColor> second_offer;
    answer_dialog([&](QColorDialog* dialog) {
        for (int i = 0; i < QColorDialog::customCount(); ++i) {
            second_offer.push_back(QColorDialog::customColor(i));
        }
        dialog->reject();
    });
    choose_from_palette();
    EXPECT_EQ(second_offer[0], QColor(40, 50, 60));
    EXPECT_EQ(second_offer[3], QColor(200, 100, 50));
}

TEST_F(Palette, CustomColorsSavedByOtherQtProgramsAreNotShown) {
    // Another Qt program's saved custom colors take effect in Qt's table
    // the first time it is read; Tintora's own table must win.
    QColorDialog::setCustomColor(5, QColor(1, 2, 3));
    custom_colors.fill(0);
    QColor offered;
    answer_dialog([&](QColorDialog* dialog) {
        offered = QColorDialog::customColor(5);
        dialog->reject();
    });
    choose_from_palette();
    EXPECT_EQ(offered, QColor(0, 0, 0));
}

}  // namespace
