#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/qt/preview_canvas.h"
#include "ui/qt/qt_controls.h"

namespace {

using Accessibility = AppTest;

TEST_F(Accessibility, EveryControlHasANameAndARole) {
    const struct {
        Control control;
        const char* name;
        QAccessible::Role role;
    } controls[] = {
        {preview_canvas, "Preview", QAccessible::Client},
        {red_slider, "Red channel", QAccessible::Slider},
        {green_slider, "Green channel", QAccessible::Slider},
        {blue_slider, "Blue channel", QAccessible::Slider},
        {red_field, "Red value", QAccessible::EditableText},
        {green_field, "Green value", QAccessible::EditableText},
        {blue_field, "Blue value", QAccessible::EditableText},
        {hex_field, "Hex color", QAccessible::EditableText},
        {palette_button, "Color Palet", QAccessible::Button},
        {pick_button, "Start Picking", QAccessible::Button},
    };
    for (const auto& c : controls) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget_of(c.control));
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        EXPECT_EQ(face->role(), c.role) << c.name;
    }
}

TEST_F(Accessibility, SlidersAndFieldsExposeTheirValues) {
    set_slider_position(green_slider, 128);
    set_control_text(blue_field, U"77");
    set_control_text(hex_field, U"#0080FF");
    QAccessibleValueInterface* slider =
        QAccessible::queryAccessibleInterface(widget_of(green_slider))->valueInterface();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->currentValue().toInt(), 128);
    EXPECT_EQ(slider->minimumValue().toInt(), 0);
    EXPECT_EQ(slider->maximumValue().toInt(), 255);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(widget_of(blue_field))->text(QAccessible::Value),
        "77");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widget_of(hex_field))->text(QAccessible::Value),
              "#0080FF");
}

}  // namespace
